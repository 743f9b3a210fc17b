#pragma once
// Number texts of the tool's messages and summary.
#include <string>

namespace collect_landings {

// A whole-valued double in plain decimal, however large (1e20 gives
// 100000000000000000000).
std::string whole_number_text(double whole);

// The general format: 6 significant digits, trailing zeros and point
// dropped, exponent form with a sign and two or more digits when the decimal
// exponent is below -4 or at least 6 (100, 41.6667, 1.23457e+06).
std::string general_number_text(double value);

// Fixed notation with `decimals` digits after the point, rounded on the exact
// value of the double, ties to even (0.0625 with 3 decimals gives 0.062).
std::string fixed_number_text(double value, int decimals);

}  // namespace collect_landings
