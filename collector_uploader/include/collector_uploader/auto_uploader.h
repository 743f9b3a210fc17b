#pragma once
// The automatic upload: the device configuration read at construction, the
// upload status shown in the state snapshot, the receipts of what was sent,
// and the upload run that follows each collection run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collector_uploader/upload_host.h"
#include "common/json.h"

namespace collector_uploader {

// Performs one upload request (configuration, body object) and returns the
// parsed reply; throws on any failure.
using Sender = std::function<common::Json(const common::Json& config, const common::Json& body)>;

class AutoUploader {
 public:
  // Reads the receipts file (no byte-order mark allowed) and, unless `config`
  // is given (an empty object too), the device configuration (a leading
  // byte-order mark is skipped). Upload is on when the configuration's
  // "enabled" passes the truth test; its origin must then pass the origin
  // check. Fails with ValidationError or IoError; writes nothing.
  AutoUploader(std::filesystem::path home, Sender sender,
               std::optional<common::Json> config = std::nullopt);

  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& config_path() const { return config_path_; }
  const std::optional<common::Json>& config() const { return config_; }
  const common::Json& receipts() const { return receipts_; }
  bool enabled() const { return enabled_; }

  // A copy of the upload status. Call while holding the collector lock.
  common::Json status() const { return state_; }

  // One upload run (see upload_run.cpp). Throws on an unexpected failure in
  // the selection.
  void run(UploadHost& host);

  // The upload step of a collection run: `run`, and when it fails in any way
  // the status shows phase "pending" with failed 1. Never throws.
  void run_after_collection(UploadHost& host) noexcept;

  // Atomic write of the receipts map to the receipts file.
  void persist();

 private:
  struct Candidate {
    std::string match_id;
    std::string receipt_key;
    std::string signature;
    std::string export_bytes;
  };

  std::vector<Candidate> select(UploadHost& host);
  void send_all(UploadHost& host, const std::vector<Candidate>& candidates);
  void store_receipt(const Candidate& candidate, const common::Json& reply);
  std::string receipt_key(const std::string& match_id) const;
  void set_count(UploadHost& host, const char* key, std::int64_t value);
  void add_count(UploadHost& host, const char* key, std::int64_t delta);

  std::filesystem::path home_;
  std::filesystem::path path_;
  std::filesystem::path config_path_;
  std::optional<common::Json> config_;
  Sender sender_;
  common::Json state_;
  common::Json receipts_;
  bool enabled_ = false;
};

}  // namespace collector_uploader
