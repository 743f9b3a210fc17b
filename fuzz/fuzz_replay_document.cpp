// The analysis tool's one pass over a replay document, against the parser and
// the tree's writer that it stands in for: what the pass accepts, the parser
// must accept too, into the same document, written as the same bytes.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "collect_landings/replay_document.h"
#include "common/json.h"
#include "common/json_write.h"
#include "gzip_maker.h"
#include "reading/decoded_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  std::string text;
  const auto read = collect_landings::read_replay_document(
      test_support::gzip_member(document, 1), [&](std::string_view piece) { text += piece; });
  if (!read) return 0;
  common::Json tree;
  try {
    tree = common::parse_json(document);
  } catch (const std::exception&) {
    std::abort();  // accepted by the pass alone
  }
  if (!(*read == collect_landings::ReplayDocument(tree)) ||
      text != common::to_file_text(tree, common::LineEnd::crlf)) {
    std::abort();
  }
  return 0;
}
