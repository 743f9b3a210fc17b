#include "reading/decoded_document.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/inflating_text.h"
#include "common/json.h"
#include "common/json_pieces_reader.h"
#include "reading/decoded_text.h"
#include "reading/number_literal.h"

namespace collect_landings {
namespace {

// Builds the tree as common::parse_json does, with the position arrays taken
// aside as ReplayDocument(common::Json) takes them.
class DocumentReader {
 public:
  explicit DocumentReader(common::Json& tree) : tree_(tree, false) {}

  bool null() {
    before_value();
    return in_column() ? non_number() : tree_.null();
  }
  bool boolean(bool value) {
    before_value();
    return in_column() ? non_number() : tree_.boolean(value);
  }
  bool number(std::string_view text, const common::NumberShape& shape) {
    before_value();
    NumberLiteral number;
    if (!read_number_literal(text, shape, number)) return false;
    if (in_column()) {
      if (open_.back().role == Role::column) column_->values.push_back(number.value());
      return true;
    }
    switch (number.kind) {
      case NumberLiteral::Kind::whole:
        return tree_.number_integer(number.whole);
      case NumberLiteral::Kind::positive_whole:
        return tree_.number_unsigned(number.positive_whole);
      case NumberLiteral::Kind::big: {
        auto digits = common::make_big_integer(text).get_binary();
        return tree_.binary(digits);
      }
      case NumberLiteral::Kind::decimal:
        return tree_.number_float(number.decimal, NO_TEXT);
    }
    return false;
  }
  bool string(std::string_view text) {
    before_value();
    if (in_column()) return non_number();
    std::string value(text);
    return tree_.string(value);
  }
  bool key(std::string_view key) {
    // The tree keeps one member per key: a repeated key is left to it.
    if (!open_.back().add_key(key)) return false;
    key_ = key.size() == 1 ? key[0] : '\0';
    if (in_column()) return true;
    std::string name(key);
    return tree_.key(name);
  }
  bool start_object() { return open(false); }
  bool end_object() { return close(false); }
  bool start_array() { return open(true); }
  bool end_array() { return close(true); }

  // The position arrays, one per player.
  std::vector<PositionColumns> take_positions() { return std::move(players_); }

 private:
  static constexpr std::size_t UNKNOWN_SIZE = static_cast<std::size_t>(-1);
  inline static const std::string NO_TEXT;

  // Where an array or object lies: the places a position array can be.
  enum class Role { root, players, player, samples, column, in_column, other };

  struct Open {
    Role role = Role::other;
    // Searched in turn while few, hashed beyond: an object of many members
    // costs no more than its members.
    std::vector<std::string> few_keys;
    std::unordered_set<std::string> many_keys;

    bool add_key(std::string_view key) {
      constexpr std::size_t FEW = 16;
      if (many_keys.empty() && few_keys.size() < FEW) {
        if (std::find(few_keys.begin(), few_keys.end(), key) != few_keys.end()) return false;
        few_keys.emplace_back(key);
        return true;
      }
      if (many_keys.empty()) {
        many_keys.insert(std::make_move_iterator(few_keys.begin()),
                         std::make_move_iterator(few_keys.end()));
        few_keys.clear();
      }
      return many_keys.emplace(key).second;
    }
  };

  bool in_column() const {
    return !open_.empty() &&
           (open_.back().role == Role::column || open_.back().role == Role::in_column);
  }

  // The role of an array or object about to open, from where it stands and
  // the key it is the value of.
  Role role_of(bool array) const {
    if (open_.empty()) return array ? Role::other : Role::root;
    switch (open_.back().role) {
      case Role::root:
        return array && key_ == 'p' ? Role::players : Role::other;
      case Role::players:
        return array ? Role::other : Role::player;
      case Role::player:
        return !array && key_ == 'p' ? Role::samples : Role::other;
      case Role::samples:
        return array && (key_ == 't' || key_ == 'x' || key_ == 'y') ? Role::column : Role::other;
      case Role::column:
      case Role::in_column:
        return Role::in_column;
      case Role::other:
        break;
    }
    return Role::other;
  }

  // An element of a position array that is no number counts as 0.
  bool non_number() {
    if (open_.back().role != Role::column) return true;
    if (column_->first_non_number == UNKNOWN_SIZE)
      column_->first_non_number = column_->values.size();
    column_->values.push_back(0.0);
    return true;
  }

  std::optional<NumberColumn>& column_slot() {
    PositionColumns& columns = players_.back();
    return key_ == 't' ? columns.t : key_ == 'x' ? columns.x : columns.y;
  }

  void before_value() {
    if (!open_.empty() && open_.back().role == Role::players) players_.emplace_back();
  }
  bool open(bool array) {
    const Role role = role_of(array);
    if (role == Role::in_column && open_.back().role == Role::column) non_number();
    before_value();
    Open& opened = open_.emplace_back();
    opened.role = role;
    if (open_.size() > common::MAX_JSON_DEPTH) return false;
    if (role == Role::column) {
      // An empty array holds its place in the tree.
      column_ = &column_slot().emplace();
      // The coordinates mostly follow the times, one for one, and players
      // have about as many positions as the one before.
      if (const auto& times = players_.back().t; times && column_ != &*times) {
        column_->values.reserve(times->values.size());
      } else {
        column_->values.reserve(last_times_);
      }
      column_->first_non_number = UNKNOWN_SIZE;
      return tree_.start_array(0) && tree_.end_array();
    }
    if (role == Role::in_column) return true;
    return array ? tree_.start_array(UNKNOWN_SIZE) : tree_.start_object(UNKNOWN_SIZE);
  }
  bool close(bool array) {
    const Role role = open_.back().role;
    open_.pop_back();
    if (role == Role::column) {
      if (column_->first_non_number == UNKNOWN_SIZE)
        column_->first_non_number = column_->values.size();
      if (const auto& times = players_.back().t; times && column_ == &*times)
        last_times_ = times->values.size();
      return true;
    }
    if (role == Role::in_column) return true;
    return array ? tree_.end_array() : tree_.end_object();
  }

  nlohmann::detail::json_sax_dom_parser<common::Json> tree_;
  std::vector<Open> open_;
  std::vector<PositionColumns> players_;
  NumberColumn* column_ = nullptr;
  std::size_t last_times_ = 0;  // positions of the last player's times
  char key_ = '\0';             // the last key read, when it is one character long
};

}  // namespace

std::optional<ReplayDocument> read_replay_stream(std::string_view compressed,
                                                 std::size_t max_text) {
  common::InflatingPieces stream(compressed, 1);
  std::size_t taken = 0;
  bool too_long = false;
  common::Json tree;
  DocumentReader document(tree);
  const auto next_piece = [&] {
    const std::string_view piece = stream.take_piece(0);
    taken += piece.size();
    if (taken <= max_text) return piece;
    // An empty piece ends the text: the reader refuses it unfinished.
    too_long = true;
    stream.stop();
    return std::string_view();
  };
  const bool read =
      common::JsonPiecesReader(next_piece, document).read() && !too_long && stream.finished(0);
  if (!read) return std::nullopt;
  return ReplayDocument(std::move(tree), document.take_positions());
}

std::optional<ReplayDocument> read_replay_document(std::string_view compressed,
                                                   const TextSink& write) {
  // Two readers of the text as it is inflated: this thread builds the
  // document while a third one writes the file text.
  constexpr std::size_t DOCUMENT = 0;
  constexpr std::size_t FILE_TEXT = 1;
  common::InflatingPieces stream(compressed, 2);
  bool written = false;
  std::thread writer([&] {
    try {
      DecodedTextWriter text(write);
      written = common::JsonPiecesReader([&] { return stream.take_piece(FILE_TEXT); }, text).read();
      if (written) text.finish();
    } catch (...) {
      written = false;  // left to the long way
    }
    stream.leave(FILE_TEXT);
  });
  common::Json tree;
  DocumentReader document(tree);
  bool read = false;
  try {
    // The encoding is checked as the text is inflated.
    read = common::JsonPiecesReader([&] { return stream.take_piece(DOCUMENT); }, document).read() &&
           stream.finished(DOCUMENT);
  } catch (...) {
    stream.stop();
    writer.join();
    throw;
  }
  // A document refused leaves the file text unfinished.
  if (!read) stream.stop();
  writer.join();
  if (!read || !written) return std::nullopt;
  return ReplayDocument(std::move(tree), document.take_positions());
}

}  // namespace collect_landings
