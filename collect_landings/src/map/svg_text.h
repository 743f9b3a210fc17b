#pragma once
// Texts of the match map's SVG: outside text made safe for XML, and numbers
// in the short forms the drawing uses.
#include <cstdint>
#include <string>
#include <string_view>

namespace collect_landings {

// Text for element content and double-quoted attribute values: markup
// characters as entities, characters that XML 1.0 does not allow (control
// characters but TAB, LF and CR; U+FFFE, U+FFFF) and invalid UTF-8 as U+FFFD.
std::string xml_escaped(std::string_view utf8);

// Whole centimetres as metres, exactly: 364853 gives 3648.53, 150 gives 1.5,
// -1 gives -0.01.
std::string metres_text(std::int64_t centimetres);

// Six significant digits, trailing zeros dropped (12.5, 3, 3648.53,
// 0.00111111); for sizes and positions of the drawing's decoration, which
// need no more, on maps of any size.
std::string svg_number(double value);

// One element of the document, built attribute by attribute; every value is
// escaped, so nothing from outside can end an attribute or a tag.
class SvgElement {
 public:
  explicit SvgElement(std::string_view name);

  SvgElement& set(std::string_view attribute, std::string_view value);
  SvgElement& set(std::string_view attribute, double value);  // as svg_number

  // The element without content, then a line end.
  std::string empty() const;
  // The element around `markup` (child elements, or text from xml_escaped).
  std::string around(std::string_view markup) const;
  // The start tag alone, for a group closed by the caller.
  std::string start() const;

 private:
  std::string name_;
  std::string tag_;  // the start tag so far, without its ">"
};

}  // namespace collect_landings
