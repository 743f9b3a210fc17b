#include "common/json_map_file.h"

#include <charconv>
#include <cstdlib>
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

// The value parse_json gives a number literal: a whole number in 64 bits as
// such, a larger one as its exact text, any other as a double.
Json number_value(std::string_view literal, const NumberShape& shape) {
  const char* begin = literal.data();
  const char* end = begin + literal.size();
  if (shape.integer()) {
    if (shape.negative) {
      std::int64_t value = 0;
      if (std::from_chars(begin, end, value).ec == std::errc()) return value;
    } else {
      std::uint64_t value = 0;
      if (std::from_chars(begin, end, value).ec == std::errc()) return value;
    }
    return make_big_integer(literal);
  }
  // strtod, as the tree parser reads it (out of range: ±inf or 0).
  const std::string text(literal);
  return std::strtod(text.c_str(), nullptr);
}

// Events of the pieces reader: follows the top level down to the map and
// builds each of its values, handing it on once it is closed.
class MapEvents {
 public:
  MapEvents(std::string_view name, const MapReading& reading) : name_(name), reading_(reading) {}

  bool start_object() { return open(Json::object()); }
  bool start_array() { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string_view text) {
    if (!valid(text)) return false;
    if (depth_ == 1 && top_object_) {
      top_key_ = text;
    } else if (depth_ == 2 && in_map_) {
      map_key_ = text;
    } else if (!stack_.empty()) {
      value_key_ = text;
    }
    return true;
  }
  bool string(std::string_view text) { return valid(text) && scalar(std::string(text)); }
  bool number(std::string_view literal, const NumberShape& shape) {
    return scalar(number_value(literal, shape));
  }
  bool boolean(bool value) { return scalar(value); }
  bool null() { return scalar(nullptr); }

  MapMember result() const { return result_; }
  bool too_deep() const { return too_deep_; }
  bool bad_utf8() const { return bad_utf8_; }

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

  bool open(Json container) {
    if (++depth_ > MAX_JSON_DEPTH) {
      too_deep_ = true;
      return false;
    }
    const std::size_t outer = depth_ - 1;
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
    begin_value(container.is_object());
    ++depth_;
    if (depth_ == 2 && result_ == MapMember::found && top_key_ == name_ && top_object_) {
      in_map_ = true;
    }
    return true;
  }

  bool close() {
    --depth_;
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

  std::string_view name_;
  const MapReading& reading_;
  MapMember result_ = MapMember::top_not_an_object;
  std::size_t depth_ = 0;  // arrays and objects open
  bool top_object_ = false;
  bool in_map_ = false;
  std::string top_key_;
  std::string map_key_;
  std::string value_key_;
  Json value_;                // the map value being built
  std::vector<Json*> stack_;  // its open arrays and objects
  bool too_deep_ = false;
  bool bad_utf8_ = false;
};

}  // namespace

MapMember read_map_file(const fs::path& path, std::string_view name, const MapReading& reading) {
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
  MapEvents events(name, reading);
  JsonPiecesReader reader(take_piece, events);
  if (!reader.read()) {
    if (events.too_deep()) throw ValidationError(std::string(JSON_TOO_DEEP));
    throw ValidationError(std::string(events.bad_utf8() ? NOT_UTF8 : NOT_JSON));
  }
  return events.result();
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
