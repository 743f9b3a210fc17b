#pragma once
// The collector program's entry: command line, self-check, folders, the
// collector and its server, the hand-off to a running instance, the serve loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"
#include "replay_collector/page_files.h"

namespace replay_collector {

// The operating-system services start-up uses, handed in so that tests can
// replace them.
struct StartupServices {
  std::filesystem::path home;  // the program folder
  const PageFiles& pages;
  std::function<std::unique_ptr<platform::HttpClient>()> make_http_client;
  std::function<bool(const std::string& url)> open_browser;  // false: not opened
  std::function<void(std::string_view text)> show_warning;
  std::ostream& out;
  std::ostream& err;
};

// Runs the program and returns its exit status: 0 after a normal end, a
// hand-off or a passed self-check; 1 after a failed self-check or a warning
// dialog; 2 after a usage error.
int run_collector(const std::vector<std::string>& args, const StartupServices& services);

}  // namespace replay_collector
