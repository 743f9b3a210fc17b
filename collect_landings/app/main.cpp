#include <exception>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "collect_landings/analysis_tool.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A short run over big buffers: memory freed (the response, once decoded)
  // stays with the process for the next ones, instead of going back to the
  // system and faulting in again page by page.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  platform::use_utf8_console();
  try {
    return collect_landings::run_analysis(platform::utf8_arguments(argc, argv),
                                          platform::executable_folder(), std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
