// The upload run: select the exports of the paired profiles that were not
// sent in this form before, then send them one at a time.
#include <stdexcept>

#include "collector_uploader/auto_uploader.h"
#include "collector_uploader/export_signature.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "common/utf8.h"

namespace collector_uploader {

namespace {

constexpr const char* REPLY_NOT_CONFIRMED = "서버의 업로드 완료 응답을 확인하지 못했습니다.";
constexpr const char* UPLOAD_TITLE = "자동 수집 경기";

// Whether one of the entry's rank records belongs to a paired profile. A
// damaged entry is an unexpected failure that ends the run.
bool qualifies(const common::Json& entry, const common::Json& profile_hashes) {
  if (!entry.is_object()) throw std::invalid_argument("archive entry is not an object");
  const auto collectors = entry.find("collectors");
  // An entry without a list of collectors belongs to nobody and is passed over; a list of the
  // wrong kind is damage.
  if (collectors == entry.end()) return false;
  if (!collectors->is_array()) throw std::invalid_argument("collectors is not a list");
  for (const auto& row : *collectors) {
    if (!row.is_object()) throw std::invalid_argument("rank record is not an object");
    const auto hash = row.find("profile_hash");
    if (hash == row.end()) continue;
    for (const auto& paired : profile_hashes) {
      // This is JSON equality, so kind and letter case must agree. One match is enough.
      if (*hash == paired) return true;
    }
  }
  return false;
}

}  // namespace

std::string AutoUploader::receipt_key(const std::string& match_id) const {
  return common::text_of(config_->at("origin")) + "/" + common::text_of(config_->at("username")) +
         "/" + match_id;
}

// Selection comes first, then sending; the lock is taken just for the short status changes between
// them. Until selection is over, "pending" still shows the number left by the run before.
void AutoUploader::run(UploadHost& host) {
  if (!enabled_) return;
  host.with_collector_lock([&] {
    state_["phase"] = "uploading";
    state_["added"] = 0;
    state_["duplicates"] = 0;
    state_["failed"] = 0;
  });
  const std::vector<Candidate> candidates = select(host);
  set_count(host, "pending", static_cast<std::int64_t>(candidates.size()));
  send_all(host, candidates);
  // Phase and counts are settled in one hold of the lock. With three candidates, one sent and the
  // second failing, pending is 2 and failed is 1, so the phase is "pending"; "done" needs both at
  // zero. A stop request also leaves pending above zero.
  host.with_collector_lock([&] {
    const bool left =
        state_["failed"].get<std::int64_t>() > 0 || state_["pending"].get<std::int64_t>() > 0;
    state_["phase"] = left ? "pending" : "done";
  });
}

std::vector<AutoUploader::Candidate> AutoUploader::select(UploadHost& host) {
  const common::Json& profile_hashes = config_->at("profile_hashes");
  if (!profile_hashes.is_array()) throw std::invalid_argument("profile_hashes is not a list");
  if (!receipts_.is_object()) throw std::invalid_argument("receipts are not an object");
  std::vector<Candidate> candidates;
  for (const ArchivedEntry& archived : host.archive_entries()) {
    // Parsed outside the try block, so a damaged entry ends the whole run, while a refused export
    // below costs just that match.
    if (!qualifies(common::parse_json(archived.text), profile_hashes)) continue;
    const std::string& match_id = archived.match_id;
    try {
      std::string bytes = host.export_match(match_id);
      std::string signature = export_signature(bytes);
      std::string key = receipt_key(match_id);
      const auto receipt = receipts_.find(key);
      if (receipt != receipts_.end()) {
        if (!receipt->is_object()) throw std::invalid_argument("receipt is not an object");
        const auto sent = receipt->find("sha256");
        // A receipt counts only for the same content: if the match was exported differently since,
        // the signatures differ and it becomes a candidate again.
        if (sent != receipt->end() && *sent == signature) continue;
      }
      candidates.push_back({match_id, std::move(key), std::move(signature), std::move(bytes)});
    } catch (const common::ExpectedError&) {
      // The loop goes on with the next entry. The failed match is not among the candidates, so it
      // shows in "failed" and not in "pending".
      add_count(host, "failed", 1);
    }
  }
  return candidates;
}

void AutoUploader::send_all(UploadHost& host, const std::vector<Candidate>& candidates) {
  for (const Candidate& candidate : candidates) {
    // Asked before each request, so a stop takes effect between two uploads and does not cut one
    // short.
    if (host.stop_requested()) return;
    try {
      const common::Json body{{"matchId", candidate.match_id},
                              {"fileText", std::string(common::skip_bom(candidate.export_bytes))},
                              {"title", UPLOAD_TITLE}};
      const common::Json reply = sender_(*config_, body);
      // The receipt is checked and written to disk before the counters move. Saving after each
      // upload means that a process ending midway does not forget the ones already confirmed.
      store_receipt(candidate, reply);
      persist();
      // store_receipt has let through only "added" or "duplicate", so anything but "added" is a
      // duplicate here.
      const bool added = reply.at("status") == "added";
      host.with_collector_lock([&] {
        const char* counter = added ? "added" : "duplicates";
        state_[counter] = state_[counter].get<std::int64_t>() + 1;
        state_["pending"] = state_["pending"].get<std::int64_t>() - 1;
      });
    } catch (...) {
      // The run keeps only the count; the rest waits for the next run.
      add_count(host, "failed", 1);
      // The first failure ends the sending. If the third of five candidates fails, pending stays
      // at 3 and failed rises by 1.
      return;
    }
  }
}

// All checks come before the assignment, so a refused reply leaves the receipts as they were.
void AutoUploader::store_receipt(const Candidate& candidate, const common::Json& reply) {
  if (!reply.is_object()) throw common::ValidationError(REPLY_NOT_CONFIRMED);
  const auto status = reply.find("status");
  const bool accepted = status != reply.end() && (*status == "added" || *status == "duplicate");
  const auto username = reply.find("username");
  // The reply must name the configured username, or else the upload is not taken as confirmed for
  // this pairing.
  if (!accepted || username == reply.end() || *username != config_->at("username")) {
    throw common::ValidationError(REPLY_NOT_CONFIRMED);
  }
  const auto id = reply.find("id");
  // The id must be present, but its kind is not checked; it is stored as it came.
  if (id == reply.end()) throw common::ValidationError(REPLY_NOT_CONFIRMED);
  // An existing key keeps its place, so the file's order stays stable.
  receipts_[candidate.receipt_key] =
      common::Json{{"sha256", candidate.signature}, {"id", *id}, {"match_id", candidate.match_id}};
}

}  // namespace collector_uploader
