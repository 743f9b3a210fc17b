#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>

#include "common/errors.h"
#include "platform/open_folder.h"

extern char** environ;

namespace platform {

void open_folder(const std::filesystem::path& folder) {
  // xdg-open is started directly with the path as its one argument, so no
  // shell ever reads the path. Its chatter would only clutter the console.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string argument = folder.native();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The user asked for a window; saying why none comes beats silence.
  if (failed) {
    throw common::IoError("파일 관리자를 열지 못했습니다 (xdg-open: " +
                          std::generic_category().message(failed) + ").");
  }
  // Reap the opener whenever it ends, without holding up the caller.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

}  // namespace platform
