/*
 * Builds a small report on the page files, delivers it to a file or a stream, and derives the exit
 * status from the report's own "ok" unless the file cannot be written.
 */
#include "startup/self_check.h"

#include <fstream>

#include "common/json_write.h"
#include "common/version.h"
#include "platform/utf8_path.h"

namespace replay_collector {

common::Json self_check_report(const PageFiles& pages) {
  return {{"version", common::VERSION}, {"ok", pages.complete()}, {"frozen", pages.frozen()}};
}

int run_self_check(const PageFiles& pages, const std::optional<std::filesystem::path>& report_path,
                   std::ostream& out, std::ostream& err) {
  const common::Json report = self_check_report(pages);
  const std::string text = common::to_compact(report, true);
  if (report_path) {
    std::ofstream file(*report_path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a full disk may show only here. The test below then covers a
    // failed open, write or close at once.
    file.close();
    if (!file) {
      err << "점검 결과를 쓰지 못했습니다: " << platform::path_to_utf8(*report_path) << "\n";
      return 1;
    }
  } else {
    out << text << "\n" << std::flush;
  }
  return report["ok"].get<bool>() ? 0 : 1;
}

}  // namespace replay_collector
