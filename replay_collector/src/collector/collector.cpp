/*
 * Builds the collector from its options and serves the views that other threads read: the state
 * snapshot, the activity log, the pending nonce, the folders and a match's rank records. Shared
 * state is read and changed under the collector lock, so a snapshot shows one consistent moment of
 * run, archive and log. Its long lists are kept as serialised text and rebuilt only after a change
 * has reset them. A stop merely leaves marks here, which the run's thread acts on.
 */
#include "collector/collector.h"

#include <algorithm>
#include <cmath>

#include "archive/archive_index.h"
#include "collector_uploader/upload_sender.h"
#include "common/version.h"
#include "platform/free_memory.h"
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

// Members are initialised in the order the class declares them, not the order written here:
// `home_` must precede `uploader_`, and `output_`, `clock_` and `records_writer_` must precede
// `rank_records_`.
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
  entries_ = ArchiveIndex::load(output_);
  platform::return_free_memory();
}

void Collector::log(const std::string& message) {
  std::lock_guard guard(lock_);
  log_locked(message);
}

void Collector::log_locked(const std::string& message) {
  message_ = message;
  logs_.push_back(message);
  // Drops the oldest lines: with a limit of 60, the 61st message pushes out the first.
  if (logs_.size() > LOG_LINES) logs_.erase(logs_.begin(), logs_.end() - LOG_LINES);
}

// Without a run this has no lasting effect, because `start` replaces `run_` and clears the event.
// During one, dropping the nonce ends the wait for a hand-over, and the event wakes a sleeping run
// so that it sees `cancelled`.
void Collector::stop() {
  std::lock_guard guard(lock_);
  run_.cancelled = true;
  hand_over_.nonce.reset();
  event_.set();
}

std::string Collector::state_text() {
  std::lock_guard guard(lock_);
  // The reference points into the cache, so it holds only while the lock is kept and nothing
  // resets the lists.
  const SnapshotLists& lists = snapshot_lists_locked();
  ReplyObject snapshot;
  snapshot.add("upload", uploader_->status());
  snapshot.add("phase", std::string(phase_text(run_.phase)));
  snapshot.add("completed", run_.completed);
  snapshot.add("total", run_.total);
  snapshot.add("stored", entries_.size());
  snapshot.add("extension_folder", platform::path_to_utf8(extension_folder()));
  snapshot.add("collector", common::VERSION);
  snapshot.add("busy", busy_);
  snapshot.add("waiting", hand_over_.nonce.has_value() && !hand_over_.nonce->empty());
  snapshot.add("message", message_);
  snapshot.add("logs", logs_);
  snapshot.add("folder", platform::path_to_utf8(output_));
  snapshot.add_serialised("files", lists.files);
  snapshot.add_serialised("collector_records", lists.collector_records);
  snapshot.add("metadata_records", rank_records_.metadata_records());
  snapshot.add("profiles", hand_over_.seen_profiles.size());
  snapshot.add_serialised("known_accounts", lists.known_accounts);
  snapshot.add("detected_accounts", detected_accounts(hand_over_.batches));

  double left = 0;
  if (run_.scan_deadline) {
    // Whole seconds, rounded down and never negative: 12.9 left gives 12, and a deadline passed 3
    // seconds ago gives 0.
    left = std::max(0.0, std::trunc(*run_.scan_deadline - clock_.monotonic_seconds()));
  }
  snapshot.add("scan_seconds_left", static_cast<std::int64_t>(left));
  // Null until the run concludes; a new `start` discards the previous result.
  snapshot.add("last_result", run_.last_result ? *run_.last_result : common::Json(nullptr));
  return std::move(snapshot).finish();
}

common::Json Collector::state() { return common::parse_json(state_text()); }

const SnapshotLists& Collector::snapshot_lists_locked() {
  if (!snapshot_lists_) snapshot_lists_ = snapshot_lists(entries_, rank_records_);
  return *snapshot_lists_;
}

void Collector::add_rank_records_locked(const std::optional<common::Json>& identity,
                                        const std::vector<std::string>& ids,
                                        const common::Json& ranks) {
  snapshot_lists_.reset();
  rank_records_.add(identity, ids, ranks);
}

std::optional<std::string> Collector::pending_nonce() {
  std::lock_guard guard(lock_);
  return hand_over_.nonce;
}

std::filesystem::path Collector::archive_folder() {
  std::lock_guard guard(lock_);
  return output_;
}

// Needs no lock, since `home_` is const.
std::filesystem::path Collector::extension_folder() const {
  return home_ / platform::path_from_utf8(EXTENSION_FOLDER);
}

common::Json Collector::rank_records_for(const std::string& match_id) {
  std::lock_guard guard(lock_);
  return rank_records_.for_match(match_id);
}

}  // namespace replay_collector
