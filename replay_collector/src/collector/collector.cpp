#include "collector/collector.h"

#include <algorithm>
#include <cmath>

#include "archive/archive_index.h"
#include "collector_uploader/upload_sender.h"
#include "platform/utf8_path.h"
#include "runs/download.h"

namespace replay_collector {

namespace {

constexpr std::string_view UNKNOWN_NICKNAME = "이름 미확인";

// Upload is off; the receipts file is still read, so a damaged one is found.
std::unique_ptr<collector_uploader::AutoUploader> disabled_uploader(
    const std::filesystem::path& home) {
  return std::make_unique<collector_uploader::AutoUploader>(
      home, collector_uploader::make_https_sender(), common::Json::object());
}

}  // namespace

Collector::Collector(CollectorOptions options, common::Clock& clock)
    : clock(clock),
      home(std::move(options.home)),
      settings_path(std::move(options.settings_path)),
      uploader(options.uploader ? std::move(options.uploader) : disabled_uploader(home)),
      output(absolute_folder(options.output)),
      fetcher(options.fetcher ? std::move(options.fetcher)
                              : Fetcher([](const std::string& id) { return download(id); })),
      rank_records(output, clock) {
  entries = load_archive_index(output);
}

void Collector::log(const std::string& text) {
  std::lock_guard guard(lock);
  message = text;
  logs.push_back(text);
  if (logs.size() > LOG_LINES) logs.erase(logs.begin(), logs.end() - LOG_LINES);
}

void Collector::stop() {
  std::lock_guard guard(lock);
  cancelled = true;
  nonce.reset();
  event.set();
}

common::Json Collector::state() {
  std::lock_guard guard(lock);
  common::Json snapshot = common::Json::object();
  snapshot["upload"] = uploader->status();
  snapshot["phase"] = phase;
  snapshot["completed"] = completed;
  snapshot["total"] = total;
  snapshot["stored"] = entries.size();
  snapshot["extension_folder"] =
      platform::path_to_utf8(home / platform::path_from_utf8(EXTENSION_FOLDER));
  snapshot["collector"] = VERSION;
  snapshot["busy"] = busy;
  snapshot["waiting"] = nonce.has_value() && !nonce->empty();
  snapshot["message"] = message;
  snapshot["logs"] = logs;
  snapshot["folder"] = platform::path_to_utf8(output);

  common::Json files = common::Json::array();
  for (auto it = entries.rbegin(); it != entries.rend() && files.size() < SNAPSHOT_FILES; ++it) {
    files.push_back(it.value());
  }
  snapshot["files"] = std::move(files);
  snapshot["collector_records"] = rank_records.collector_records();
  snapshot["metadata_records"] = rank_records.metadata_records();
  snapshot["profiles"] = seen_profiles.size();
  snapshot["known_accounts"] = rank_records.known_accounts();

  common::Json detected = common::Json::array();
  for (const ScanBatch& batch : batches) {
    common::Json nickname = std::string(UNKNOWN_NICKNAME);
    if (batch.profile) nickname = batch.profile->at("nickname");
    detected.push_back({{"nickname", nickname}, {"matches", batch.ids.size()}});
  }
  snapshot["detected_accounts"] = std::move(detected);

  double left = 0;
  if (scan_deadline) left = std::max(0.0, std::trunc(*scan_deadline - clock.monotonic_seconds()));
  snapshot["scan_seconds_left"] = static_cast<std::int64_t>(left);
  snapshot["last_result"] = last_result ? *last_result : common::Json(nullptr);
  return snapshot;
}

}  // namespace replay_collector
