#pragma once
// The decoded replay document as the tool saves it, written in one pass over
// the document's text instead of from a parsed tree: the same bytes as
// common::to_file_text with CR LF line ends.
#include <optional>
#include <string>
#include <string_view>

namespace collect_landings {

// Empty when the text holds something this pass does not reproduce the way
// the tree does (a repeated key, a number beyond the range of a double) or
// does not accept (invalid JSON, a lone surrogate): the caller then writes the
// parsed tree itself, or reports the parser's own message.
std::optional<std::string> decoded_document_text(std::string_view document);

}  // namespace collect_landings
