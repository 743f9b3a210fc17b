/*
 * Turns JSON bytes of an unstated encoding into UTF-8. detect_wide looks for a byte-order mark,
 * then for telling zero bytes, and fills an Encoding that decode_wide follows unit by unit. Input
 * not recognised as wide passes through as UTF-8 with its mark skipped. Wide input that does not
 * decode ends in a ValidationError naming the codec and the byte positions.
 */
#include "runs/document_encoding.h"

#include "common/errors.h"
#include "common/utf8.h"

namespace replay_collector {
namespace {

// The values are bytes per code unit; decode_wide casts them to its step size.
enum class Width { utf16 = 2, utf32 = 4 };

struct Encoding {
  Width width;
  bool big_endian;
  // Bytes to skip before the first unit; 0 when the encoding was told from zero bytes, as there is
  // no mark then.
  std::size_t bom_length;
  const char* name;
};

// Unsigned, so that a byte from 0x80 up is not sign-extended when it is merged into a char32_t.
unsigned char at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// Python-style codec message, e.g. 'utf-16-le' codec can't decode bytes in
// position 4-5: illegal encoding.
[[noreturn]] void undecodable(const Encoding& encoding, std::size_t first, std::size_t last,
                              const char* reason) {
  throw common::ValidationError("'" + std::string(encoding.name) +
                                "' codec can't decode bytes in position " + std::to_string(first) +
                                "-" + std::to_string(last) + ": " + reason);
}

std::string decode_wide(std::string_view bytes, const Encoding& encoding) {
  const std::size_t unit = static_cast<std::size_t>(encoding.width);
  const auto read = [&](std::size_t pos) {
    char32_t value = 0;
    for (std::size_t k = 0; k < unit; ++k) {
      // Visits the most significant byte first in either order: little-endian 3D D8 is read from
      // its end and gives 0xD83D.
      const std::size_t index = encoding.big_endian ? pos + k : pos + unit - 1 - k;
      value = (value << 8) | at(bytes, index);
    }
    return value;
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = encoding.bom_length;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < unit) undecodable(encoding, pos, bytes.size() - 1, "truncated data");
    char32_t cp = read(pos);
    std::size_t used = unit;
    if (encoding.width == Width::utf16 && cp >= 0xD800 && cp <= 0xDFFF) {
      // A low surrogate cannot come first; past this check cp is a high one, 0xD800 to 0xDBFF.
      if (cp >= 0xDC00) undecodable(encoding, pos, pos + 1, "illegal encoding");
      if (bytes.size() - pos < 2 * unit)
        undecodable(encoding, pos, bytes.size() - 1, "unexpected end of data");
      const char32_t low = read(pos + unit);
      if (low < 0xDC00 || low > 0xDFFF)
        undecodable(encoding, pos, pos + 1, "illegal UTF-16 surrogate");
      // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      used = 2 * unit;
    } else if (encoding.width == Width::utf32 &&
               (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      undecodable(encoding, pos, pos + unit - 1, "code point not in range(0x110000)");
    }
    common::append_utf8(out, cp);
    pos += used;
  }
  return out;
}

// The byte-order marks of the wide encodings; UTF-32 first, since its
// little-endian mark begins with UTF-16's.
struct ByteOrderMark {
  std::string_view bytes;
  Encoding encoding;
};
using namespace std::string_view_literals;
constexpr ByteOrderMark WIDE_MARKS[] = {
    {"\xFF\xFE\0\0"sv, {Width::utf32, false, 4, "utf-32"}},
    {"\0\0\xFE\xFF"sv, {Width::utf32, true, 4, "utf-32"}},
    {"\xFF\xFE"sv, {Width::utf16, false, 2, "utf-16"}},
    {"\xFE\xFF"sv, {Width::utf16, true, 2, "utf-16"}},
};

// Which wide encoding the bytes are in, if any.
bool detect_wide(std::string_view b, Encoding& encoding) {
  for (const ByteOrderMark& mark : WIDE_MARKS) {
    if (b.starts_with(mark.bytes)) {
      encoding = mark.encoding;
      return true;
    }
  }
  if (b.starts_with(common::UTF8_BOM)) return false;
  if (b.size() >= 4) {
    if (at(b, 0) == 0) {
      // JSON text opens with an ASCII character, so the zeros show the width: 00 7B is UTF-16, 00
      // 00 00 7B is UTF-32.
      encoding = at(b, 1) ? Encoding{Width::utf16, true, 0, "utf-16-be"}
                          : Encoding{Width::utf32, true, 0, "utf-32-be"};
      return true;
    }
    if (at(b, 1) == 0) {
      // 7B 00 22 00 has a non-zero third byte and is UTF-16; 7B 00 00 00 is UTF-32.
      encoding = at(b, 2) || at(b, 3) ? Encoding{Width::utf16, false, 0, "utf-16-le"}
                                      : Encoding{Width::utf32, false, 0, "utf-32-le"};
      return true;
    }
  } else if (b.size() == 2) {
    // Two bytes hold one UTF-16 unit, such as the digit 31 00, but no UTF-32 unit.
    if (at(b, 0) == 0) {
      encoding = {Width::utf16, true, 0, "utf-16-be"};
      return true;
    }
    if (at(b, 1) == 0) {
      encoding = {Width::utf16, false, 0, "utf-16-le"};
      return true;
    }
  }
  return false;
}

}  // namespace

// `storage` is written only on conversion; whichever buffer the view points into must outlive it.
std::string_view json_text_as_utf8(std::string_view bytes, std::string& storage) {
  Encoding encoding{};
  if (!detect_wide(bytes, encoding)) return common::skip_bom(bytes);
  storage = decode_wide(bytes, encoding);
  return storage;
}

}  // namespace replay_collector
