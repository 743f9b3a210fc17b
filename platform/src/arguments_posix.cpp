#include "platform/arguments.h"

namespace platform {

// POSIX arguments are bytes; the users' locales are UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace platform
