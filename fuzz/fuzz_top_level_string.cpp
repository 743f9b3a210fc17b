// The first try at a response's "replayData", against the parser it stands
// in for: what the first try accepts, the parser must accept too, with the
// same root, the same member and the same string.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "common/json.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string storage;
  const auto read = common::read_top_level_string(text, "d", storage);
  if (!read || read->deepest > common::MAX_JSON_DEPTH) return 0;
  common::Json tree;
  try {
    tree = common::parse_json(text);
  } catch (const std::exception&) {
    std::abort();  // accepted by the first try alone
  }
  if (read->root != kind_of(tree)) std::abort();
  const auto member = tree.is_object() ? tree.find("d") : tree.end();
  if (member == tree.end()) {
    if (read->kind) std::abort();
    return 0;
  }
  if (read->kind != kind_of(*member)) std::abort();
  if (member->is_string() && read->value != member->get_ref<const std::string&>()) std::abort();
  return 0;
}
