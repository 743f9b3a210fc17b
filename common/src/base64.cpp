/*
 * Converts between bytes and base64 text. Both decoders first refuse non-ASCII input, then look
 * characters up in a table built at compile time and feed the six-bit values to a sink, which
 * carries leftover bits from one character to the next. The strict decoder throws on a foreign
 * character or misplaced padding; the lenient one skips foreign characters and stops once the
 * padding completes a group. Encoding needs no sink: it turns three bytes into four characters and
 * pads the last group.
 */
#include "common/base64.h"

#include <array>
#include <cstdint>

#include "common/errors.h"

namespace common {
namespace {

constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside the sextet range 0 to 63, so it cannot clash with a real value. '=' maps to it too,
// since padding is not part of ALPHABET.
constexpr std::uint8_t NOT_ALPHABET = 0xFF;

constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> values{};
  values.fill(NOT_ALPHABET);
  for (std::size_t i = 0; i < ALPHABET.size(); ++i) {
    values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}
constexpr std::array<std::uint8_t, 256> VALUES = make_values();

// Collects sextets into bytes; `pending` counts the sextets of the open group.
class SextetSink {
 public:
  // The extra 3 covers an open last group that the division drops: 7 characters reserve 6 bytes
  // and decode to 5.
  explicit SextetSink(std::size_t expected) { out_.reserve(expected / 4 * 3 + 3); }

  void add(std::uint8_t sextet) {
    switch (pending_) {
      case 0:
        break;
      case 1:
        // For "TWE=", T is 19 and W is 22: 19 << 2 | 22 >> 4 gives 77, 'M'. The low four bits of
        // W, 6, wait in left_ for the next character.
        out_ += static_cast<char>((left_ << 2) | (sextet >> 4));
        break;
      case 2:
        out_ += static_cast<char>((left_ << 4) | (sextet >> 2));
        break;
      case 3:
        out_ += static_cast<char>((left_ << 6) | sextet);
        break;
    }
    // Keeps just the bits not yet written: four after the second sextet, two after the third and
    // none after the fourth.
    left_ = pending_ == 0 ? sextet : sextet & (0x3F >> (2 * pending_));
    pending_ = (pending_ + 1) % 4;
    ++data_characters_;
  }

  // Four sextets while no group is open: three bytes at once.
  void add_group(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    // The casts keep the low eight bits, dropping those bits of b and c that went into the byte
    // before. left_ and pending_ stay as they are, which is right only between groups.
    const char bytes[] = {static_cast<char>(a << 2 | b >> 4), static_cast<char>(b << 4 | c >> 2),
                          static_cast<char>(c << 6 | d)};
    out_.append(bytes, sizeof bytes);
    data_characters_ += 4;
  }

  int pending() const { return pending_; }

  // The open group must be complete, or closed by its padding (checked by
  // the callers); a single character can never encode a byte.
  std::string finish(bool padded) {
    if (pending_ == 1) {
      throw ValidationError("Invalid base64-encoded string: number of data characters (" +
                            std::to_string(data_characters_) +
                            ") cannot be 1 more than a multiple of 4");
    }
    if (pending_ != 0 && !padded) throw ValidationError("Incorrect padding");
    // Moves the bytes out, so the sink is spent after this call.
    return std::move(out_);
  }

 private:
  std::string out_;
  std::uint8_t left_ = 0;
  int pending_ = 0;
  std::size_t data_characters_ = 0;
};

// Runs before decoding so that the lenient decoder, which skips foreign characters, still refuses
// non-ASCII bytes.
void require_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      throw ValidationError("string argument should contain only ASCII characters");
    }
  }
}

}  // namespace

std::string base64_decode_strict(std::string_view text) {
  require_ascii(text);
  SextetSink sink(text.size());
  std::size_t i = 0;
  // Whole groups of alphabet characters first, the rest one by one.
  for (; i + 4 <= text.size(); i += 4) {
    const auto value = [&](std::size_t k) {
      return VALUES[static_cast<unsigned char>(text[i + k])];
    };
    const std::uint8_t a = value(0), b = value(1), c = value(2), d = value(3);
    // Leaves i at the start of this group, so the loop below reads it again and finds the '=' or
    // reports the foreign character.
    if (a == NOT_ALPHABET || b == NOT_ALPHABET || c == NOT_ALPHABET || d == NOT_ALPHABET) break;
    sink.add_group(a, b, c, d);
  }
  for (; i < text.size() && text[i] != '='; ++i) {
    const std::uint8_t value = VALUES[static_cast<unsigned char>(text[i])];
    if (value == NOT_ALPHABET) throw ValidationError("Only base64 data is allowed");
    sink.add(value);
  }
  const std::size_t pads = text.size() - i;
  if (pads > 0) {
    if (i == 0) throw ValidationError("Leading padding not allowed");
    if (text.substr(i).find_first_not_of('=') != std::string_view::npos) {
      throw ValidationError("Discontinuous padding not allowed");
    }
    // The pads must complete the open group exactly.
    const std::size_t needed =
        sink.pending() >= 2 ? 4 - static_cast<std::size_t>(sink.pending()) : 0;
    // Two open characters need two pads and three need one, so "QQ=" fails here.
    if (sink.pending() >= 2 && pads < needed) throw ValidationError("Incorrect padding");
    // With no group open, or just one character in it, needed is 0 and a single pad is already too
    // many, as in "QUJD=".
    if (pads > needed) throw ValidationError("Excess padding not allowed");
  }
  return sink.finish(pads > 0);
}

std::string base64_decode_lenient(std::string_view text) {
  require_ascii(text);
  SextetSink sink(text.size());
  int pads = 0;
  for (char c : text) {
    if (c == '=') {
      // Pads count only once two characters of a group are in; enough of
      // them end the data, and whatever follows is ignored.
      if (sink.pending() >= 2 && sink.pending() + ++pads >= 4) return sink.finish(true);
      continue;
    }
    const std::uint8_t value = VALUES[static_cast<unsigned char>(c)];
    if (value == NOT_ALPHABET) continue;
    // A data character cancels the pads before it, so a lone '=' inside the data cannot help to
    // close a later group. Skipped foreign characters do not reset the count.
    pads = 0;
    sink.add(value);
  }
  return sink.finish(false);
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t k) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[k]);
  };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 0x3F];
    out += ALPHABET[(group >> 6) & 0x3F];
    out += ALPHABET[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: the single byte 0x4D becomes "TQ==".
    const std::uint32_t group = (byte(i) << 16) | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 0x3F];
    out += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

}  // namespace common
