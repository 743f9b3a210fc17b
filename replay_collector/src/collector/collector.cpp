#include "collector/collector.h"

#include <algorithm>
#include <cmath>

#include "archive/archive_index.h"
#include "collector_uploader/upload_sender.h"
#include "common/version.h"
#include "platform/utf8_path.h"
#include "runs/download.h"

namespace replay_collector {

namespace {

// Upload is off; the receipts file is still read, so a damaged one is found.
std::unique_ptr<collector_uploader::AutoUploader> disabled_uploader(
    const std::filesystem::path& home) {
  return std::make_unique<collector_uploader::AutoUploader>(
      home, collector_uploader::make_https_sender(), common::Json::object());
}

}  // namespace

Collector::Collector(CollectorOptions options, common::Clock& clock)
    : clock_(clock),
      home_(std::move(options.home)),
      settings_path_(std::move(options.settings_path)),
      uploader_(options.uploader ? std::move(options.uploader) : disabled_uploader(home_)),
      fetcher_(options.fetcher ? std::move(options.fetcher)
                               : Fetcher([](const std::string& id) { return download(id); })),
      records_writer_(std::move(options.records_writer)),
      output_(absolute_folder(options.output)),
      rank_records_(output_, clock_, records_writer_) {
  entries_ = load_archive_index(output_);
}

void Collector::log(const std::string& message) {
  std::lock_guard guard(lock_);
  log_locked(message);
}

void Collector::log_locked(const std::string& message) {
  message_ = message;
  logs_.push_back(message);
  if (logs_.size() > LOG_LINES) logs_.erase(logs_.begin(), logs_.end() - LOG_LINES);
}

void Collector::stop() {
  std::lock_guard guard(lock_);
  cancelled_ = true;
  nonce_.reset();
  event_.set();
}

common::Json Collector::state() {
  std::lock_guard guard(lock_);
  common::Json snapshot = common::Json::object();
  snapshot["upload"] = uploader_->status();
  snapshot["phase"] = phase_;
  snapshot["completed"] = completed_;
  snapshot["total"] = total_;
  snapshot["stored"] = entries_.size();
  snapshot["extension_folder"] = platform::path_to_utf8(extension_folder());
  snapshot["collector"] = common::VERSION;
  snapshot["busy"] = busy_;
  snapshot["waiting"] = nonce_.has_value() && !nonce_->empty();
  snapshot["message"] = message_;
  snapshot["logs"] = logs_;
  snapshot["folder"] = platform::path_to_utf8(output_);

  common::Json files = common::Json::array();
  for (auto it = entries_.rbegin(); it != entries_.rend() && files.size() < SNAPSHOT_FILES; ++it) {
    files.push_back(it.value());
  }
  snapshot["files"] = std::move(files);
  snapshot["collector_records"] = rank_records_.collector_records();
  snapshot["metadata_records"] = rank_records_.metadata_records();
  snapshot["profiles"] = seen_profiles_.size();
  snapshot["known_accounts"] = rank_records_.known_accounts();
  snapshot["detected_accounts"] = detected_accounts(batches_);

  double left = 0;
  if (scan_deadline_) {
    left = std::max(0.0, std::trunc(*scan_deadline_ - clock_.monotonic_seconds()));
  }
  snapshot["scan_seconds_left"] = static_cast<std::int64_t>(left);
  snapshot["last_result"] = last_result_ ? *last_result_ : common::Json(nullptr);
  return snapshot;
}

std::optional<std::string> Collector::pending_nonce() {
  std::lock_guard guard(lock_);
  return nonce_;
}

std::filesystem::path Collector::archive_folder() {
  std::lock_guard guard(lock_);
  return output_;
}

std::filesystem::path Collector::extension_folder() const {
  return home_ / platform::path_from_utf8(EXTENSION_FOLDER);
}

common::Json Collector::rank_records_for(const std::string& match_id) {
  std::lock_guard guard(lock_);
  return rank_records_.for_match(match_id);
}

}  // namespace replay_collector
