/*
 * Resolves a URL reference against a base URL by text alone, in the manner of RFC 3986. Both texts
 * are split into parts; going from the scheme downwards, the target takes what is missing from the
 * base until the reference supplies a part of its own, and the result is joined again. Fragments
 * are cut off in parsing, so none reaches the result.
 */
#include "url_reference.h"

#include <optional>
#include <string_view>

namespace platform::detail {
namespace {

// The five parts of a URI reference; absent and empty differ.
struct Reference {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
};

Reference parse(std::string_view text) {
  Reference r;
  text = text.substr(0, text.find('#'));
  // A colon ends a scheme only when no slash or question mark comes before it, so "a/b:c" is all
  // path.
  const auto scheme_end = text.find_first_of(":/?");
  if (scheme_end != std::string_view::npos && scheme_end > 0 && text[scheme_end] == ':') {
    r.scheme = std::string(text.substr(0, scheme_end));
    text.remove_prefix(scheme_end + 1);
  }
  if (text.substr(0, 2) == "//") {
    text.remove_prefix(2);
    const auto end = text.find_first_of("/?");
    r.authority = std::string(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
  const auto query = text.find('?');
  if (query != std::string_view::npos) r.query = std::string(text.substr(query + 1));
  r.path = std::string(text.substr(0, query));
  return r;
}

// Removes "." and ".." segments the way the RFC's algorithm does.
std::string remove_dot_segments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.rfind("../", 0) == 0) {
      input.erase(0, 3);
    } else if (input.rfind("./", 0) == 0) {
      input.erase(0, 2);
    } else if (input.rfind("/./", 0) == 0) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.rfind("/../", 0) == 0 || input == "/..") {
      // For "/a/b/../c", output holds "/a/b" when "/../c" is reached; the input becomes "/c",
      // output falls back to "/a", and the result is "/a/c".
      input = input.size() == 3 ? "/" : input.substr(3);
      const auto last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const auto next = input.find('/', input[0] == '/' ? 1 : 0);
      output += input.substr(0, next);
      input.erase(0, next == std::string::npos ? input.size() : next);
    }
  }
  return output;
}

std::string merge(const Reference& base, const std::string& path) {
  if (base.authority && base.path.empty()) return "/" + path;
  const auto slash = base.path.rfind('/');
  // The part after the base's last slash is replaced: "/a/b" and "c" give "/a/c".
  return (slash == std::string::npos ? "" : base.path.substr(0, slash + 1)) + path;
}

}  // namespace

std::string resolve_reference(const std::string& base_text, const std::string& reference_text) {
  const Reference base = parse(base_text);
  const Reference r = parse(reference_text);
  Reference t;
  if (r.scheme) {
    t = r;
    t.path = remove_dot_segments(r.path);
  } else {
    if (r.authority) {
      t.authority = r.authority;
      t.path = remove_dot_segments(r.path);
      t.query = r.query;
    } else {
      if (r.path.empty()) {
        t.path = base.path;
        // An absent query inherits the base's, while a bare "?" replaces it with an empty one.
        t.query = r.query ? r.query : base.query;
      } else {
        t.path = remove_dot_segments(r.path[0] == '/' ? r.path : merge(base, r.path));
        t.query = r.query;
      }
      t.authority = base.authority;
    }
    t.scheme = base.scheme;
  }
  std::string out;
  if (t.scheme) out += *t.scheme + ":";
  if (t.authority) out += "//" + *t.authority;
  out += t.path;
  if (t.query) out += "?" + *t.query;
  return out;
}

}  // namespace platform::detail
