// The collector executable: the program folder is the folder of the running
// executable in every build, so a copied executable brings its own settings,
// archive and page files.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bundled_page_files.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/free_memory.h"
#include "platform/http_client.h"
#include "platform/message_box.h"
#include "platform/open_url.h"
#include "platform/program_path.h"
#include "replay_collector/startup.h"

namespace {

constexpr std::string_view DIALOG_CAPTION = "Vantrel 수집기";

int run(int argc, char** argv) {
  using namespace replay_collector;
  const std::filesystem::path home = platform::executable_folder();
  const StartupServices services{
      home,
      bundled_page_files(home),
      [] { return platform::make_http_client(); },
      [](const std::string& url) { return platform::open_url(url); },
      [](std::string_view text) { platform::show_warning(DIALOG_CAPTION, text); },
      std::cout,
      std::cerr,
  };
  return run_collector(platform::utf8_arguments(argc, argv), services);
}

}  // namespace

int main(int argc, char** argv) {
  platform::keep_heap_to_use();
  int status = 1;
  {
    const platform::Utf8Console console;
    // Closing the console window ends the collector the way Ctrl+C does.
    platform::treat_console_end_as_interrupt();
    try {
      status = run(argc, argv);
    } catch (const std::exception& failure) {
      std::cerr << failure.what() << "\n";
    }
    std::cout.flush();
  }
  // Request threads and a collection run still going are not waited for, and
  // nothing they use is torn down under them.
  std::fflush(nullptr);
  std::_Exit(status);
}
