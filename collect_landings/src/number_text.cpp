#include "number_text.h"

#include <cstdio>

namespace collect_landings {

std::string whole_number_text(double whole) {
  // The largest double has 309 digits.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

std::string general_number_text(double value) {
  // printf's %g is exactly this format.
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace collect_landings
