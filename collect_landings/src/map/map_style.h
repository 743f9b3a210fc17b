#pragma once
// The look of the match map, one home for the map and its legend: the
// picture's layout in pixels, its colours, its texts, and the marks drawn
// alike on the map and in the legend.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "map/svg_text.h"

namespace collect_landings {

// The map's longer side takes MAP_PX; the title stands above the map and the
// legend right of it.
inline constexpr double MAP_PX = 900;
inline constexpr double MARGIN_PX = 28;
inline constexpr double HEADER_PX = 100;
inline constexpr double GAP_PX = 28;
inline constexpr double LEGEND_PX = 340;

inline constexpr std::int64_t KILOMETRE_CM = 100000;

inline constexpr std::string_view FONTS =
    "'Noto Sans CJK KR', 'Malgun Gothic', 'Apple SD Gothic Neo', sans-serif";
inline constexpr std::string_view LAND_COLOUR = "#f3efe4";
inline constexpr std::string_view GRID_COLOUR = "#d6cfbd";
inline constexpr std::string_view BORDER_COLOUR = "#8a8170";
inline constexpr std::string_view AIRCRAFT_COLOUR = "#2b2b2b";
inline constexpr std::string_view TEXT_COLOUR = "#222222";
inline constexpr std::string_view QUIET_TEXT_COLOUR = "#6b6b6b";

// The first `shown` code points of `text`, the last of them an ellipsis
// when it is longer; for texts from outside that must fit their place.
std::string shortened(const std::string& text, std::size_t shown);

// A line of text; anchor and weight only when given.
std::string text_line(double x, double y, double size, std::string_view colour,
                      const std::string& text, std::string_view anchor = {},
                      std::string_view weight = {});

// Centimetres as kilometres: 816000 gives 8.16.
std::string kilometres(std::int64_t centimetres);

// The marks, drawn alike on the map (in metres) and in the legend (in
// pixels): `unit` is the length of one pixel of the picture.
struct Marks {
  double unit;

  // Paints a landing mark on a circle whose place the caller set: filled
  // with `colour` for high confidence, hollow in `colour` otherwise.
  SvgElement& landing(SvgElement& circle, bool high, std::string_view colour) const;
  // The path data of a cross centred on (x, y).
  std::string cross(double x, double y) const;
  // The points of an arrowhead with its tip at (x, y), pointing along the
  // unit vector (dx, dy).
  std::string arrowhead(double x, double y, double dx, double dy) const;

  double aircraft_width() const { return 3 * unit; }
  double drop_width() const { return 1.5 * unit; }
  double jump_width() const { return 2 * unit; }
};

}  // namespace collect_landings
