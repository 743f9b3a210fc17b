#include <exception>
#include <iostream>

#include "collect_landings/analysis_tool.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
  platform::use_utf8_console();
  try {
    return collect_landings::run_analysis(platform::utf8_arguments(argc, argv),
                                          platform::executable_folder(), std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
