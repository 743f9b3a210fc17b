#pragma once
// The decoded document's file text (common::to_file_text's, with CR LF line
// ends) written straight from the document's text as it is read, handed on
// piece by piece.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "common/json.h"
#include "reading/number_literal.h"

namespace collect_landings {

using TextSink = std::function<void(std::string_view)>;

// A handler of JsonPiecesReader's events.
class DecodedTextWriter {
 public:
  explicit DecodedTextWriter(const TextSink& write);

  bool null() { return scalar("null"); }
  bool boolean(bool value) { return scalar(value ? "true" : "false"); }
  bool number(std::string_view literal, const common::NumberShape& shape);
  bool string(std::string_view text);
  bool key(std::string_view text);
  bool start_object() { return open('{'); }
  bool end_object() { return close('}'); }
  bool start_array() { return open('['); }
  bool end_array() { return close(']'); }

  // Hands on the rest of the text.
  void finish();

 private:
  // Where `size` more bytes go, the text before handed on where the buffer
  // has no room for them.
  char* room(std::size_t size);
  // Room for a value of at most `size` bytes, after the comma, line end and
  // indent before it.
  char* begin_value(std::size_t size);
  void end(char* text_end) { used_ = static_cast<std::size_t>(text_end - buffer_.get()); }
  bool scalar(std::string_view text);
  bool open(char bracket);
  bool close(char bracket);

  const TextSink& write_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::size_t depth_ = 0;
  // Of each array or object open, by depth from 1: nothing in it yet.
  std::array<bool, common::MAX_JSON_DEPTH + 1> empty_{};
  bool after_key_ = false;
};

}  // namespace collect_landings
