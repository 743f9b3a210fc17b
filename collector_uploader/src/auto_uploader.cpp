/*
 * Sets up the uploader from its two files, decides whether upload is on, and holds the helpers
 * that write receipts and change the status. Construction starts from the disabled status and
 * switches to the enabled one only after the configuration has passed its checks. Later changes to
 * the status go through the host's collector lock, because the snapshot reads it under that lock.
 */
#include "collector_uploader/auto_uploader.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/json_truth.h"
#include "common/json_write.h"
#include "common/utf8.h"
#include "device_config.h"

namespace collector_uploader {

namespace fs = std::filesystem;

namespace {

constexpr const char* CONFIG_INVALID = "자동 업로드 연결 설정이 올바르지 않습니다.";

// The error code overload keeps a missing or unreachable path from throwing; it counts as no file.
bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

const common::Json& required_member(const common::Json& config, const char* key) {
  const auto it = config.find(key);
  if (it == config.end()) throw common::ValidationError(CONFIG_INVALID);
  return *it;
}

common::Json disabled_status() {
  return common::Json{{"enabled", false}, {"phase", "disabled"}, {"pending", 0}};
}

// All counters exist as integers from the start, because add_count reads the old value before it
// writes.
common::Json enabled_status(const common::Json& username, const common::Json& origin) {
  return common::Json{{"enabled", true},  {"phase", "ready"}, {"username", username},
                      {"origin", origin}, {"pending", 0},     {"added", 0},
                      {"duplicates", 0},  {"failed", 0}};
}

}  // namespace

AutoUploader::AutoUploader(fs::path home, Sender sender, std::optional<common::Json> config)
    : home_(std::move(home)),
      path_(home_ / ".private" / "collector-upload-state.json"),
      config_path_(home_ / ".private" / "collector-device.json"),
      config_(std::move(config)),
      sender_(std::move(sender)),
      state_(disabled_status()),
      receipts_(common::Json::object()) {
  // Receipts are loaded whatever the configuration, so a damaged file is
  // noticed even while upload is off.
  if (is_file(path_)) receipts_ = common::parse_json(common::read_file(path_));

  // Even an empty object counts as given and keeps the device file from being read.
  const bool given = config_.has_value();
  if (!given && is_file(config_path_)) {
    config_ = common::parse_json(common::skip_bom(common::read_file(config_path_)));
  }
  // Order matters here: an empty value such as [] just leaves upload off, while a filled value
  // that is no object, such as [1], is an error.
  if (!config_ || !common::is_truthy(*config_)) return;
  if (!config_->is_object()) throw common::ValidationError(CONFIG_INVALID);
  const auto enabled = config_->find("enabled");
  if (enabled == config_->end() || !common::is_truthy(*enabled)) return;

  // Origin and username are checked once upload is known to be on, so a switched-off configuration
  // may lack them.
  const common::Json& origin = required_member(*config_, "origin");
  if (!origin.is_string()) throw common::ValidationError(CONFIG_INVALID);
  check_origin(origin.get_ref<const std::string&>());
  const common::Json& username = required_member(*config_, "username");
  state_ = enabled_status(username, origin);
  enabled_ = true;
}

void AutoUploader::persist() {
  const fs::path folder = path_.parent_path();
  // The temporary file goes into this folder too, so the folder has to exist before the write.
  common::create_folder(folder);
  common::atomic_write(path_, folder / "collector-upload-state.tmp",
                       common::to_file_text(receipts_));
}

void AutoUploader::set_count(UploadHost& host, const char* key, std::int64_t value) {
  host.with_collector_lock([&] { state_[key] = value; });
}

void AutoUploader::add_count(UploadHost& host, const char* key, std::int64_t delta) {
  // Reading and writing happen in one hold of the lock, so no other change made under it is lost
  // in between.
  host.with_collector_lock([&] { state_[key] = state_[key].get<std::int64_t>() + delta; });
}

void AutoUploader::run_after_collection(UploadHost& host) noexcept {
  try {
    run(host);
  } catch (...) {
    // Only the status tells of it; the failure's message is dropped.
    if (!enabled_) return;
    // Taking the lock may itself throw, and an exception leaving a noexcept function would end the
    // process.
    try {
      host.with_collector_lock([&] {
        state_["phase"] = "pending";
        state_["failed"] = 1;
      });
    } catch (...) {
    }
  }
}

}  // namespace collector_uploader
