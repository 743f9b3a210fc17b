#include "common/json_map_file.h"

#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/errors.h"
#include "common/json_pieces_reader.h"
#include "common/utf8.h"

namespace common {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t READ_PIECE = 1 << 20;
constexpr std::string_view NOT_JSON = "JSON 문서가 올바르지 않습니다.";
constexpr std::string_view NOT_UTF8 = "UTF-8 문서가 아닙니다.";

// A number literal as the file writer writes the value parse_json gives it.
void append_number(std::string& out, std::string_view literal, const NumberShape& shape) {
  if (!shape.integer()) {
    append_double(out, json_number(literal, shape).get<double>());
  } else if (literal == "-0") {
    out += '0';
  } else {
    // A whole number of any size is written as read.
    out += literal;
  }
}

// Events of the pieces reader: follows the top level down to the map and
// hands each of its values on once it is closed, either built as a tree or
// written as its file text.
class MapEvents {
 public:
  MapEvents(std::string_view name, const MapReading& reading, bool as_text)
      : name_(name),
        reading_(reading),
        as_text_(as_text),
        line_end_(reading.line_end == LineEnd::crlf ? "\r\n" : "\n") {}

  bool start_object() { return open(false); }
  bool start_array() { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string_view text) {
    if (!valid(text)) return false;
    if (depth_ == 1 && top_object_) {
      top_key_ = text;
    } else if (depth_ == 2 && in_map_) {
      map_key_ = text;
    } else if (as_text_ && !frames_.empty()) {
      return text_key(text);
    } else if (!stack_.empty()) {
      value_key_ = text;
    }
    return true;
  }
  bool string(std::string_view text) {
    if (!valid(text)) return false;
    if (writing()) {
      text_item();
      append_json_string(text_, text);
      return text_done();
    }
    return scalar(std::string(text));
  }
  bool number(std::string_view literal, const NumberShape& shape) {
    // Beyond a double's range: the tree parser refuses the text, and no
    // file may be written with a value that JSON cannot hold.
    if (!shape.integer() && !std::isfinite(json_number(literal, shape).get<double>())) {
      return false;
    }
    if (writing()) {
      text_item();
      append_number(text_, literal, shape);
      return text_done();
    }
    return scalar(json_number(literal, shape));
  }
  bool boolean(bool value) {
    if (writing()) {
      text_item();
      text_ += value ? "true" : "false";
      return text_done();
    }
    return scalar(value);
  }
  bool null() {
    if (writing()) {
      text_item();
      text_ += "null";
      return text_done();
    }
    return scalar(nullptr);
  }

  MapMember result() const { return result_; }
  bool too_deep() const { return too_deep_; }
  bool bad_utf8() const { return bad_utf8_; }
  // A key repeated inside a value, which text cannot follow the tree in.
  bool repeated_key() const { return repeated_key_; }

 private:
  bool valid(std::string_view text) {
    bad_utf8_ = !is_valid_utf8(text);
    return !bad_utf8_;
  }

  // A value that begins at the current depth: the top level, a member of the
  // top level, a value of the map or a part of one.
  void begin_value(bool object) {
    if (depth_ == 0) {
      top_object_ = object;
      result_ = object ? MapMember::missing : MapMember::top_not_an_object;
    } else if (depth_ == 1 && top_object_ && top_key_ == name_) {
      if (object) {
        if (result_ == MapMember::found) reading_.restart();
        result_ = MapMember::found;
      } else {
        result_ = MapMember::not_an_object;
      }
    }
  }

  // Whether the next value belongs to a map value written as text.
  bool writing() const { return as_text_ && (!frames_.empty() || (depth_ == 2 && in_map_)); }

  bool open(bool array) {
    const bool written = writing();
    if (++depth_ > MAX_JSON_DEPTH) {
      too_deep_ = true;
      return false;
    }
    const std::size_t outer = depth_ - 1;
    if (written) {
      text_item();
      text_ += array ? '[' : '{';
      frames_.push_back({array, true, key_count_});
      return true;
    }
    Json container = array ? Json::array() : Json::object();
    // Room for a record's members: an ordered object copies its members
    // each time it grows.
    if (!array) container.get_ref<Json::object_t&>().reserve(16);
    if (outer == 2 && in_map_) {
      value_ = std::move(container);
      stack_.push_back(&value_);
      return true;
    }
    if (!stack_.empty()) {
      stack_.push_back(&place(std::move(container)));
      return true;
    }
    depth_ = outer;
    begin_value(!array);
    ++depth_;
    if (depth_ == 2 && result_ == MapMember::found && top_key_ == name_ && top_object_) {
      in_map_ = true;
    }
    return true;
  }

  bool close() {
    --depth_;
    if (!frames_.empty()) {
      const Frame frame = frames_.back();
      frames_.pop_back();
      key_count_ = frame.keys;
      if (!frame.first) newline();
      text_ += frame.array ? ']' : '}';
      return text_done();
    }
    if (!stack_.empty()) {
      stack_.pop_back();
      if (stack_.empty()) reading_.take(std::move(map_key_), std::move(value_));
    } else if (depth_ == 1) {
      in_map_ = false;
    }
    return true;
  }

  bool scalar(Json value) {
    if (!stack_.empty()) {
      place(std::move(value));
    } else if (depth_ == 2 && in_map_) {
      reading_.take(std::move(map_key_), std::move(value));
    } else {
      begin_value(false);
    }
    return true;
  }

  // A value put into the innermost open array or object of a map value.
  Json& place(Json value) {
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    Json& slot = parent[value_key_];
    slot = std::move(value);
    return slot;
  }

  // The text of a map value, as append_file_text writes it at depth 2.
  void newline() {
    text_ += line_end_;
    text_.append((2 + frames_.size()) * 2, ' ');
  }
  // Before a value: the separator and line of an array's item.
  void text_item() {
    if (frames_.empty()) {
      text_.clear();
      return;
    }
    Frame& frame = frames_.back();
    if (!frame.array) return;  // the key wrote them
    if (!frame.first) text_ += ',';
    frame.first = false;
    newline();
  }
  bool text_key(std::string_view key) {
    Frame& frame = frames_.back();
    for (std::size_t i = frame.keys; i < key_count_; ++i) {
      if (keys_[i] == key) {
        repeated_key_ = true;
        return false;
      }
    }
    if (key_count_ == keys_.size()) {
      keys_.emplace_back(key);
    } else {
      keys_[key_count_].assign(key);
    }
    ++key_count_;
    if (!frame.first) text_ += ',';
    frame.first = false;
    newline();
    append_json_string(text_, key);
    text_ += ": ";
    return true;
  }
  // After a value: a whole map value is handed on.
  bool text_done() {
    if (frames_.empty()) reading_.take_text(std::move(map_key_), text_);
    return true;
  }

  struct Frame {
    bool array;
    bool first;        // nothing written inside yet
    std::size_t keys;  // where its keys start in keys_
  };

  std::string_view name_;
  const MapReading& reading_;
  const bool as_text_;
  const std::string_view line_end_;
  MapMember result_ = MapMember::top_not_an_object;
  std::size_t depth_ = 0;  // arrays and objects open
  bool top_object_ = false;
  bool in_map_ = false;
  std::string top_key_;
  std::string map_key_;
  std::string value_key_;
  Json value_;                     // the map value being built
  std::vector<Json*> stack_;       // its open arrays and objects
  std::string text_;               // the map value being written
  std::vector<Frame> frames_;      // its open arrays and objects
  std::vector<std::string> keys_;  // the keys of those objects so far
  std::size_t key_count_ = 0;
  bool too_deep_ = false;
  bool bad_utf8_ = false;
  bool repeated_key_ = false;
};

// One reading of the whole file.
MapMember read_once(const fs::path& path, std::string_view name, const MapReading& reading,
                    bool as_text, bool& repeated_key) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw IoError("파일 대신 폴더가 있습니다.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("파일을 읽지 못했습니다.");
  std::string piece(READ_PIECE, '\0');
  const auto take_piece = [&in, &piece]() -> std::string_view {
    if (!in) return {};
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (in.bad()) throw IoError("파일을 읽지 못했습니다.");
    return {piece.data(), static_cast<std::size_t>(in.gcount())};
  };
  MapEvents events(name, reading, as_text);
  JsonPiecesReader reader(take_piece, events);
  if (!reader.read()) {
    if (events.repeated_key()) {
      repeated_key = true;
      return MapMember::found;
    }
    if (events.too_deep()) throw ValidationError(std::string(JSON_TOO_DEEP));
    throw ValidationError(std::string(events.bad_utf8() ? NOT_UTF8 : NOT_JSON));
  }
  return events.result();
}

}  // namespace

MapMember read_map_file(const fs::path& path, std::string_view name, const MapReading& reading) {
  bool repeated_key = false;
  const bool as_text = static_cast<bool>(reading.take_text);
  const MapMember result = read_once(path, name, reading, as_text, repeated_key);
  if (!repeated_key) return result;
  // A file edited by hand: read again as trees, which keep a repeated key's
  // first place with its last value, and written from them.
  MapReading trees = reading;
  trees.take = [&reading](std::string key, Json value) {
    std::string text;
    append_file_text(text, value, reading.line_end, 2);
    reading.take_text(std::move(key), std::move(text));
  };
  reading.restart();
  return read_once(path, name, trees, false, repeated_key);
}

MapFileText::MapFileText(const PartSink& put, LineEnd line_end, int version, std::string_view name)
    : put_(put), line_end_(line_end == LineEnd::crlf ? "\r\n" : "\n") {
  part_ = "{";
  part_ += line_end_;
  part_ += "  \"version\": " + std::to_string(version) + ",";
  part_ += line_end_;
  part_ += "  " + quote_json_string(name) + ": {";
  put_(part_);
}

void MapFileText::member(std::string_view key, std::string_view value_text) {
  part_.clear();
  if (!empty_) part_ += ',';
  part_ += line_end_;
  part_ += "    ";
  part_ += quote_json_string(key);
  part_ += ": ";
  put_(part_);
  put_(value_text);
  empty_ = false;
}

void MapFileText::finish() {
  part_.clear();
  if (empty_) {
    part_ += '}';
  } else {
    part_ += line_end_;
    part_ += "  }";
  }
  part_ += line_end_;
  part_ += '}';
  put_(part_);
}

void write_file_text(const PartSink& put, const Json& value, LineEnd line_end) {
  if (!value.is_object() || value.empty()) {
    put(to_file_text(value, line_end));
    return;
  }
  const std::string_view end = line_end == LineEnd::crlf ? "\r\n" : "\n";
  std::string part = "{";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) part += ',';
    first = false;
    part += end;
    part += "  ";
    part += quote_json_string(it.key());
    part += ": ";
    append_file_text(part, it.value(), line_end, 1);
    put(part);
    part.clear();
  }
  part += end;
  part += '}';
  put(part);
}

}  // namespace common
