/*
 * Checks who collected the matches and which ranks come with them, and builds the JSON forms that
 * are stored. capture handles a profile and its rank items, manual_identity a typed nickname; both
 * end in make_identity, so the two kinds of identity have the same four keys. A refusal is thrown
 * at the first failing check, so no partial result reaches the caller.
 */
#include "collector_metadata/identity.h"

#include <algorithm>
#include <unordered_set>

#include "collector_metadata/value_rules.h"
#include "common/errors.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "messages.h"
#include "rank_snapshot.h"

namespace collector_metadata {
namespace {

constexpr std::size_t PROFILE_HASH_LENGTH = 64;

[[noreturn]] void refuse(std::string_view message) {
  throw common::ValidationError(std::string(message));
}

bool is_provider(const common::Json& value) {
  return value.is_string() && std::find(PROVIDERS.begin(), PROVIDERS.end(),
                                        value.get_ref<const std::string&>()) != PROVIDERS.end();
}

// Accepts exactly 64 lowercase hexadecimal digits; a capital "A" fails.
bool is_profile_hash(const common::Json& value) {
  if (!value.is_string()) return false;
  const auto& hash = value.get_ref<const std::string&>();
  return hash.size() == PROFILE_HASH_LENGTH && std::all_of(hash.begin(), hash.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

common::Json make_identity(std::string nickname, common::Json provider, common::Json profile_hash,
                           std::string_view source) {
  common::Json identity = common::Json::object();
  identity["nickname"] = std::move(nickname);
  identity["provider"] = std::move(provider);
  identity["profile_hash"] = std::move(profile_hash);
  identity["identity_source"] = source;
  return identity;
}

common::Json bridge_identity(const common::Json& profile) {
  if (!profile.is_object()) refuse(messages::PROFILE);
  std::string nickname = text(member(profile, "nickname"), DEFAULT_TEXT_MAXIMUM);
  const auto& provider = member(profile, "provider");
  const auto& profile_hash = member(profile, "profile_hash");
  // The nickname has already been checked by text() above, so its refusal comes before this one
  // when both are bad.
  if (!is_provider(provider) || !is_profile_hash(profile_hash)) refuse(messages::BRIDGE_IDENTITY);
  return make_identity(std::move(nickname), provider, profile_hash, "bridge_visible_profile");
}

common::Json rank_snapshots(const common::Json& matches, const std::vector<std::string>& ids) {
  // Exactly MAX_RANK_ITEMS items still pass. Null is not an array and is refused here too, which
  // is why callers pass [] for no ranks.
  if (!matches.is_array() || matches.size() > MAX_RANK_ITEMS) refuse(messages::TOO_MANY_RANKS);
  const std::unordered_set<std::string> known(ids.begin(), ids.end());
  common::Json ranks = common::Json::object();
  for (const auto& item : matches) {
    const auto& match_id = member(item, "matchId");
    // The order matters: get_ref throws its own error on a value that is not a string, so the type
    // test precedes both lookups. The last test refuses a second item for the same match instead
    // of overwriting the first.
    if (!item.is_object() || !match_id.is_string() ||
        !known.count(match_id.get_ref<const std::string&>()) ||
        ranks.contains(match_id.get_ref<const std::string&>())) {
      refuse(messages::RANK_MATCH_ID);
    }
    ranks[match_id.get_ref<const std::string&>()] = rank_snapshot(item);
  }
  return ranks;
}

}  // namespace

Captured capture(const common::Json& profile, const common::Json& matches,
                 const std::vector<std::string>& ids) {
  if (profile.is_null()) {
    // Without a profile the ranks would have no owner, so only an empty value is accepted, giving
    // no identity and an empty rank object.
    if (!is_empty(matches)) refuse(messages::RANKS_WITHOUT_COLLECTOR);
    return {};
  }
  Captured captured;
  captured.identity = bridge_identity(profile);
  captured.ranks = rank_snapshots(matches, ids);
  return captured;
}

std::optional<common::Json> manual_identity(const common::Json& name) {
  if (is_empty(name)) return std::nullopt;
  if (name.is_string()) {
    const auto& typed = name.get_ref<const std::string&>();
    // White space alone counts as nothing typed. The UTF-8 check guards the stripping; text that
    // fails it goes on to text() below instead of counting as absent.
    if (common::is_valid_utf8(typed) && common::strip_unicode_space(typed).empty()) {
      return std::nullopt;
    }
  }
  // A typed name proves no account, so the provider is "unknown" and the hash is null.
  return make_identity(text(name, DEFAULT_TEXT_MAXIMUM), "unknown", nullptr, "manual");
}

}  // namespace collector_metadata
