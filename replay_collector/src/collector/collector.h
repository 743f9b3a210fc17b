#pragma once
// The one object that holds the state of the archive folder and of the
// background work on it. Every route and the collection run act through it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collector_metadata/rank_records.h"
#include "collector_uploader/auto_uploader.h"
#include "collector_uploader/upload_host.h"
#include "common/clock.h"
#include "common/json.h"
#include "runs/manual_reset_event.h"

namespace replay_collector {

inline constexpr std::string_view VERSION = "2.2.0";
inline constexpr std::string_view EXTENSION_FOLDER = "bridge_companion_extension";
inline constexpr std::string_view INITIAL_MESSAGE =
    "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.";
inline constexpr std::size_t LOG_LINES = 60;
inline constexpr std::size_t SNAPSHOT_FILES = 100;
// Longest wait of a discovery and the window of a multi-account scan, seconds.
inline constexpr double DISCOVERY_SECONDS = 180;
inline constexpr double SCAN_SECONDS = 75;

// Fetches the raw replay response of one match ID.
using Fetcher = std::function<std::string(const std::string& match_id)>;

// One account detected during a multi-account scan.
struct ScanBatch {
  std::optional<common::Json> profile;          // collector identity, absent when unknown
  common::Json ranks = common::Json::object();  // match ID -> rank snapshot
  std::vector<std::string> ids;
};

struct UploadTicket {
  double expires = 0;  // monotonic seconds
  std::vector<std::string> ids;
  bool claimed = false;
  std::string folder;  // archive folder at issue, as text
};

struct CollectorOptions {
  std::filesystem::path home;    // program folder
  std::filesystem::path output;  // archive folder, made absolute at construction
  Fetcher fetcher;               // empty: the download from Bridge
  // Where a change of archive folder is remembered; absent: not remembered.
  std::optional<std::filesystem::path> settings_path;
  // The automatic upload; absent: the disabled default for the program folder.
  std::unique_ptr<collector_uploader::AutoUploader> uploader;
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

  // The state snapshot that GET /api/state returns.
  common::Json state();
  // Sets the latest activity message and keeps the last LOG_LINES of them.
  void log(const std::string& message);
  // Asks the current run (if any) to end and wakes a waiting run.
  void stop();

  // Operations of the archive store (save, commit_entry).

  // Archives one match: true when it was downloaded and archived now, false
  // when an intact copy was already archived (nothing is fetched then). Call
  // it without holding `lock`; it takes the lock only to read the fields and
  // to commit. Failures reach the caller unchanged.
  bool save(const std::string& match_id);
  // Writes the exports when rank records exist for the match, then the
  // archive index, then replaces `entries`. entry: an archive entry without
  // the collector members; body: the replay response's bytes. Call it with
  // `lock` held.
  void commit_entry(const std::string& match_id, const common::Json& entry, std::string_view body);

  // Operations of the collection run (start).

  // Begins a collection run on a thread of its own and returns. With ids the
  // run downloads them; without, it first waits for the companion extension
  // for at most `timeout` seconds (a discovery, or with `multi_account` a
  // multi-account scan). `nickname` is the typed nickname as received (any
  // JSON value); it becomes the run's manual identity. Fails with
  // ValidationError when the nickname is refused or a run exists already.
  void start(std::optional<std::vector<std::string>> ids, double timeout = DISCOVERY_SECONDS,
             const common::Json& nickname = "", bool multi_account = false);

  // Operations of the discovery and the multi-account scan (receive).

  // Takes one hand-over of the companion extension: true when accepted,
  // false when refused (no pending nonce, a wrong nonce, a bad or empty list,
  // an account past 100 match IDs, an eleventh account). Fails with the
  // ValidationError of the profile or rank checks, changing nothing. Absent
  // members are passed as null.
  bool receive(std::string_view given_nonce, const common::Json& values,
               const common::Json& profile, const common::Json& rank_matches);
  // The accounts of the current scan as the snapshot and the result show them.
  common::Json detected_accounts();

  // Operations of the archive folder management (change_output).
  // Makes the folder named by `value` (the page's path text) the archive folder:
  // creates it, opens its rank records and archive index, remembers it in the
  // settings file when there is one, then swaps them in. All under the lock;
  // refused while a run is busy. On failure the old folder stays in use.
  void change_output(const common::Json& value);

  // Operations of the upload tickets and the export (upload_ticket, ticket_info, export_match).
  // The token of a new ticket for the last run's archived matches, or the
  // archive's last 50. Fails with ValidationError.
  std::string upload_ticket();
  // The ticket's rows {"match_id", "map_name", "players"}; `claim` marks it
  // claimed, once. Fails with ValidationError.
  common::Json ticket_info(const std::string& token, bool claim);
  // The bytes of the match's export once its raw file is proved unchanged and
  // the export is proved a valid replay response. Fails with ValidationError,
  // IoError, or an unexpected failure of validate_response.
  std::string export_match(const std::string& match_id) override;

  // The automatic upload of a finished run (its last step before busy is
  // cleared): uploads the exports of the paired profiles when the run has a
  // result and no stop came. Never fails; call it without holding `lock`.
  void upload_after_run();
  // What the upload run needs of the collector.
  common::Json archive_index_copy() override;
  bool stop_requested() override;
  void with_collector_lock(const std::function<void()>& change) override;

  // Every field below is guarded by `lock`; take it for any read or write,
  // and never hold it across network or disk work.
  common::Clock& clock;
  const std::filesystem::path home;
  const std::optional<std::filesystem::path> settings_path;
  const std::unique_ptr<collector_uploader::AutoUploader> uploader;
  std::filesystem::path output;
  Fetcher fetcher;
  std::recursive_mutex lock;
  bool busy = false;
  bool cancelled = false;
  std::optional<std::string> nonce;
  ManualResetEvent event;
  std::vector<std::string> discovered;
  std::optional<common::Json> discovery_profile;
  common::Json discovery_ranks = common::Json::object();
  bool multi = false;
  std::vector<ScanBatch> batches;
  std::set<std::string> seen_profiles;
  std::optional<common::Json> last_result;
  std::string phase = "ready";
  std::int64_t completed = 0;
  std::int64_t total = 0;
  std::optional<double> scan_deadline;  // monotonic seconds
  std::map<std::string, UploadTicket> upload_tickets;
  std::string message{INITIAL_MESSAGE};
  std::vector<std::string> logs;
  common::Json entries;                          // match ID -> archive entry, in index order
  collector_metadata::RankRecords rank_records;  // opened before the index is read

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

  // The run's thread: steps 1 to 8, then the final steps whatever happened.
  void run_collection(bool wait_first, double timeout, RunPlan plan);
  // Waits for the companion extension and takes what it handed over into the
  // plan; false when nothing came and no stop either (the run ends there).
  bool wait_for_extension(RunPlan& plan, double timeout);
  void wait_for_scan_window(double timeout);
  bool receive_account(const std::vector<std::string>& ids, std::optional<common::Json> identity,
                       common::Json ranks);
  // Rank records of who collected, before any download.
  void record_collectors(const RunPlan& plan);
  void record_accounts();
  RunCounts download_matches(const std::vector<std::string>& ids);
  void conclude(const RunPlan& plan, const RunCounts& counts);
  void finish_run();
};

}  // namespace replay_collector
