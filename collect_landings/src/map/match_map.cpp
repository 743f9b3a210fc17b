/*
 * Draws a match as one SVG picture: header, grid numbers, the map with the aircraft's line and
 * each player's drop, jump and landing, then border and legend. The replay's schema gives the
 * map's size, from which MapFrame derives the scale that the rest of the layout uses. Two
 * coordinate systems meet here: the map is an inner svg measured in metres, while the texts,
 * border and legend around it are placed in picture pixels. Output is appended in painting order,
 * so moving a part changes what covers what. The shorter overload of match_map_svg() computes the
 * rows itself and passes them to the longer one.
 */
#include "collect_landings/match_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "collect_landings/aircraft_path.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/movement_paths.h"
#include "collect_landings/replay_schema.h"
#include "map/map_legend.h"
#include "map/map_style.h"
#include "map/svg_text.h"
#include "map/team_palette.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

// A map far larger than any real one gets a coarser grid (10 km, 100 km...)
// instead of millions of lines.
constexpr std::int64_t MAX_GRID_LINES = 50;
// Code points shown of texts that must fit their place; the hover titles
// and the document's title keep them whole.
constexpr std::size_t MATCH_ID_SHOWN = 150;
constexpr std::size_t MAP_ID_SHOWN = 60;

std::int64_t whole(const Json& value) { return value.get<std::int64_t>(); }

// For lengths that are calculated with, such as arrowheads and crosses; point() and metres_text()
// keep positions that are written out as they are.
double metres(const Json& centimetres) { return static_cast<double>(whole(centimetres)) / 100.0; }

// "x,y" in metres, exactly the given centimetres.
std::string point(const Json& x_cm, const Json& y_cm) {
  return metres_text(whole(x_cm)) + "," + metres_text(whole(y_cm));
}

// Escapes its text and returns finished markup, so the result must not be escaped again. As the
// first child of a shape or group, browsers show it on hovering.
std::string title(const std::string& text) { return "<title>" + xml_escaped(text) + "</title>"; }

// Where the map lies in the picture, and the lengths inside it.
struct MapFrame {
  std::int64_t width_cm;
  std::int64_t height_cm;
  double metres_per_px;
  double width_px;
  double height_px;
  std::int64_t grid_step_cm;

  // The larger extent must be above zero, as the scale divides by it. A map of 816000 by 408000 cm
  // gives 8160 / 900, about 9.07 metres per pixel, and so 900 by 450 pixels. The scale has to be
  // set before the two sizes that use it.
  MapFrame(std::int64_t width, std::int64_t height) : width_cm(width), height_cm(height) {
    metres_per_px = static_cast<double>(std::max(width, height)) / 100.0 / MAP_PX;
    width_px = static_cast<double>(width) / 100.0 / metres_per_px;
    height_px = static_cast<double>(height) / 100.0 / metres_per_px;
    // 816000 cm holds 8 steps of a kilometre and keeps that step; 6000000 cm would hold 60, more
    // than 50, so the step becomes 10 km and 6 lines remain.
    grid_step_cm = KILOMETRE_CM;
    while (std::max(width, height) / grid_step_cm > MAX_GRID_LINES) grid_step_cm *= 10;
  }

  Marks marks() const { return {metres_per_px}; }

  // The grid's positions from one step up to `extent`, both included.
  std::vector<std::int64_t> grid_lines(std::int64_t extent) const {
    std::vector<std::int64_t> lines;
    // Whole steps are counted by integer division: an extent of 816000 with a step of 100000 gives
    // 100000 to 800000, and an extent shorter than one step gives no lines.
    for (std::int64_t k = 1; k <= extent / grid_step_cm; ++k) lines.push_back(k * grid_step_cm);
    return lines;
  }

  // The picture's x and y of a position on the map, for texts beside it.
  double picture_x(std::int64_t x_cm) const {
    // The same scale as the inner svg's, shifted by the map's corner in the picture; a label stays
    // level with its grid line only while both use the same corner.
    return MARGIN_PX + static_cast<double>(x_cm) / 100.0 / metres_per_px;
  }
  double picture_y(std::int64_t y_cm) const {
    return HEADER_PX + static_cast<double>(y_cm) / 100.0 / metres_per_px;
  }
};

// The kilometre lines inside the map; the map's edges are none of them.
std::string grid(const MapFrame& frame) {
  std::string out = SvgElement("g")
                        .set("id", "grid")
                        .set("stroke", GRID_COLOUR)
                        .set("stroke-width", frame.metres_per_px)
                        .start();
  const std::string width_m = metres_text(frame.width_cm);
  const std::string height_m = metres_text(frame.height_cm);
  // One centimetre less leaves out a line that would fall on the far edge: a width of 800000 gives
  // lines up to 700000, while grid_numbers() passes the full width and still labels 800000.
  for (const std::int64_t x : frame.grid_lines(frame.width_cm - 1)) {
    const std::string at = metres_text(x);
    out +=
        SvgElement("line").set("x1", at).set("y1", "0").set("x2", at).set("y2", height_m).empty();
  }
  for (const std::int64_t y : frame.grid_lines(frame.height_cm - 1)) {
    const std::string at = metres_text(y);
    out += SvgElement("line").set("x1", "0").set("y1", at).set("x2", width_m).set("y2", at).empty();
  }
  return out + "</g>\n";
}

// The grid's kilometres above and left of the map.
std::string grid_numbers(const MapFrame& frame) {
  // The zero is written once, above the left edge; the numbers down the side start at the first
  // step.
  std::string out =
      text_line(frame.picture_x(0), HEADER_PX - 6, 10, QUIET_TEXT_COLOUR, "0", "middle");
  for (const std::int64_t x : frame.grid_lines(frame.width_cm)) {
    out += text_line(frame.picture_x(x), HEADER_PX - 6, 10, QUIET_TEXT_COLOUR, kilometres(x),
                     "middle");
  }
  for (const std::int64_t y : frame.grid_lines(frame.height_cm)) {
    out += text_line(MARGIN_PX - 4, frame.picture_y(y) + 3.5, 10, QUIET_TEXT_COLOUR, kilometres(y),
                     "end");
  }
  return out;
}

std::string aircraft_title(const Json& first, const Json& last) {
  const auto end_text = [](const char* label, const Json& row) {
    return std::string(label) + " " + value_text(row.at("time_s_estimate")) + "초 · x " +
           value_text(row.at("x")) + " · y " + value_text(row.at("y")) + " cm";
  };
  return "수송기 경로 (직선 추정)\n" + end_text("시작", first) + "\n" + end_text("끝", last);
}

// The line through every aircraft row, from the first to the last, a dot at
// its start and arrowheads at a quarter, half, three quarters and the end.
std::string aircraft(const MapFrame& frame, const std::vector<Json>& rows) {
  // One row gives no line and no direction, so the whole group is left out.
  if (rows.size() < 2) return "";
  const Marks marks = frame.marks();
  const Json& first = rows.front();
  const Json& last = rows.back();
  std::string points;
  for (const Json& row : rows) {
    if (!points.empty()) points += ' ';
    points += point(row.at("x"), row.at("y"));
  }
  // The group's fill is inherited by the start dot and the arrowheads; the polyline overrides it
  // with none, or the area its points enclose would be painted.
  std::string out = SvgElement("g").set("id", "aircraft").set("fill", AIRCRAFT_COLOUR).start() +
                    title(aircraft_title(first, last)) + "\n";
  out += SvgElement("polyline")
             .set("id", "aircraft-path")
             .set("fill", "none")
             .set("stroke", AIRCRAFT_COLOUR)
             .set("stroke-opacity", "0.8")
             .set("stroke-width", marks.aircraft_width())
             .set("stroke-linecap", "round")
             .set("points", points)
             .empty();
  out += SvgElement("circle")
             .set("id", "aircraft-start")
             .set("cx", metres_text(whole(first.at("x"))))
             .set("cy", metres_text(whole(first.at("y"))))
             .set("r", 1.5 * marks.aircraft_width())
             .empty();
  // One direction, from the first row to the last, serves all four arrowheads, which suits a path
  // that is a straight line.
  const double dx = metres(last.at("x")) - metres(first.at("x"));
  const double dy = metres(last.at("y")) - metres(first.at("y"));
  const double length = std::hypot(dx, dy);
  // With equal ends there is no direction, and dividing by the length would put NaN into the
  // points.
  if (length > 0) {
    for (std::size_t quarter = 1; quarter <= 4; ++quarter) {
      // Picks by row count, not by distance: 9 rows give the indexes 2, 4, 6 and 8. The fourth is
      // the last row whatever the count, so the line ends in an arrowhead.
      const Json& row = rows[(rows.size() - 1) * quarter / 4];
      out += SvgElement("polygon")
                 .set("class", "aircraft-arrow")
                 .set("points", marks.arrowhead(metres(row.at("x")), metres(row.at("y")),
                                                dx / length, dy / length))
                 .empty();
    }
  }
  return out + "</g>\n";
}

// Returns plain text with line breaks, which title() escapes later. Without an entry the jump's
// line is left out; an empty name or team gets a fixed wording, and an empty clan tag is dropped
// along with its brackets.
std::string player_title(const Json& row, const Json* entry) {
  const std::string name = value_text(row.at("player_name"));
  const std::string clan = value_text(row.at("clan_tag"));
  const std::string team = value_text(row.at("team_id"));
  std::string text = name.empty() ? "(이름 없음)" : name;
  if (!clan.empty()) text += " [" + clan + "]";
  text += "\n" + (team.empty() ? std::string("팀 없음") : "팀 " + team) + " · 플레이어 번호 " +
          value_text(row.at("player_index"));
  if (entry) {
    const Json& jump = entry->at("jump");
    text += "\n점프 " + value_text(jump.at("time_s")) + "초 · x " + value_text(jump.at("x_cm")) +
            " · y " + value_text(jump.at("y_cm")) + " cm";
  }
  text += "\n착지 " + value_text(row.at("landing_time_s")) + "초 · x " + value_text(row.at("x")) +
          " · y " + value_text(row.at("y")) + " cm";
  text +=
      "\n추정 " + value_text(row.at("method")) + " · 신뢰도 " + value_text(row.at("confidence"));
  return text;
}

// The legend's counts, the mark's class and its paint all ask this one test, so they cannot
// disagree.
bool is_high(const Json& row) { return row.at("confidence") == CONFIDENCE_HIGH; }

// One landing row with what its marks need. The pointers refer into the caller's rows and movement
// paths, which must stay alive and unchanged while the players are used.
struct Player {
  const Json* row;
  const Json* entry;  // its movement paths entry; none for a row naming no player of the replay
  std::string index;
  std::string colour;
  std::string title;
};

std::vector<Player> players_of(const std::vector<Json>& rows, const Json& movement_paths,
                               const TeamPalette& palette) {
  // Looks up entries by player index; should an index occur twice, the later entry replaces the
  // earlier one.
  std::map<std::int64_t, const Json*> entries;
  for (const Json& entry : movement_paths.at("players")) {
    entries[whole(entry.at("player_index"))] = &entry;
  }
  std::vector<Player> players;
  for (const Json& row : rows) {
    const auto found = entries.find(whole(row.at("player_index")));
    const Json* entry = found == entries.end() ? nullptr : found->second;
    // One player for each row, in the rows' order. The team id goes through value_text() as it
    // does when the palette is built, so that both sides compare the same text.
    players.push_back({&row, entry, value_text(row.at("player_index")),
                       palette.colour(value_text(row.at("team_id"))),
                       title(player_title(row, entry))});
  }
  return players;
}

// Three layers, so that no drop path hides a landing: the drop paths, the
// jumps, the landings (filled for high confidence, hollow otherwise).
std::string player_layers(const MapFrame& frame, const std::vector<Player>& players) {
  // SVG paints later elements over earlier ones, so the order of the three loops is what keeps the
  // landings on top.
  const Marks marks = frame.marks();
  std::string out = SvgElement("g")
                        .set("id", "drop-paths")
                        .set("fill", "none")
                        .set("stroke-opacity", "0.85")
                        .set("stroke-width", marks.drop_width())
                        .set("stroke-linejoin", "round")
                        .start();
  for (const Player& p : players) {
    // A row without an entry has no jump or drop to draw, but the last loop still draws its
    // landing.
    if (!p.entry) continue;
    std::string points;
    for (const Json& drop_point : p.entry->at("drop_points")) {
      if (!points.empty()) points += ' ';
      // Elements 1 and 2 of a drop point are its x and y in centimetres.
      points += point(drop_point.at(1), drop_point.at(2));
    }
    out += SvgElement("polyline")
               .set("class", "drop-path")
               .set("data-player-index", p.index)
               .set("stroke", p.colour)
               .set("points", points)
               .around(p.title);
  }
  out += "</g>\n" + SvgElement("g")
                        .set("id", "jumps")
                        .set("stroke-width", marks.jump_width())
                        .set("stroke-linecap", "round")
                        .start();
  for (const Player& p : players) {
    if (!p.entry) continue;
    const Json& jump = p.entry->at("jump");
    out += SvgElement("path")
               .set("class", "jump")
               .set("data-player-index", p.index)
               .set("stroke", p.colour)
               .set("d", marks.cross(metres(jump.at("x_cm")), metres(jump.at("y_cm"))))
               .around(p.title);
  }
  out += "</g>\n" + SvgElement("g").set("id", "landings").start();
  for (const Player& p : players) {
    SvgElement circle("circle");
    // Class and index first: a reader finds a row's mark by them.
    circle.set("class", is_high(*p.row) ? "landing high" : "landing low")
        .set("data-player-index", p.index)
        .set("cx", metres_text(whole(p.row->at("x"))))
        .set("cy", metres_text(whole(p.row->at("y"))));
    // Adds radius, fill and stroke to the circle placed above, and around() closes it with the
    // hover title inside.
    out += marks.landing(circle, is_high(*p.row), p.colour).around(p.title);
  }
  return out + "</g>\n";
}

// `players` is the number of landing rows. The lowest baseline, 72, stays clear of the grid
// numbers at HEADER_PX - 6 = 94.
std::string header(const std::string& match_id, const std::string& map_id, const MapFrame& frame,
                   std::size_t players) {
  return text_line(MARGIN_PX, 32, 20, TEXT_COLOUR, "착지 지도 · " + shortened(map_id, MAP_ID_SHOWN),
                   {}, "bold") +
         text_line(MARGIN_PX, 54, 12, TEXT_COLOUR, "경기 " + shortened(match_id, MATCH_ID_SHOWN)) +
         text_line(MARGIN_PX, 72, 12, TEXT_COLOUR,
                   "플레이어 " + std::to_string(players) + "명 · 지도 " +
                       kilometres(frame.width_cm) + " x " + kilometres(frame.height_cm) + " km");
}

}  // namespace

// Expects each landing row to hold the fields that player_title() reads, and aircraft rows in
// flight order. A common::ValidationError from the schema or the movement paths leaves this
// overload as it is; the shorter one rewords it.
std::string match_map_svg(const ReplayDocument& replay, const std::string& match_id,
                          const std::vector<Json>& landing_rows,
                          const std::vector<Json>& aircraft_rows) {
  // Comes first, as the frame is built on the width and height it returns.
  const ReplaySchema schema = validate_schema(replay.tree());
  const Json movement_paths = collect_movement_paths(replay, match_id, landing_rows);
  const std::string map_id = map_id_text(replay.tree());
  const MapFrame frame(schema.width, schema.height);

  std::vector<std::string> team_ids;
  LandingCounts counts;
  for (const Json& row : landing_rows) {
    // One id per row, so teammates repeat theirs. The palette has to be complete before the
    // layout, because its number of teams decides the legend's height.
    team_ids.push_back(value_text(row.at("team_id")));
    // The choice yields the counter itself, so the increment reaches the field of `counts`.
    ++(is_high(row) ? counts.high : counts.low);
  }
  const TeamPalette palette(team_ids);

  // For a square map the legend starts at 28 + 900 + 28 = 956, and the picture is 956 + 340 + 28 =
  // 1324 pixels wide.
  const double legend_left = MARGIN_PX + frame.width_px + GAP_PX;
  const double width = legend_left + LEGEND_PX + MARGIN_PX;
  // The taller of map and legend decides: a square map takes 900 pixels, which the legend passes
  // from 115 teams on, with 39 rows and 200 + 702 = 902.
  const double height =
      HEADER_PX + std::max(frame.height_px, legend_height(palette.teams().size())) + MARGIN_PX;
  const std::string width_m = metres_text(schema.width);
  const std::string height_m = metres_text(schema.height);

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += SvgElement("svg")
             .set("xmlns", "http://www.w3.org/2000/svg")
             .set("version", "1.1")
             .set("width", width)
             .set("height", height)
             .set("viewBox", "0 0 " + svg_number(width) + " " + svg_number(height))
             .set("font-family", FONTS)
             .start();
  out += title("착지 지도 · " + map_id + " · " + match_id) + "\n";
  out +=
      SvgElement("rect").set("width", "100%").set("height", "100%").set("fill", "#ffffff").empty();
  out += header(match_id, map_id, frame, landing_rows.size()) + grid_numbers(frame);
  // The map in its own coordinates: metres from the top left corner.
  out += SvgElement("svg")
             .set("id", "map")
             .set("x", MARGIN_PX)
             .set("y", HEADER_PX)
             .set("width", frame.width_px)
             .set("height", frame.height_px)
             .set("viewBox", "0 0 " + width_m + " " + height_m)
             .start();
  out += SvgElement("rect")
             .set("width", width_m)
             .set("height", height_m)
             .set("fill", LAND_COLOUR)
             .empty();
  out += grid(frame) + aircraft(frame, aircraft_rows) +
         player_layers(frame, players_of(landing_rows, movement_paths, palette)) + "</svg>\n";
  // Drawn after the map's svg is closed, so it is placed in picture pixels and lies over whatever
  // reaches the edge; without a fill it leaves the map visible.
  out += SvgElement("rect")
             .set("x", MARGIN_PX)
             .set("y", HEADER_PX)
             .set("width", frame.width_px)
             .set("height", frame.height_px)
             .set("fill", "none")
             .set("stroke", BORDER_COLOUR)
             .empty();
  out += legend(legend_left, frame.grid_step_cm, palette, counts) + "</svg>\n";
  return out;
}

// The try covers the landings, the aircraft path and the drawing, so a validation error from any
// of them reaches the caller as a ReplayFormatError with the map's own prefix. Other exceptions
// are not caught here.
std::string match_map_svg(const ReplayDocument& replay, const std::string& match_id) {
  try {
    // Collected once and used twice, for the marks and for the movement paths that the longer
    // overload derives from the same rows.
    const std::vector<Json> landings = collect_landings(replay, match_id);
    return match_map_svg(replay, match_id, landings, collect_aircraft_path(replay, match_id));
  } catch (const common::ValidationError& e) {
    throw ReplayFormatError(std::string(MATCH_MAP_FAILURE) + e.what());
  }
}

}  // namespace collect_landings
