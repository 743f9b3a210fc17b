#pragma once
// The analysis tool's whole run: read one saved replay response, write the
// decoded replay document, the landing CSV and the aircraft path CSV, and
// print a summary.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace collect_landings {

// `arguments` without the program name; `tool_folder` holds the default
// files. Returns the exit status: 0 done, 1 failed (message on `err`), 2 bad
// command line.
int run_analysis(const std::vector<std::string>& arguments,
                 const std::filesystem::path& tool_folder, std::ostream& out, std::ostream& err);

}  // namespace collect_landings
