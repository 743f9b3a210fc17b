/*
 * Draws the legend as one SVG group: a heading, six rows explaining the marks, then the teams with
 * their colours in three columns. A running height y moves down from just under the header as the
 * parts are appended. The samples use Marks with a unit of 1, because the legend is laid out in
 * picture pixels. legend_height() repeats the vertical steps of legend() as a sum, so a row or gap
 * changed in one must be changed in the other.
 */
#include "map/map_legend.h"

#include <utility>

#include "map/map_style.h"
#include "map/svg_text.h"

namespace collect_landings {
namespace {

constexpr double LEGEND_ROW_PX = 24;
constexpr double TEAM_ROW_PX = 18;
constexpr std::size_t TEAM_COLUMNS = 3;
// A longer id shows as 7 code points and an ellipsis.
constexpr std::size_t TEAM_ID_SHOWN = 8;               // code points
constexpr std::string_view SAMPLE_COLOUR = "#6b6b6b";  // the marks' own colour is the team's

std::string team_label(const std::string& team) {
  return team.empty() ? "팀 없음" : "팀 " + shortened(team, TEAM_ID_SHOWN);
}

enum class LegendMark { aircraft, jump, drop, high, low, grid };

// A mark of the legend in pixels, in the 30 pixels right of `x`, centred on
// the height `y`.
std::string legend_mark(LegendMark kind, double x, double y) {
  const Marks marks{1};  // in pixels
  switch (kind) {
    case LegendMark::aircraft:
      return SvgElement("line")
                 .set("x1", x)
                 .set("y1", y)
                 .set("x2", x + 20)
                 .set("y2", y)
                 .set("stroke", AIRCRAFT_COLOUR)
                 .set("stroke-width", marks.aircraft_width())
                 .empty() +
             SvgElement("polygon")
                 .set("points", marks.arrowhead(x + 30, y, 1, 0))
                 .set("fill", AIRCRAFT_COLOUR)
                 .empty();
    case LegendMark::jump:
      return SvgElement("path")
          .set("d", marks.cross(x + 15, y))
          .set("stroke", SAMPLE_COLOUR)
          .set("stroke-width", marks.jump_width())
          .set("stroke-linecap", "round")
          .empty();
    case LegendMark::drop:
      return SvgElement("polyline")
          .set("points", svg_number(x) + "," + svg_number(y + 5) + " " + svg_number(x + 12) + "," +
                             svg_number(y - 3) + " " + svg_number(x + 30) + "," + svg_number(y))
          .set("fill", "none")
          .set("stroke", SAMPLE_COLOUR)
          .set("stroke-width", marks.drop_width())
          .empty();
    case LegendMark::high:
    case LegendMark::low: {
      // landing() adds the radius and the paint, so just the centre is set here.
      SvgElement circle("circle");
      circle.set("cx", x + 15).set("cy", y);
      return marks.landing(circle, kind == LegendMark::high, SAMPLE_COLOUR).empty();
    }
    // Leaves the switch for the return below it, so that a value is returned whatever the kind.
    case LegendMark::grid:
      break;
  }
  return SvgElement("rect")
             .set("x", x + 6)
             .set("y", y - 9)
             .set("width", 18.0)
             .set("height", 18.0)
             .set("fill", LAND_COLOUR)
             .set("stroke", GRID_COLOUR)
             .empty() +
         SvgElement("line")
             .set("x1", x + 15)
             .set("y1", y - 9)
             .set("x2", x + 15)
             .set("y2", y + 9)
             .set("stroke", GRID_COLOUR)
             .empty();
}

}  // namespace

std::string legend(double left, std::int64_t grid_step_cm, const TeamPalette& palette,
                   const LandingCounts& counts) {
  std::string out = SvgElement("g").set("id", "legend").start();
  double y = HEADER_PX + 8;
  out += text_line(left, y, 14, TEXT_COLOUR, "범례", {}, "bold");
  y += 20;
  // legend_height() counts these rows as a literal 6.
  const std::pair<LegendMark, std::string> items[] = {
      {LegendMark::aircraft, "수송기 경로 (화살표: 비행 방향)"},
      {LegendMark::jump, "점프 지점 (수송기에서 뛰어내린 곳)"},
      {LegendMark::drop, "강하 경로 (점프에서 착지까지)"},
      {LegendMark::high, "착지 · 고신뢰 " + std::to_string(counts.high) + "명 (속도 전환 탐지)"},
      {LegendMark::low, "착지 · 저신뢰 " + std::to_string(counts.low) + "명 (시간 기반 추정)"},
      {LegendMark::grid, "격자 간격 " + kilometres(grid_step_cm) + " km"},
  };
  for (const auto& [kind, label] : items) {
    // The sample ends 30 pixels from the left edge, so a label at 40 clears it by 10; the 4 pixels
    // down bring the middle of the text level with the mark.
    out += legend_mark(kind, left, y) + text_line(left + 40, y + 4, 12, TEXT_COLOUR, label);
    y += LEGEND_ROW_PX;
  }
  y += 16;
  out += text_line(left, y, 13, TEXT_COLOUR,
                   "팀 색상 (" + std::to_string(palette.teams().size()) + "팀)", {}, "bold");
  y += 20;
  const double column_px = LEGEND_PX / TEAM_COLUMNS;
  for (std::size_t i = 0; i < palette.teams().size(); ++i) {
    const TeamPalette::Team& team = palette.teams()[i];
    // Teams fill the rows from left to right: columns are 340 / 3, about 113 pixels wide, so index
    // 4 lands in column 1 of row 1, 113 pixels right and 18 down.
    const double x = left + column_px * static_cast<double>(i % TEAM_COLUMNS);
    const double row_y = y + TEAM_ROW_PX * static_cast<double>(i / TEAM_COLUMNS);
    out += SvgElement("circle")
               .set("class", "team-colour")
               .set("cx", x + 6)
               .set("cy", row_y - 4)
               .set("r", 5.0)
               .set("fill", team.colour)
               .empty() +
           text_line(x + 16, row_y, 11, TEXT_COLOUR, team_label(team.id));
  }
  return out + "</g>\n";
}

double legend_height(std::size_t teams) {
  // Rounds up to whole rows: 7 teams give (7 + 2) / 3 = 3 rows and a height of 200 + 54 = 254
  // pixels. The baseline of the third row is then 8 + 200 + 36 = 244 pixels below the header,
  // which leaves 10 under it.
  const std::size_t team_rows = (teams + TEAM_COLUMNS - 1) / TEAM_COLUMNS;
  return 20 + 6 * LEGEND_ROW_PX + 16 + 20 + static_cast<double>(team_rows) * TEAM_ROW_PX;
}

}  // namespace collect_landings
