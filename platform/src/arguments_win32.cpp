/*
 * Reads the process's wide command line, ignoring both parameters, and narrows each argument after
 * the program name.
 */
#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>

#include <stdexcept>

#include "common/wide_text_win32.h"
#include "platform/arguments.h"

namespace platform {

std::vector<std::string> utf8_arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) throw std::runtime_error("the command line could not be read");
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(common::narrow(wide[i]));
  // The pointer array and its strings are one block, released by one call.
  LocalFree(wide);
  return arguments;
}

}  // namespace platform
