#pragma once
// The long JSON files of an archive folder, {"version": n, name: {key: value,
// ...}}, read and written member by member: reading hands on one value of the
// map at a time, so the whole document is never held as one tree; writing
// streams values already kept as text, so the whole file text is never built.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/atomic_file.h"
#include "common/json.h"
#include "common/json_write.h"

namespace common {

// Where the map was found in the file's top-level object.
enum class MapMember { found, missing, not_an_object, top_not_an_object };

struct MapReading {
  // Called before the map is handed on anew from its start: the top level
  // names the map twice (the last wins), or the file is read again.
  std::function<void()> restart;
  // Called with each key and value of the map, in file order...
  std::function<void(std::string key, Json value)> take;
  // ...or, where this is set instead, with each value's text as
  // append_file_text writes it at depth 2 with `line_end`, written as it is
  // read without a tree.
  std::function<void(std::string key, std::string_view text)> take_text;
  LineEnd line_end = LineEnd::crlf;
};

// Reads the JSON file at `path` in pieces, handing each member of the
// top-level member `name` on as it is read; its values are the values that
// parse_json gives them (numbers exact, keys in order, a key repeated inside
// a value keeping its first place with its last value). A key repeated in
// the map itself is handed on again, for the caller to keep at its first
// place. Fails with IoError when the
// file cannot be read (a folder included), ValidationError when it is not
// UTF-8 JSON, has a byte-order mark or nests deeper than MAX_JSON_DEPTH.
MapMember read_map_file(const std::filesystem::path& path, std::string_view name,
                        const MapReading& reading);

// Streams the file text to_file_text gives {"version": version, name: map}
// to `put`: member() takes each key with its value already in the indented
// form at depth 2 (append_file_text).
class MapFileText {
 public:
  MapFileText(const PartSink& put, LineEnd line_end, int version, std::string_view name);
  void member(std::string_view key, std::string_view value_text);
  void finish();

 private:
  const PartSink& put_;
  std::string_view line_end_;
  std::string part_;
  bool empty_ = true;
};

// Streams to_file_text(value, line_end) to `put`, the top level's members
// one at a time.
void write_file_text(const PartSink& put, const Json& value, LineEnd line_end);

}  // namespace common
