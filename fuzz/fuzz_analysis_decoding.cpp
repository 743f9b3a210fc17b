// The analysis tool's reading of a saved replay response: the response, the
// replay document inside it, its shape, and the landing and aircraft analysis
// that follow.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "collect_landings/aircraft_path.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/replay_document.h"
#include "collect_landings/replay_schema.h"
#include "collect_landings/response_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tool reads a file; one per fuzzing process.
  static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                            ("fuzz_analysis_" + std::to_string(getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const collect_landings::ReplayDocument document(collect_landings::decode_response(file));
    collect_landings::validate_schema(document.tree());
    (void)collect_landings::collect_landings(document, "match.fuzz");
    (void)collect_landings::collect_aircraft_path(document, "match.fuzz");
  } catch (const std::exception&) {
    // The tool reports these and ends with status 1.
  }
  return 0;
}
