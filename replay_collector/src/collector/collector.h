#pragma once
// The one object that holds the state of the archive folder and of the
// background work on it. Routes, start-up and the collection run act through
// its operations; its state stays private, behind the collector lock.
//
// The operations are defined by concern:
//   collector.cpp          construction, the state snapshot, the activity log,
//                          stop, and the read-only views
//   collector_archive.cpp  archiving one match, the change of archive folder
//   collection_run.cpp     start, the run's thread and the run's outcomes
//   discovery.cpp          the extension's hand-over, the waits for it
//   collector_tickets.cpp  upload tickets and the export of a match
//   collector_upload.cpp   the automatic upload after a run (UploadHost)
//   collector_map.cpp      the picture of an archived match
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_index.h"
#include "collector/run_state.h"
#include "collector/snapshot_lists.h"
#include "collector_metadata/rank_records.h"
#include "collector_uploader/auto_uploader.h"
#include "collector_uploader/upload_host.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/json.h"
#include "runs/manual_reset_event.h"
#include "tickets/ticket_book.h"

namespace replay_collector {

inline constexpr std::string_view EXTENSION_FOLDER = "bridge_companion_extension";
inline constexpr std::string_view INITIAL_MESSAGE =
    "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.";
inline constexpr std::size_t LOG_LINES = 60;
// Longest wait of a discovery and the window of a multi-account scan, seconds.
inline constexpr double DISCOVERY_SECONDS = 180;
inline constexpr double SCAN_SECONDS = 75;

// Fetches the raw replay response of one match ID.
using Fetcher = std::function<std::string(const std::string& match_id)>;

struct CollectorOptions {
  std::filesystem::path home;    // program folder
  std::filesystem::path output;  // archive folder, made absolute at construction
  Fetcher fetcher;               // empty: the download from Bridge
  // Where a change of archive folder is remembered; absent: not remembered.
  std::optional<std::filesystem::path> settings_path;
  // The automatic upload; absent: the disabled default for the program folder.
  std::unique_ptr<collector_uploader::AutoUploader> uploader;
  // How the rank record files are replaced (tests hand in a failing disk).
  collector_metadata::AtomicWriter records_writer = common::atomic_write_parts;
};

class Collector : public collector_uploader::UploadHost {
 public:
  // Opens the rank record store of the archive folder, then loads its archive
  // index; a failure of the store comes first. Fails with IoError when the
  // folder cannot be made absolute or the index cannot be read,
  // ValidationError when the index is not JSON or its "matches" is not an
  // object, and a plain runtime_error when it has no "matches" at all.
  // Writes nothing and creates no folder.
  explicit Collector(CollectorOptions options, common::Clock& clock = common::system_clock());
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // --- The snapshot, the log, stop and the read-only views (collector.cpp).

  // The state snapshot that GET /api/state returns, as its reply text.
  std::string state_text();
  // The same snapshot as a value.
  common::Json state();
  // Sets the latest activity message and keeps the last LOG_LINES of them.
  void log(const std::string& message);
  // Asks the current run (if any) to end and wakes a waiting run.
  void stop();
  // The nonce a discovery or a scan waits with; absent when none waits.
  std::optional<std::string> pending_nonce();
  // The archive folder in use.
  std::filesystem::path archive_folder();
  // The companion extension's folder in the program folder.
  std::filesystem::path extension_folder() const;
  // Copies of the rank records of one match, in stored order.
  common::Json rank_records_for(const std::string& match_id);

  // --- The archive (collector_archive.cpp).

  // Archives one match: true when it was downloaded and archived now, false
  // when an intact copy was already archived (nothing is fetched then). Takes
  // the lock only to read the state and to commit; the download, the proof
  // and the raw file run without it. Failures reach the caller unchanged.
  bool save(const std::string& match_id);
  // Whether the archive index holds any match.
  bool has_archived_matches();
  // Makes the folder named by `value` (the page's path text) the archive folder:
  // creates it, opens its rank records and archive index, remembers it in the
  // settings file when there is one, then swaps them in. All under the lock;
  // refused while a run is busy. On failure the old folder stays in use.
  void change_output(const common::Json& value);

  // --- The collection run (collection_run.cpp).

  // Begins a collection run on a thread of its own and returns. With ids the
  // run downloads them; without, it first waits for the companion extension
  // for at most `timeout` seconds (a discovery, or with `multi_account` a
  // multi-account scan). `nickname` is the typed nickname as received (any
  // JSON value); it becomes the run's manual identity. `origin` says who
  // asked for the run. Fails with ValidationError when the nickname is
  // refused or a run exists already.
  void start(std::optional<std::vector<std::string>> ids, double timeout = DISCOVERY_SECONDS,
             const common::Json& nickname = "", bool multi_account = false,
             RunOrigin origin = RunOrigin::page);
  // The current or the last run's outcomes as data (RunOutcomes::to_json).
  common::Json run_outcomes();

  // --- The hand-over of the companion extension (discovery.cpp).

  // Takes one hand-over of the companion extension: true when accepted,
  // false when refused (no pending nonce, a wrong nonce, a bad or empty list,
  // an account past 100 match IDs, an eleventh account). Fails with the
  // ValidationError of the profile or rank checks, changing nothing. Absent
  // members are passed as null.
  bool receive(std::string_view given_nonce, const common::Json& values,
               const common::Json& profile, const common::Json& rank_matches);

  // --- Upload tickets and the export (collector_tickets.cpp).

  // The token of a new ticket for the last run's archived matches, or the
  // archive's last 50. Fails with ValidationError.
  std::string upload_ticket();
  // The ticket's rows {"match_id", "map_name", "players"}; `claim` marks it
  // claimed, once. Fails with ValidationError.
  common::Json ticket_info(const std::string& token, bool claim);
  // The bytes of the match's export (match_export), under the lock. Fails
  // with ValidationError, IoError, or an unexpected failure of
  // validate_response.
  std::string export_match(const std::string& match_id) override;

  // --- The picture of an archived match (collector_map.cpp).

  // The match map (SVG) of an archived match of the current archive folder,
  // drawn from its raw replay file once that is proved unchanged. Takes the
  // lock only to read the entry and the folder; reading, decoding and drawing
  // run without it. Fails with ValidationError (not archived, the file's
  // place, missing or changed, or a ReplayFormatError when the replay cannot
  // be drawn) or IoError.
  std::string match_map(const std::string& match_id);
  // The replay viewer's tracks of such a match (collector_tracks.cpp), read
  // and failing as the match map is.
  common::Json replay_tracks(const std::string& match_id);

  // --- What the upload run needs of the collector (collector_upload.cpp).

  std::vector<collector_uploader::ArchivedEntry> archive_entries() override;
  bool stop_requested() override;
  void with_collector_lock(const std::function<void()>& change) override;

 private:
  // What a run collects: the requested match IDs, the run's collector
  // identity and its rank snapshots (match ID -> snapshot).
  struct RunPlan {
    std::vector<std::string> ids;
    std::optional<common::Json> identity;
    common::Json ranks = common::Json::object();
  };
  struct RunCounts {
    std::int64_t added = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
  };

  // Helpers named *_locked run with `lock_` held by their caller; every
  // other member function takes it itself, for as short a time as it can.
  void log_locked(const std::string& message);
  // The snapshot's long lists, made anew after a change of the archive index
  // or the rank records.
  const SnapshotLists& snapshot_lists_locked();
  // Merges rank records into the store (RankRecords::add) and marks the
  // snapshot's lists stale, even when the add fails halfway.
  void add_rank_records_locked(const std::optional<common::Json>& identity,
                               const std::vector<std::string>& ids, const common::Json& ranks);
  // A copy of the archive entry of `match_id`; fails with ValidationError
  // unless it is a match ID that the archive index holds.
  common::Json archived_entry_locked(const std::string& match_id) const;
  // Writes the exports when rank records exist for the match, then the
  // archive index, then replaces `entries_`. entry: an archive entry without
  // the collector members; body: the replay response's bytes.
  void commit_entry_locked(const std::string& match_id, const common::Json& entry,
                           std::string_view body);
  bool receive_account_locked(const std::vector<std::string>& ids,
                              std::optional<common::Json> identity, common::Json ranks);

  // The run's thread: the wait for the extension when the run has one, the
  // collectors' records and the downloads, then the upload and the end of the
  // run whatever happened.
  void run_collection(bool wait_first, double timeout, RunPlan plan);
  // Waits for the companion extension and takes what it handed over into the
  // plan; false when nothing came and no stop either (the run ends there).
  bool wait_for_extension(RunPlan& plan, double timeout);
  void wait_for_scan_window(double timeout);
  // Rank records of who collected, before any download.
  void record_collectors(const RunPlan& plan);
  void record_accounts();
  RunCounts download_matches(const std::vector<std::string>& ids);
  void conclude(const RunPlan& plan, const RunCounts& counts);
  // The automatic upload of a finished run (its last step before busy is
  // cleared): uploads the exports of the paired profiles when the run has a
  // result and no stop came. Never fails.
  void upload_after_run();
  void finish_run();

  // Set at construction and never replaced: read without the lock. The
  // uploader changes its status only under the lock (with_collector_lock).
  common::Clock& clock_;
  const std::filesystem::path home_;
  const std::optional<std::filesystem::path> settings_path_;
  const std::unique_ptr<collector_uploader::AutoUploader> uploader_;
  const Fetcher fetcher_;
  const collector_metadata::AtomicWriter records_writer_;
  // Wakes a waiting run; safe to use from any thread, with or without the lock.
  ManualResetEvent event_;

  // Every member below is guarded by `lock_`; it is never held across network
  // work (the upload run takes it only for its status).
  std::recursive_mutex lock_;

  // The archive folder and what it holds.
  std::filesystem::path output_;
  ArchiveIndex entries_;                          // match ID -> archive entry, in index order
  collector_metadata::RankRecords rank_records_;  // opened before the index is read
  TicketBook tickets_;
  // Reset before every change of `entries_` or `rank_records_`.
  std::optional<SnapshotLists> snapshot_lists_;

  // The activity log.
  std::string message_{INITIAL_MESSAGE};
  std::vector<std::string> logs_;

  // A run exists, from `start` to its last step; what else the collector
  // refuses meanwhile tests this flag.
  bool busy_ = false;
  // The current or the last collection run, and what the companion extension
  // handed over during it; `start` replaces both whole.
  RunState run_;
  HandOver hand_over_;
  std::uint64_t runs_started_ = 0;
};

}  // namespace replay_collector
