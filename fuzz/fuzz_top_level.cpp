// The first tries at a replay response and a replay document (one top-level
// string, a few top-level members), against the parser they stand in for:
// what a first try accepts, the parser must accept too, with the same root
// and the same members.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/top_level_members.h"
#include "common/top_level_string.h"

namespace {

common::JsonKind kind_of(const common::Json& value) {
  if (value.is_object()) return common::JsonKind::object;
  if (value.is_array()) return common::JsonKind::array;
  if (value.is_string()) return common::JsonKind::string;
  if (value.is_boolean()) return common::JsonKind::boolean;
  if (value.is_null()) return common::JsonKind::null;
  return common::JsonKind::number;
}

// The parse of a text a first try accepted.
common::Json parsed(std::string_view text) {
  try {
    return common::parse_json(text);
  } catch (const std::exception&) {
    std::abort();  // accepted by the first try alone
  }
}

void check_string(std::string_view text) {
  std::string storage;
  const auto read = common::read_top_level_string(text, "d", storage);
  if (!read || read->deepest > common::MAX_JSON_DEPTH) return;
  const common::Json tree = parsed(text);
  if (read->root != kind_of(tree)) std::abort();
  const auto member = tree.is_object() ? tree.find("d") : tree.end();
  if (member == tree.end()) {
    if (read->kind) std::abort();
    return;
  }
  if (read->kind != kind_of(*member)) std::abort();
  if (member->is_string() && read->value != member->get_ref<const std::string&>()) std::abort();
}

void check_members(std::string_view text) {
  const auto read = common::read_top_level_members(text, {"d", "e"});
  if (!read || read->deepest > common::MAX_JSON_DEPTH) return;
  const common::Json tree = parsed(text);
  if (read->root != kind_of(tree)) std::abort();
  std::size_t present = 0;
  for (const char* key : {"d", "e"}) {
    const auto member = tree.is_object() ? tree.find(key) : tree.end();
    const common::TopLevelMember* got = read->find(key);
    if (member == tree.end()) {
      if (got) std::abort();
      continue;
    }
    ++present;
    if (!got || got->kind != kind_of(*member) || parsed(got->text) != *member) std::abort();
    if (member->is_array() && got->elements != member->size()) std::abort();
  }
  if (read->members.size() != present) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_string(text);
  check_members(text);
  return 0;
}
