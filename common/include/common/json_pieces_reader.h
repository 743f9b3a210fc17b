#pragma once
// A strict JSON reader over text that arrives in pieces, made for the bulk of
// a replay and its response: a number is found where it stands and handed on
// as its text, a string without escapes is handed on in place; only a token
// split between two pieces, or a string with escapes, is put together in a
// buffer first.
//
// It accepts no text that common::parse_json refuses (no byte-order mark,
// no zero byte, no lone surrogate, nothing after the value but blanks); the
// caller checks that the text is UTF-8, the handler may limit the nesting.
//
// `TakePiece` hands on the text: called, it returns the next piece, empty at
// the end; a piece stays valid until the next call.
// `Handler` takes the events: start_object(), end_object(), start_array(),
// end_array(), key(text), string(text), number(literal, shape), boolean(value),
// null(); each answers false to stop the reading. A text handed on stays
// valid only until the handler returns.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/number_shape.h"
#include "common/utf8.h"

namespace common {

template <class TakePiece, class Handler>
class JsonPiecesReader {
 public:
  JsonPiecesReader(TakePiece take_piece, Handler& handler)
      : take_piece_(std::move(take_piece)), handler_(handler) {}

  // Just past the last token read, for a handler that needs to know where
  // it is (only meaningful where the pieces lie one after the other in
  // memory).
  const char* position() const { return next_; }

  // Reads one value and the blanks after it, to the end of the text. False
  // where the text is not JSON or the handler stopped the reading.
  bool read() {
    std::vector<bool> open;  // the arrays (true) and objects around the next value
    int c = next_non_blank();
    for (;;) {
      if (!value(c, open)) return false;
      // After a value: a comma before the next one, or the ends of what it
      // closes.
      for (;;) {
        c = next_non_blank();
        if (open.empty()) return c == END;
        if (c == ',') {
          ++next_;
          c = next_non_blank();
          if (!open.back()) {
            if (!member_key(c)) return false;
            c = next_non_blank();
          }
          break;
        }
        const bool array = open.back();
        if (c != (array ? ']' : '}')) return false;
        ++next_;
        open.pop_back();
        if (!(array ? handler_.end_array() : handler_.end_object())) return false;
      }
    }
  }

 private:
  static constexpr int END = -1;

  // Reads the value that starts with `c`; an array or object it opens is
  // added to `open`, unless it is empty.
  bool value(int& c, std::vector<bool>& open) {
    for (;;) {
      switch (c) {
        case '[':
        case '{': {
          const bool array = c == '[';
          ++next_;
          if (!(array ? handler_.start_array() : handler_.start_object())) return false;
          c = next_non_blank();
          if (c == (array ? ']' : '}')) {
            ++next_;
            return array ? handler_.end_array() : handler_.end_object();
          }
          open.push_back(array);
          if (array) continue;
          if (!member_key(c)) return false;
          c = next_non_blank();
          continue;
        }
        case '"':
          return string_token() && handler_.string(token_);
        case 't':
          return word("true") && handler_.boolean(true);
        case 'f':
          return word("false") && handler_.boolean(false);
        case 'n':
          return word("null") && handler_.null();
        default:
          return number_token() && handler_.number(token_, number_);
      }
    }
  }

  // A key at `c` and the colon after it.
  bool member_key(int c) {
    if (c != '"' || !string_token() || !handler_.key(token_)) return false;
    if (next_non_blank() != ':') return false;
    ++next_;
    return true;
  }

  // The first character not yet read, END at the end of the text.
  int peek() {
    if (next_ == end_ && !next_piece()) return END;
    return static_cast<unsigned char>(*next_);
  }

  bool next_piece() {
    const std::string_view piece = take_piece_();
    next_ = piece.data();
    end_ = next_ + piece.size();
    return !piece.empty();
  }

  int next_non_blank() {
    for (;;) {
      while (next_ != end_) {
        const char c = *next_;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return static_cast<unsigned char>(c);
        ++next_;
      }
      if (!next_piece()) return END;
    }
  }

  bool word(std::string_view expected) {
    for (const char c : expected) {
      if (peek() != static_cast<unsigned char>(c)) return false;
      ++next_;
    }
    return true;
  }

  static bool in_number(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  }

  // A number read where it stands, unless it may go on in the next piece:
  // then the characters that can make one are put together first.
  bool number_token() {
    const char* start = next_;
    const char* literal_end = number_.read(start, end_);
    if (literal_end && literal_end != end_) {
      next_ = literal_end;
      token_ = std::string_view(start, static_cast<std::size_t>(next_ - start));
      return true;
    }
    while (next_ != end_ && in_number(*next_)) ++next_;
    if (next_ != end_) return false;
    buffer_.assign(start, end_);
    while (next_piece()) {
      start = next_;
      while (next_ != end_ && in_number(*next_)) ++next_;
      buffer_.append(start, next_);
      if (next_ != end_) break;
    }
    token_ = buffer_;
    return number_.read(token_.data(), token_.data() + token_.size()) ==
           token_.data() + token_.size();
  }

  // A string's value, its opening quote at next_.
  bool string_token() {
    ++next_;
    bool buffered = false;
    for (;;) {
      const char* start = next_;
      while (next_ != end_ && plain(*next_)) ++next_;
      if (next_ == end_) {
        keep(buffered, start);
        if (!next_piece()) return false;
        continue;
      }
      const char c = *next_;
      if (c == '"') {
        if (buffered) {
          buffer_.append(start, next_);
          token_ = buffer_;
        } else {
          token_ = std::string_view(start, static_cast<std::size_t>(next_ - start));
        }
        ++next_;
        return true;
      }
      if (c != '\\') return false;  // a control character
      keep(buffered, start);
      ++next_;
      if (!escape()) return false;
    }
  }

  static bool plain(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
  }

  // Keeps what was read of a string, from `start`, before the piece ends or
  // an escape is decoded.
  void keep(bool& buffered, const char* start) {
    if (!buffered) buffer_.clear();
    buffered = true;
    buffer_.append(start, next_);
  }

  // The rest of an escape, its backslash read, decoded onto buffer_.
  bool escape() {
    const int c = peek();
    if (c == END) return false;
    ++next_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        buffer_ += static_cast<char>(c);
        return true;
      case 'b':
        buffer_ += '\b';
        return true;
      case 'f':
        buffer_ += '\f';
        return true;
      case 'n':
        buffer_ += '\n';
        return true;
      case 'r':
        buffer_ += '\r';
        return true;
      case 't':
        buffer_ += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t unit = 0;
    if (!hex_unit(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate first
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate needs its low one at once.
      std::uint32_t low = 0;
      if (!word("\\u") || !hex_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(buffer_, unit);
    return true;
  }

  bool hex_unit(std::uint32_t& unit) {
    for (int i = 0; i < 4; ++i) {
      const int c = peek();
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      ++next_;
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  TakePiece take_piece_;
  Handler& handler_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::string_view token_;  // the last string or number read
  NumberShape number_;      // the last number's
  std::string buffer_;      // a token put together
};

}  // namespace common
