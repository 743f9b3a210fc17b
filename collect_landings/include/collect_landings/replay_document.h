#pragma once
// A replay document as the analysis reads it. Nearly all of a replay is the
// players' position arrays ("t", "x" and "y" of each player's "p"): those are
// held aside as plain numbers, and the tree holds the rest of the document,
// with an empty array in each place a position array was taken from.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace collect_landings {

// One array of numbers as the analysis reads its elements: each as a double
// (big integers included), 0 for an element that is no number.
struct NumberColumn {
  std::vector<double> values;
  std::size_t first_non_number = 0;  // values.size() when every element is a number

  friend bool operator==(const NumberColumn&, const NumberColumn&) = default;
};

// The position arrays of one player: each one that is an array in the document.
struct PositionColumns {
  std::optional<NumberColumn> t;
  std::optional<NumberColumn> x;
  std::optional<NumberColumn> y;

  friend bool operator==(const PositionColumns&, const PositionColumns&) = default;
};

class ReplayDocument {
 public:
  // Takes the position arrays out of a whole document.
  explicit ReplayDocument(common::Json document);
  // A document already read apart: `positions` per element of the tree's "p".
  ReplayDocument(common::Json tree, std::vector<PositionColumns> positions);

  const common::Json& tree() const { return tree_; }
  // Of the player at `index` of "p"; none taken when it has none.
  const PositionColumns& positions(std::size_t index) const;

  friend bool operator==(const ReplayDocument&, const ReplayDocument&) = default;

 private:
  common::Json tree_;
  std::vector<PositionColumns> positions_;
};

// The document in `compressed`, its gzip stream, read in one pass as a
// second thread inflates it, for a reader that needs no text of it. Empty
// when the text is longer than `max_text` bytes (the inflation stops there),
// or for anything read_replay_document (decoded_document.h) leaves to the
// long way: the caller then inflates and parses the text itself, for the
// tree or for the failure's own message.
std::optional<ReplayDocument> read_replay_stream(std::string_view compressed, std::size_t max_text);

}  // namespace collect_landings
