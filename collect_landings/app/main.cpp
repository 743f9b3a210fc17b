#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "collect_landings/analysis_tool.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return collect_landings::run_analysis(arguments, platform::executable_folder(), std::cout,
                                          std::cerr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
