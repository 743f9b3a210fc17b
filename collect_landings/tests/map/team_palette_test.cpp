/*
 * Builds palettes from id lists and checks the order of the teams, that repeats collapse, and that
 * colours are lower-case hex and distinct.
 */
#include "map/team_palette.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace collect_landings {
namespace {

TEST(TeamPalette, WholeNumberIdsByValueThenOtherIdsByText) {
  // Comparing as text would put 10 before 2; the empty id is no number, so it leads the text
  // group.
  const TeamPalette palette({"10", "b", "2", "", "-3", "10", "a", "2"});
  std::vector<std::string> order;
  for (const auto& team : palette.teams()) order.push_back(team.id);
  EXPECT_EQ(order, (std::vector<std::string>{"-3", "2", "10", "", "a", "b"}));
}

TEST(TeamPalette, EveryTeamHasItsOwnColour) {
  std::vector<std::string> ids;
  for (int i = 1; i <= 150; ++i) ids.push_back(std::to_string(i));
  const TeamPalette palette(ids);
  std::set<std::string> colours;
  for (const auto& team : palette.teams()) {
    EXPECT_TRUE(std::regex_match(team.colour, std::regex("#[0-9a-f]{6}"))) << team.colour;
    EXPECT_EQ(palette.colour(team.id), team.colour);
    colours.insert(team.colour);
  }
  EXPECT_EQ(colours.size(), 150u);
}

}  // namespace
}  // namespace collect_landings
