/*
 * Lays JSON events out as indented text in one buffer. Each event first asks for room for its
 * longest possible text, writes through a raw pointer without further checks, then records where
 * it stopped; a size counted too low would overrun the buffer. Full buffers go to the sink along
 * the way, and finish must follow the last event to hand on the remainder.
 */
#include "reading/decoded_text.h"

#include <cstring>
#include <string>

namespace collect_landings {
namespace {

constexpr std::size_t CHUNK = std::size_t{1} << 20;

// At most this many bytes for each byte of a string, quoted.
constexpr std::size_t MAX_ESCAPE = 6;

// A line end and the indent of the deepest text read.
char* line(char* out, std::size_t depth) {
  // Depth 2 copies 6 bytes, CR LF and four spaces. A depth beyond MAX_JSON_DEPTH would read past
  // the end; the limit in open prevents it.
  static const std::string LINE = "\r\n" + std::string(2 * common::MAX_JSON_DEPTH, ' ');
  const std::size_t size = 2 + depth * 2;
  std::memcpy(out, LINE.data(), size);
  return out + size;
}

// Quoted and escaped as common::quote_json_string does, non-ASCII kept as
// is: at most MAX_ESCAPE * text.size() + 2 bytes.
char* write_quoted(char* out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  *out++ = '"';
  for (const char byte : text) {
    // Where char is signed, non-ASCII bytes are negative and would be taken for control characters
    // without the cast.
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != '"' && c != '\\') {
      *out++ = byte;
      continue;
    }
    *out++ = '\\';
    switch (c) {
      case '"':
      case '\\':
        *out++ = byte;
        break;
      case '\b':
        *out++ = 'b';
        break;
      case '\f':
        *out++ = 'f';
        break;
      case '\n':
        *out++ = 'n';
        break;
      case '\r':
        *out++ = 'r';
        break;
      case '\t':
        *out++ = 't';
        break;
      default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = HEX[c >> 4];
        *out++ = HEX[c & 0xF];
    }
  }
  *out++ = '"';
  return out;
}

std::size_t max_quoted(std::string_view text) { return MAX_ESCAPE * text.size() + 2; }

}  // namespace

DecodedTextWriter::DecodedTextWriter(const TextSink& write)
    : write_(write), buffer_(new char[CHUNK]), capacity_(CHUNK) {}

bool DecodedTextWriter::number(std::string_view literal, const common::NumberShape& shape) {
  char* out = begin_value(max_number_text(literal));
  end(write_number_literal(out, literal, shape));
  return true;
}

bool DecodedTextWriter::string(std::string_view text) {
  char* out = begin_value(max_quoted(text));
  end(write_quoted(out, text));
  return true;
}

bool DecodedTextWriter::key(std::string_view text) {
  char* out = room(1 + 2 + 2 * depth_ + max_quoted(text) + 2);
  if (!empty_[depth_]) *out++ = ',';
  empty_[depth_] = false;
  out = write_quoted(line(out, depth_), text);
  *out++ = ':';
  *out++ = ' ';
  end(out);
  after_key_ = true;
  return true;
}

void DecodedTextWriter::finish() {
  // The view points into the buffer, which later events overwrite, so the sink must use or copy it
  // before returning.
  write_(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

// Pending text is handed on before the buffer is replaced, so none is lost. The pointer returned
// holds until the next call, which may replace the buffer.
char* DecodedTextWriter::room(std::size_t size) {
  if (used_ + size > capacity_) {
    finish();
    if (size > capacity_) {
      buffer_.reset(new char[size]);
      capacity_ = size;
    }
  }
  return buffer_.get() + used_;
}

char* DecodedTextWriter::begin_value(std::size_t size) {
  char* out = room(1 + 2 + 2 * depth_ + size);
  if (after_key_ || depth_ == 0) {
    after_key_ = false;
    return out;
  }
  if (!empty_[depth_]) *out++ = ',';
  empty_[depth_] = false;
  return line(out, depth_);
}

bool DecodedTextWriter::scalar(std::string_view text) {
  char* out = begin_value(text.size());
  std::memcpy(out, text.data(), text.size());
  end(out + text.size());
  return true;
}

bool DecodedTextWriter::open(char bracket) {
  // empty_ has MAX_JSON_DEPTH + 1 entries, so this check also keeps the index below in range.
  if (depth_ == common::MAX_JSON_DEPTH) return false;
  char* out = begin_value(1);
  *out++ = bracket;
  end(out);
  empty_[++depth_] = true;
  return true;
}

bool DecodedTextWriter::close(char bracket) {
  char* out = room(2 + 2 * depth_ + 1);
  // Reads the flag at the inner depth, then places the bracket at the outer one: [1] ends on a new
  // line, while an empty array stays [].
  const bool empty = empty_[depth_--];
  if (!empty) out = line(out, depth_);
  *out++ = bracket;
  end(out);
  return true;
}

}  // namespace collect_landings
