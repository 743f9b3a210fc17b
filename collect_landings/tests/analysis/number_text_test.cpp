/*
 * Checks three ways of writing a double as text: six significant digits, a fixed count of
 * decimals, and a whole number without exponent.
 */
#include "analysis/number_text.h"

#include <gtest/gtest.h>

namespace collect_landings {
namespace {

// Rounding comes before the choice of form: 999999.5 becomes 1e+06.
TEST(NumberText, GeneralFormatOfTheScale) {
  const std::pair<double, const char*> cases[] = {
      {100.0, "100"},       {2.5, "2.5"},        {41.666666, "41.6667"}, {1234567.0, "1.23457e+06"},
      {999999.4, "999999"}, {999999.5, "1e+06"}, {0.0001, "0.0001"},     {0.00001234, "1.234e-05"},
      {1e100, "1e+100"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(general_number_text(value), text) << text;
}

// 0.0625 is exact in binary, a true tie, and goes to the even 0.062; 2.0005 is stored slightly
// above the half and goes up.
TEST(NumberText, FixedDecimalsRoundTheExactValueTiesToEven) {
  const std::pair<double, const char*> cases[] = {
      {0.0625, "0.062"}, {0.1875, "0.188"},   {2.0005, "2.001"},
      {17.0, "17.000"},  {-0.0005, "-0.001"}, {43.1254999, "43.125"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(fixed_number_text(value, 3), text) << text;
}

TEST(NumberText, WholeNumbersInPlainDecimal) {
  EXPECT_EQ(whole_number_text(-1.0), "-1");
  EXPECT_EQ(whole_number_text(1001.0), "1001");
  // Beyond the range of a 64-bit integer.
  EXPECT_EQ(whole_number_text(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace collect_landings
