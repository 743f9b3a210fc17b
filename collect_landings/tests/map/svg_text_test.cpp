/*
 * Compares three text helpers for SVG output with fixed strings: XML escaping, centimetres written
 * as metres, and shortened decimals.
 */
#include "map/svg_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace collect_landings {
namespace {

TEST(SvgText, OutsideTextIsEscapedForXml) {
  // The string with a NUL needs its explicit length of 7, or it would end at c. It is split into
  // pieces because a hex escape would otherwise take the following b or c as another digit.
  const std::pair<std::string, std::string> cases[] = {
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
      {"A & \"B\"", "A &amp; &quot;B&quot;"},
      {"선수\t1\n2\r", "선수\t1\n2\r"},
      {std::string("a\x01"
                   "b\x1f"
                   "c\0d",
                   7),
       "a\uFFFDb\uFFFDc\uFFFDd"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\uFFFD\uFFFD"},  // U+FFFE and U+FFFF
      {"bad \xFF\xC0 bytes", "bad \uFFFD\uFFFD bytes"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(xml_escaped(text), escaped) << text;
}

TEST(SvgText, CentimetresAreWrittenAsExactMetres) {
  // The lowest int64 has no positive counterpart, so negating it before formatting would overflow.
  const std::pair<std::int64_t, const char*> cases[] = {
      {364853, "3648.53"},
      {150, "1.5"},
      {100, "1"},
      {0, "0"},
      {5, "0.05"},
      {-1, "-0.01"},
      {-150, "-1.5"},
      {816000, "8160"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
      {std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
  };
  for (const auto& [centimetres, text] : cases) EXPECT_EQ(metres_text(centimetres), text) << text;
}

TEST(SvgText, DecorationNumbersAreShort) {
  EXPECT_EQ(svg_number(-0.0), "0");
  EXPECT_EQ(svg_number(12.5), "12.5");
  EXPECT_EQ(svg_number(1324.0), "1324");
  // Six significant digits are kept: 9.0666... becomes 9.06667.
  EXPECT_EQ(svg_number(8160.0 / 900.0), "9.06667");
  EXPECT_EQ(svg_number(0.1 / 900.0), "0.000111111");
}

}  // namespace
}  // namespace collect_landings
