#pragma once
// Small helpers shared by this module's tests.
#include <string>

#include "common/errors.h"
#include "common/json.h"
#include "common/json_write.h"

namespace collector_metadata::testing {

// The refusal of a text value (nickname, provider, tier) in every item kind.
inline const std::string TEXT_REFUSED = "refused: 수집자·티어 정보 형식을 확인하세요.";

inline common::Json json(const std::string& text) { return common::parse_json(text); }

// The outcome of a call as one comparable text: the compact JSON of the
// result, or "refused: " + the validation message.
template <class Call>
std::string outcome(Call&& call) {
  try {
    return common::to_compact(call());
  } catch (const common::ValidationError& e) {
    return std::string("refused: ") + e.what();
  }
}

inline std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace collector_metadata::testing
