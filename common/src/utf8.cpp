/*
 * Validates, repairs, decodes and encodes UTF-8. One routine judges a single sequence; both the
 * validity scan and the repair build on it, and the piecewise check carries an unfinished sequence
 * from one call to the next in held_. The decoding and counting functions do no checks of their
 * own and expect text that is already valid.
 */
#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace common {
namespace {

// Length of the valid sequence at `pos`, or 0 when invalid; on failure
// `maximal` is the byte count of the maximal invalid subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& maximal) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(pos);
  maximal = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // Lead bytes C0 and C1 could only begin overlong forms and those above F4 would pass U+10FFFF,
  // so they fall through to the invalid case with the stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // The second byte has a narrower range after some lead bytes: below A0 after E0 is overlong,
    // and above 9F after ED is a surrogate.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    // Likewise, below 90 after F0 is overlong, and above 8F after F4 lies beyond U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (pos + k >= s.size()) {
      // The text ends inside the sequence; k is the number of bytes present, 2 for a final E2 82.
      maximal = k;
      return 0;
    }
    const unsigned char b = byte(pos + k);
    const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
    if (b < low || b > high) {
      // The offending byte is not counted, so it is read anew: in E2 41 the subpart is E2 alone
      // and "A" survives.
      maximal = k;
      return 0;
    }
  }
  return need + 1;
}

// The longest prefix of whole valid sequences; `cut` tells whether the rest
// is a valid beginning that the end of the text cuts short.
std::size_t valid_prefix(std::string_view text, bool& cut) {
  std::size_t i = 0, maximal = 0;
  cut = false;
  while (i < text.size()) {
    // Runs of ASCII eight bytes at a time.
    std::uint64_t word = 0;
    while (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      // A set top bit in one of the eight bytes means non-ASCII; the code below then takes one
      // sequence before the fast loop tries again.
      if (word & 0x8080808080808080u) break;
      i += sizeof word;
    }
    if (i == text.size()) break;
    const auto n = sequence_length(text, i, maximal);
    if (n == 0) {
      cut = i + maximal >= text.size();
      return i;
    }
    i += n;
  }
  return i;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  bool cut = false;
  return valid_prefix(text, cut) == text.size();
}

bool Utf8Pieces::add(std::string_view piece) {
  bool cut = false;
  if (!held_.empty()) {
    // A held sequence needs at most three more bytes.
    const std::string joined = held_ + std::string(piece.substr(0, 3));
    const std::size_t valid = valid_prefix(joined, cut);
    // The held sequence is still not complete.
    if (valid < held_.size()) {
      if (!cut) return false;
      // An unfinished sequence has at most three bytes, so joined contains the whole piece and
      // nothing is lost.
      held_ = joined;
      return true;
    }
    // Drops the bytes already checked with the held ones: with E2 82 held and a piece AC 41, valid
    // is 4 and two bytes go.
    piece.remove_prefix(valid - held_.size());
    held_.clear();
  }
  const std::size_t valid = valid_prefix(piece, cut);
  if (valid < piece.size() && !cut) return false;
  // What is left waits for the next call, so a true result is not final while held_ has bytes.
  held_.assign(piece.substr(valid));
  return true;
}

// The lead byte alone sets the length, and the following bytes are read without a bounds check:
// pos must be at the start of a valid sequence. E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
char32_t decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[pos]);
  const auto cont = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[pos + k]) & 0x3F);
  };
  if (c < 0x80) {
    length = 1;
    return c;
  }
  if (c < 0xE0) {
    length = 2;
    return (static_cast<char32_t>(c & 0x1F) << 6) | cont(1);
  }
  if (c < 0xF0) {
    length = 3;
    return (static_cast<char32_t>(c & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  }
  length = 4;
  return (static_cast<char32_t>(c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

std::vector<char32_t> to_code_points(std::string_view utf8) {
  std::vector<char32_t> out;
  std::size_t i = 0, length = 0;
  while (i < utf8.size()) {
    out.push_back(decode_utf8_at(utf8, i, length));
    i += length;
  }
  return out;
}

// The value is not checked; surrogates and values above U+10FFFF are for the caller to keep out.
// 0x20AC splits into 2, 2 and 0x2C, written as E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string to_utf8(const std::vector<char32_t>& code_points) {
  std::string out;
  for (char32_t cp : code_points) append_utf8(out, cp);
  return out;
}

std::size_t count_code_points(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    // Continuation bytes are passed over, so each code point counts once, at its first byte.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string truncate_code_points(std::string_view utf8, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      // The cut falls before the first byte of the code point beyond the limit, never inside one.
      // With limit 2, the bytes 61 C3 A9 62 are cut at index 3.
      if (count == limit) return std::string(utf8.substr(0, i));
      ++count;
    }
  }
  return std::string(utf8);
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0, maximal = 0;
  while (i < bytes.size()) {
    const auto n = sequence_length(bytes, i, maximal);
    if (n == 0) {
      // One U+FFFD replaces each maximal invalid subpart, not each byte: E2 82 41 becomes one
      // replacement and "A". As maximal is at least 1, the loop always advances.
      out += "\xEF\xBF\xBD";
      i += maximal;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view skip_bom(std::string_view text) {
  // Only one mark is removed, and text shorter than the mark simply fails the comparison.
  if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM) text.remove_prefix(UTF8_BOM.size());
  return text;
}

}  // namespace common
