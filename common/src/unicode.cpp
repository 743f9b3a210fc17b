/*
 * Classifies code points and maps the case of UTF-8 text by binary search in sorted tables. Text
 * is first made valid, then decoded one code point at a time; folding and lowercasing share one
 * loop and differ only in the tables they pass. Trimming uses the same validation and the space
 * table, working inwards from both ends.
 */
#include "common/unicode.h"

#include <algorithm>
#include <span>

#include "common/utf8.h"
#include "unicode_tables.h"

namespace common {
namespace {

namespace tables = unicode_tables;

// The search finds the first range that starts after cp, so only the range before it can contain
// cp. This needs ranges sorted by first and not overlapping.
bool in_ranges(std::span<const tables::CodeRange> ranges, char32_t cp) {
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), cp,
                       [](char32_t c, const tables::CodeRange& r) { return c < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

// Appends the mapping of `cp`, or `cp` itself when it has none.
void append_mapped(std::string& out, char32_t cp, std::span<const tables::CaseRun> runs,
                   std::span<const tables::CaseExpansion> expansions) {
  const auto exp =
      std::lower_bound(expansions.begin(), expansions.end(), cp,
                       [](const tables::CaseExpansion& e, char32_t c) { return e.from < c; });
  // Expansions come before runs, so a character listed in both gets its full sequence.
  if (exp != expansions.end() && exp->from == cp) {
    for (std::size_t i = 0; i < exp->length; ++i) append_utf8(out, exp->to[i]);
    return;
  }
  const auto run =
      std::upper_bound(runs.begin(), runs.end(), cp,
                       [](char32_t c, const tables::CaseRun& r) { return c < r.start; });
  if (run != runs.begin()) {
    const auto& r = *std::prev(run);
    // The stride leaves out the characters between: in a run from 0x100 with stride 2, 0x102 is
    // mapped and 0x101 stays as it is.
    if (cp <= r.end && (cp - r.start) % r.stride == 0) {
      // The sum is signed because delta may be negative.
      append_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(cp) + r.delta));
      return;
    }
  }
  append_utf8(out, cp);
}

// Invalid sequences read as U+FFFD, so that no decoding runs off the end.
std::string_view checked(std::string_view text, std::string& storage) {
  if (is_valid_utf8(text)) return text;
  // The returned view then points into storage, which must outlive it; valid text is not copied.
  storage = sanitize_utf8(text);
  return storage;
}

std::string map_text(std::string_view text, std::span<const tables::CaseRun> runs,
                     std::span<const tables::CaseExpansion> expansions) {
  std::string storage;
  const std::string_view utf8 = checked(text, storage);
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0, length = 0;
  while (i < utf8.size()) {
    const char32_t cp = decode_utf8_at(utf8, i, length);
    if (cp < 0x80) {
      // ASCII skips both table searches: "A" (0x41) plus 0x20 gives "a" (0x61).
      out += cp >= 'A' && cp <= 'Z' ? static_cast<char>(cp + ('a' - 'A')) : static_cast<char>(cp);
    } else {
      append_mapped(out, cp, runs, expansions);
    }
    i += length;
  }
  return out;
}

}  // namespace

bool is_unicode_space(char32_t code_point) {
  return in_ranges({tables::SPACE, tables::SPACE_SIZE}, code_point);
}

bool is_unicode_printable(char32_t code_point) {
  return in_ranges({tables::PRINTABLE, tables::PRINTABLE_SIZE}, code_point);
}

std::string strip_unicode_space(std::string_view text) {
  std::string storage;
  const std::string_view utf8 = checked(text, storage);
  std::size_t begin = 0, end = utf8.size(), length = 0;
  while (begin < end && is_unicode_space(decode_utf8_at(utf8, begin, length))) begin += length;
  // Step back to the start of the last code point, then test it.
  while (end > begin) {
    // Bytes of the form 10xxxxxx continue a code point. For "a" followed by E3 80 80, end is 4 and
    // start moves from 3 back to 1.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    if (!is_unicode_space(decode_utf8_at(utf8, start, length))) break;
    end = start;
  }
  // Text of spaces alone has begin equal to end after the first loop, which gives an empty string.
  return std::string(utf8.substr(begin, end - begin));
}

std::string unicode_casefold(std::string_view utf8) {
  return map_text(utf8, {tables::FOLD_RUNS, tables::FOLD_RUNS_SIZE},
                  {tables::FOLD_EXPANSIONS, tables::FOLD_EXPANSIONS_SIZE});
}

std::string unicode_lower(std::string_view utf8) {
  return map_text(utf8, {tables::LOWER_RUNS, tables::LOWER_RUNS_SIZE},
                  {tables::LOWER_EXPANSIONS, tables::LOWER_EXPANSIONS_SIZE});
}

}  // namespace common
