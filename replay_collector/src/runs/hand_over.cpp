/*
 * Judges handed-over match lists and tells accounts apart, with no state of its own.
 * handed_over_ids turns raw JSON into distinct IDs, batch_key and same_account identify an
 * account, and detected_accounts reduces the batches to nicknames and match counts.
 */
#include "runs/hand_over.h"

#include <algorithm>
#include <string_view>

#include "platform/crypto.h"
#include "runs/match_links.h"

namespace replay_collector {

namespace {

constexpr std::string_view UNKNOWN_NICKNAME = "이름 미확인";

}  // namespace

std::optional<std::vector<std::string>> handed_over_ids(const common::Json& values) {
  // The size is judged with repeats still in: 51 copies of one ID are refused, while 50 give a
  // list of one.
  if (!values.is_array() || values.size() > MAX_HANDED_OVER) return std::nullopt;
  std::vector<std::string> ids;
  for (const common::Json& value : values) {
    // One bad element refuses the whole list.
    if (!value.is_string() || !is_match_id(value.get_ref<const std::string&>())) {
      return std::nullopt;
    }
    append_new(ids, {value.get<std::string>()});
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}

void append_new(std::vector<std::string>& list, const std::vector<std::string>& more) {
  for (const std::string& id : more) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  }
}

std::string batch_key(const std::optional<common::Json>& identity,
                      const std::vector<std::string>& ids) {
  if (identity) {
    return identity->at("provider").get<std::string>() + ":" +
           identity->at("profile_hash").get<std::string>();
  }
  // Without an identity the key depends on the IDs and their order, so a reordered list gets
  // another key. "|" cannot occur in a match ID, which keeps the joined text unambiguous.
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += "|";
    joined += id;
  }
  return "legacy:" + platform::sha256_hex(joined);
}

bool same_account(const common::Json& a, const common::Json& b) {
  return a.at("provider") == b.at("provider") && a.at("profile_hash") == b.at("profile_hash");
}

std::string account_nickname(const std::optional<common::Json>& identity) {
  return identity ? identity->at("nickname").get<std::string>() : std::string(UNKNOWN_NICKNAME);
}

common::Json detected_accounts(const std::vector<ScanBatch>& batches) {
  common::Json accounts = common::Json::array();
  for (const ScanBatch& batch : batches) {
    accounts.push_back(
        {{"nickname", account_nickname(batch.profile)}, {"matches", batch.ids.size()}});
  }
  return accounts;
}

}  // namespace replay_collector
