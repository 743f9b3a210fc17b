/*
 * Gives each team id a place in a fixed order and derives its colour from that place alone. The
 * constructor sorts the ids and fills the list and the index together; lookups then go from id to
 * place to colour.
 */
#include "map/team_palette.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

namespace collect_landings {
namespace {

std::optional<std::int64_t> whole_number(const std::string& text) {
  std::int64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // The whole text must be one number within 64 bits: an empty text, 7a or +7 counts as text
  // instead.
  if (error != std::errc() || end != last || text.empty()) return std::nullopt;
  return value;
}

bool team_order(const std::string& a, const std::string& b) {
  const auto na = whole_number(a);
  const auto nb = whole_number(b);
  // Comparing by value puts 2 before 10, which text order would reverse.
  if (na && nb) return *na < *nb;
  if (na || nb) return na.has_value();
  return a < b;
}

// Saturated mid-light colours that stay readable on the light map; the
// lightness takes three steps so that close hues still differ.
std::string colour_of(std::size_t place) {
  constexpr double GOLDEN_ANGLE = 137.50776405003785;
  constexpr double LIGHTNESS[] = {0.42, 0.30, 0.55};
  // HSL to RGB. Place 1 has hue 137.5 and lightness 0.30, so chroma is 0.45, the sector 2 and the
  // second channel about 0.131; with the base of 0.075 added, the colour is #138635.
  const double hue = std::fmod(static_cast<double>(place) * GOLDEN_ANGLE, 360.0);
  const double saturation = 0.75;
  const double lightness = LIGHTNESS[place % 3];
  const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double sector = hue / 60.0;
  const double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector)) {
    case 0:
      std::tie(r, g, b) = std::tuple(chroma, second, 0.0);
      break;
    case 1:
      std::tie(r, g, b) = std::tuple(second, chroma, 0.0);
      break;
    case 2:
      std::tie(r, g, b) = std::tuple(0.0, chroma, second);
      break;
    case 3:
      std::tie(r, g, b) = std::tuple(0.0, second, chroma);
      break;
    case 4:
      std::tie(r, g, b) = std::tuple(second, 0.0, chroma);
      break;
    default:
      std::tie(r, g, b) = std::tuple(chroma, 0.0, second);
      break;
  }
  // Shifts the channels so that the middle between the largest and smallest equals the lightness.
  const double base = lightness - chroma / 2;
  std::string colour = "#";
  for (const double channel : {r, g, b}) {
    const int level = std::clamp(static_cast<int>(std::lround((channel + base) * 255)), 0, 255);
    constexpr char HEX[] = "0123456789abcdef";
    colour += HEX[level / 16];
    colour += HEX[level % 16];
  }
  return colour;
}

}  // namespace

TeamPalette::TeamPalette(const std::vector<std::string>& team_ids) {
  std::vector<std::string> ids(team_ids);
  std::sort(ids.begin(), ids.end(), team_order);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (std::string& id : ids) {
    // The key is copied before the next line moves the id away, and the size before the push is
    // both the index and the colour's place.
    index_[id] = teams_.size();
    teams_.push_back({std::move(id), colour_of(teams_.size())});
  }
}

// An id that the constructor was not given throws std::out_of_range.
const std::string& TeamPalette::colour(const std::string& team_id) const {
  return teams_.at(index_.at(team_id)).colour;
}

}  // namespace collect_landings
