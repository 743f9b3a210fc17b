#pragma once
// The legend of the match map: what each mark means, how many landings
// have each confidence, the grid's step and the colour of every team.
#include <cstddef>
#include <cstdint>
#include <string>

#include "map/team_palette.h"

namespace collect_landings {

struct LandingCounts {
  std::size_t high = 0;
  std::size_t low = 0;
};

// Its height in pixels, which grows with the number of teams.
double legend_height(std::size_t teams);

// The legend with its left edge at `left` pixels, below the title.
std::string legend(double left, std::int64_t grid_step_cm, const TeamPalette& palette,
                   const LandingCounts& counts);

}  // namespace collect_landings
