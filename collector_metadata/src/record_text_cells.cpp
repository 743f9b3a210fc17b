#include "record_text_cells.h"

#include <string>
#include <vector>

#include "common/json_pieces_reader.h"

namespace collector_metadata {

namespace {

constexpr std::size_t NO_CELL = HISTORY_SOURCES.size();

// The reader's events, down to the members of the record's members.
class CellEvents {
 public:
  explicit CellEvents(HistoryCells& cells) : cells_(cells) {}

  bool start_object() { return open(true); }
  bool start_array() { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string_view text) {
    if (objects_.size() == 1) {
      member_.assign(text);
      next_cell_ = cell(member_, {});
    } else if (objects_.size() == 2 && objects_[1]) {
      next_cell_ = cell(member_, text);
    }
    return true;
  }
  bool string(std::string_view text) { return take(std::string(text)); }
  bool number(std::string_view literal, const common::NumberShape& shape) {
    return take(common::json_number(literal, shape));
  }
  bool boolean(bool value) { return take(value); }
  bool null() { return take(nullptr); }

 private:
  // The cell of a record's member, or of a member of its member object, as
  // history_cells reads them.
  std::size_t cell(std::string_view member, std::string_view part) const {
    if (!objects_[0]) return NO_CELL;
    for (std::size_t i = 0; i < HISTORY_SOURCES.size(); ++i) {
      if (HISTORY_SOURCES[i].member == member && HISTORY_SOURCES[i].part == part) return i;
    }
    return NO_CELL;
  }

  bool open(bool object) {
    // A container in a cell: its text is the tree's to write.
    if (next_cell_ != NO_CELL) return false;
    objects_.push_back(object);
    return true;
  }
  bool close() {
    objects_.pop_back();
    next_cell_ = NO_CELL;
    return true;
  }
  bool take(common::Json value) {
    if (next_cell_ != NO_CELL) cells_[next_cell_] = std::move(value);
    next_cell_ = NO_CELL;
    return true;
  }

  HistoryCells& cells_;
  std::vector<bool> objects_;        // the containers open around the next value: objects (true)
  std::string member_;               // the record's member being read
  std::size_t next_cell_ = NO_CELL;  // the cell that the next value fills
};

}  // namespace

std::optional<HistoryCells> history_cells_of_text(std::string_view text) {
  HistoryCells cells;
  CellEvents events(cells);
  bool given = false;
  const auto take_piece = [&given, text]() -> std::string_view {
    if (given) return {};
    given = true;
    return text;
  };
  if (!common::JsonPiecesReader(take_piece, events).read()) return std::nullopt;
  return cells;
}

}  // namespace collector_metadata
