#pragma once
// The program's command-line arguments as UTF-8 text, without the program
// name. Windows hands main() its arguments in the ANSI code page, which cannot
// carry every Korean folder name; the wide command line can.
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace platform
