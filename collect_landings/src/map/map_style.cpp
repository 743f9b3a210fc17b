/*
 * Builds the texts and marks that the map and the legend share. Lengths in Marks are pixel counts
 * multiplied by unit, so the same code draws in metres on the map and in pixels in the legend, at
 * the same visible size. The results are SVG fragments or attribute values for the caller to
 * place.
 */
#include "map/map_style.h"

#include "analysis/number_text.h"
#include "common/utf8.h"

namespace collect_landings {
namespace {

constexpr std::string_view OUTLINE_COLOUR = "#1a1a1a";
constexpr std::string_view HOLLOW_COLOUR = "#ffffff";

}  // namespace

// `shown` must be at least 1, as one place goes to the ellipsis.
std::string shortened(const std::string& text, std::size_t shown) {
  if (common::count_code_points(text) <= shown) return text;
  return common::truncate_code_points(text, shown - 1) + "…";
}

std::string text_line(double x, double y, double size, std::string_view colour,
                      const std::string& text, std::string_view anchor, std::string_view weight) {
  SvgElement element("text");
  element.set("x", x).set("y", y).set("font-size", size).set("fill", colour);
  if (!anchor.empty()) element.set("text-anchor", anchor);
  if (!weight.empty()) element.set("font-weight", weight);
  // Escaped here, so callers pass plain text.
  return element.around(xml_escaped(text));
}

std::string kilometres(std::int64_t centimetres) {
  return general_number_text(static_cast<double>(centimetres) / KILOMETRE_CM);
}

SvgElement& Marks::landing(SvgElement& circle, bool high, std::string_view colour) const {
  circle.set("r", 5 * unit);
  if (high)
    return circle.set("fill", colour).set("stroke", OUTLINE_COLOUR).set("stroke-width", unit);
  // White rather than no fill, so that lines underneath do not show through the ring.
  return circle.set("fill", HOLLOW_COLOUR).set("stroke", colour).set("stroke-width", 2.5 * unit);
}

std::string Marks::cross(double x, double y) const {
  const double arm = 4 * unit;
  const std::string left = svg_number(x - arm), right = svg_number(x + arm);
  const std::string top = svg_number(y - arm), bottom = svg_number(y + arm);
  return "M" + left + "," + top + "L" + right + "," + bottom + "M" + left + "," + bottom + "L" +
         right + "," + top;
}

std::string Marks::arrowhead(double x, double y, double dx, double dy) const {
  // The base's corners lie at right angles to the direction: with unit 1, a tip at (50, 10) and
  // direction (1, 0), its centre is (34, 10) and its corners are (34, 17) and (34, 3).
  const double base_x = x - dx * 16 * unit, base_y = y - dy * 16 * unit;
  const double half = 7 * unit;
  return svg_number(x) + "," + svg_number(y) + " " + svg_number(base_x - dy * half) + "," +
         svg_number(base_y + dx * half) + " " + svg_number(base_x + dy * half) + "," +
         svg_number(base_y - dx * half);
}

}  // namespace collect_landings
