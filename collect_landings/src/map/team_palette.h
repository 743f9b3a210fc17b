#pragma once
// One colour per team of a match, for the match map.
#include <map>
#include <string>
#include <vector>

namespace collect_landings {

class TeamPalette {
 public:
  struct Team {
    std::string id;      // the team id as text; "" for players without one
    std::string colour;  // #rrggbb
  };

  // Teams in a stable order: whole-number ids by value, then the others by
  // text. Hues step by the golden angle, so that teams next to each other in
  // that order never look alike.
  explicit TeamPalette(const std::vector<std::string>& team_ids);

  const std::vector<Team>& teams() const { return teams_; }
  // The colour of a team id given to the constructor.
  const std::string& colour(const std::string& team_id) const;

 private:
  std::vector<Team> teams_;
  std::map<std::string, std::size_t> index_;
};

}  // namespace collect_landings
