/*
 * Builds the text of SVG elements and the numbers in them. An element collects its start tag
 * through chained set calls, each of which escapes its value, and one of three closing forms then
 * returns the finished text without changing the element.
 */
#include "map/svg_text.h"

#include <cstdlib>

#include "analysis/number_text.h"
#include "common/utf8.h"

namespace collect_landings {
namespace {

bool allowed_in_xml(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string xml_escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Invalid bytes are replaced before decoding, so the switch sees whole code points.
  for (const char32_t c : common::to_code_points(common::sanitize_utf8(utf8))) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        common::append_utf8(out, allowed_in_xml(c) ? c : U'\uFFFD');
    }
  }
  return out;
}

std::string metres_text(std::int64_t centimetres) {
  // Unsigned, so that the most negative value has a magnitude too.
  const std::uint64_t magnitude = centimetres < 0 ? 0 - static_cast<std::uint64_t>(centimetres)
                                                  : static_cast<std::uint64_t>(centimetres);
  std::string text = (centimetres < 0 ? "-" : "") + std::to_string(magnitude / 100);
  // Two digits at most, without a trailing zero: 105 gives 1.05, while -150 gives -1.5.
  const std::uint64_t hundredths = magnitude % 100;
  if (hundredths != 0) {
    text += '.';
    text += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  }
  return text;
}

// Adding 0.0 turns negative zero into plain zero, which would otherwise print as -0.
std::string svg_number(double value) { return general_number_text(value + 0.0); }

SvgElement::SvgElement(std::string_view name) : name_(name), tag_("<" + name_) {}

// Only the value is escaped; the attribute name goes in as given and must already be a valid name.
SvgElement& SvgElement::set(std::string_view attribute, std::string_view value) {
  tag_ += ' ';
  tag_ += attribute;
  tag_ += "=\"" + xml_escaped(value) + '"';
  return *this;
}

SvgElement& SvgElement::set(std::string_view attribute, double value) {
  return set(attribute, svg_number(value));
}

std::string SvgElement::empty() const { return tag_ + "/>\n"; }

// The markup is inserted unescaped, so that child elements survive; plain text must go through
// xml_escaped first.
std::string SvgElement::around(std::string_view markup) const {
  return tag_ + ">" + std::string(markup) + "</" + name_ + ">\n";
}

std::string SvgElement::start() const { return tag_ + ">\n"; }

}  // namespace collect_landings
