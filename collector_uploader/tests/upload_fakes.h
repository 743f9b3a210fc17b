#pragma once
// Test doubles for the upload run: a collector seen through UploadHost, a
// data protection that works on Linux, and an HTTP client that records.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "collector_uploader/auto_uploader.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/json_write.h"
#include "platform/data_protection.h"
#include "platform/http_client.h"

namespace collector_uploader::testing {

// A collector with an archive index, exports by match ID and a stop flag. It
// checks the lock discipline: the index, exports and sends happen without
// the lock, and the upload status changes only while the lock is held.
class FakeHost : public UploadHost {
 public:
  common::Json index = common::Json::object();
  std::map<std::string, std::function<std::string()>> exports;
  bool cancelled = false;
  const AutoUploader* watched = nullptr;
  std::vector<std::string> exported;
  int index_copies = 0;
  std::function<void()> on_index_copy;

  std::vector<ArchivedEntry> archive_entries() override {
    check_unlocked();
    ++index_copies;
    if (on_index_copy) on_index_copy();
    std::vector<ArchivedEntry> entries;
    for (auto it = index.begin(); it != index.end(); ++it) {
      entries.push_back({it.key(), common::to_compact(it.value())});
    }
    return entries;
  }

  std::string export_match(const std::string& match_id) override {
    check_unlocked();
    exported.push_back(match_id);
    const auto it = exports.find(match_id);
    if (it == exports.end()) throw common::ValidationError("보관된 경기를 선택하세요.");
    return it->second();
  }

  bool stop_requested() override {
    check_unlocked();
    return cancelled;
  }

  void with_collector_lock(const std::function<void()>& change) override {
    const bool outer = locked_;
    locked_ = true;
    change();
    locked_ = outer;
    if (!outer && watched) status_at_unlock_ = watched->status();
  }

  bool locked() const { return locked_; }

  // Called where the run works without the lock (also from a test sender).
  void check_unlocked() const {
    EXPECT_FALSE(locked_) << "slow work under the collector lock";
    if (watched && !status_at_unlock_.is_null()) {
      EXPECT_EQ(watched->status(), status_at_unlock_) << "status changed without the lock";
    }
  }

 private:
  bool locked_ = false;
  common::Json status_at_unlock_;
};

// Protects by a reversible marking, refuses bytes it did not mark.
class FakeProtection : public platform::DataProtection {
 public:
  bool service = true;
  int unprotect_calls = 0;

  bool available() const override { return service; }
  std::optional<std::string> protect(std::string_view plain) override {
    if (!service) return std::nullopt;
    std::string out = "DPAPI:";
    for (const char c : plain) out += static_cast<char>(c ^ 0x5A);
    return out;
  }
  std::optional<std::string> unprotect(std::string_view bytes) override {
    ++unprotect_calls;
    if (!service || bytes.substr(0, 6) != "DPAPI:") return std::nullopt;
    std::string out;
    for (const char c : bytes.substr(6)) out += static_cast<char>(c ^ 0x5A);
    return out;
  }
};

class FakeHttpClient : public platform::HttpClient {
 public:
  std::vector<platform::HttpRequest> requests;
  platform::HttpResponse response{200, R"({"status": "added", "username": "tester", "id": 1})"};

  platform::HttpResponse send(const platform::HttpRequest& request) override {
    requests.push_back(request);
    return response;
  }
};

}  // namespace collector_uploader::testing
