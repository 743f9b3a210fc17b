#pragma once
// The replay document read in one pass over its text as a second thread
// inflates it: the document as the analysis reads it, and, written by a third
// thread reading the same text, the decoded document as the tool saves it
// (the same bytes as common::to_file_text with CR LF line ends), handed on
// piece by piece, so that neither a tree of the whole document nor its whole
// text is ever held.
#include <optional>
#include <string_view>

#include "collect_landings/replay_document.h"
#include "reading/decoded_text.h"

namespace collect_landings {

// `compressed` is the gzip stream of the document. Empty when the stream
// cannot be inflated, or when the text holds something this pass does not
// reproduce the way common::parse_json and the tree's writer do (a repeated
// key, a number beyond the range of a double) or does not accept (invalid
// JSON or UTF-8, a lone surrogate, nesting deeper than
// common::MAX_JSON_DEPTH): the caller then discards what `write` was given,
// inflates and parses the text itself, for the tree or for the inflation's
// or the parser's own message. `write` is called on the writing thread, and
// no more once this returns.
std::optional<ReplayDocument> read_replay_document(std::string_view compressed,
                                                   const TextSink& write);

}  // namespace collect_landings
