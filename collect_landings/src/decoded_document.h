#pragma once
// The replay document read in one pass over its text: the tree the analysis
// reads, and the decoded document as the tool saves it (the same bytes as
// common::to_file_text with CR LF line ends), without walking the tree again.
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace collect_landings {

struct DecodedDocument {
  common::Json tree;  // as common::parse_json builds it
  std::string file_text;
};

// Empty when the text holds something this pass does not reproduce the way
// common::parse_json and the tree's writer do (a repeated key, a number beyond
// the range of a double) or does not accept (invalid JSON, a lone surrogate):
// the caller then parses the text itself, for the tree or for the parser's
// own message.
std::optional<DecodedDocument> read_decoded_document(std::string_view document);

}  // namespace collect_landings
