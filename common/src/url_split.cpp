/*
 * Splits a URL into scheme, netloc, path, query and fragment by cutting pieces off one working
 * string, whose remainder becomes the path. The accessors work out user name, password and host
 * from netloc at each call and store nothing. No percent-decoding takes place, and the one input
 * refused is a netloc with a bracket of only one kind.
 */
#include "common/url_split.h"

#include "common/errors.h"
#include "common/unicode.h"

namespace common {
namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Characters a URL may be preceded by when pasted: C0 controls and space.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view after_last_at(std::string_view netloc) {
  // The last "@" divides, so "a@b@host" has the user information "a@b" and the host "host".
  const auto at = netloc.rfind('@');
  return at == std::string_view::npos ? netloc : netloc.substr(at + 1);
}

// The user information before the last "@", absent without one.
std::optional<std::string_view> userinfo_of(std::string_view netloc) {
  const auto at = netloc.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return netloc.substr(0, at);
}

}  // namespace

std::optional<std::string> SplitUrl::username() const {
  const auto userinfo = userinfo_of(netloc);
  if (!userinfo) return std::nullopt;
  // Without a colon, find returns npos and the whole user information is the name.
  return std::string(userinfo->substr(0, userinfo->find(':')));
}

std::optional<std::string> SplitUrl::password() const {
  const auto userinfo = userinfo_of(netloc);
  const auto colon = userinfo ? userinfo->find(':') : std::string_view::npos;
  if (colon == std::string_view::npos) return std::nullopt;
  // Only the first colon divides: "user:pa:ss@host" has the password "pa:ss". An empty password
  // after a colon differs from an absent one.
  return std::string(userinfo->substr(colon + 1));
}

std::optional<std::string> SplitUrl::hostname() const {
  std::string_view host = after_last_at(netloc);
  // Brackets protect the colons of an IPv6 address: "[::1]:8080" gives "::1", while "host:80" is
  // cut at its first colon.
  if (const auto open = host.find('['); open != std::string_view::npos) {
    host = host.substr(open + 1);
    host = host.substr(0, host.find(']'));
  } else {
    host = host.substr(0, host.find(':'));
  }
  // A netloc such as ":80" has no host, which is reported as absent rather than empty.
  if (host.empty()) return std::nullopt;
  return unicode_lower(host);
}

SplitUrl split_url(std::string_view url) {
  while (!url.empty() && is_c0_or_space(url.front())) url.remove_prefix(1);
  // Tabs and line breaks inside a URL are dropped, as browsers do.
  std::string rest;
  for (char c : url) {
    if (c != '\t' && c != '\r' && c != '\n') rest += c;
  }

  SplitUrl parts;
  const auto colon = rest.find(':');
  // A colon alone makes no scheme: "a/b:c" fails the character test at "/" and "1a:b" at its first
  // character, so both stay whole for the path.
  if (colon != std::string::npos && colon > 0 && is_ascii_alpha(rest[0])) {
    bool scheme_ok = true;
    for (std::size_t i = 0; i < colon; ++i) scheme_ok = scheme_ok && is_scheme_char(rest[i]);
    if (scheme_ok) {
      parts.scheme = to_lower_ascii(std::string_view(rest).substr(0, colon));
      rest.erase(0, colon + 1);
    }
  }
  if (rest.starts_with("//")) {
    // The search starts at 2 to pass the leading slashes. For "//h?q" it stops at 3, netloc is "h"
    // and "?q" remains.
    const auto end = rest.find_first_of("/?#", 2);
    parts.netloc = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    rest.erase(0, end == std::string::npos ? rest.size() : end);
    const bool open = parts.netloc.find('[') != std::string::npos;
    const bool close = parts.netloc.find(']') != std::string::npos;
    if (open != close) throw ValidationError("Invalid IPv6 URL");
  }
  // The fragment must go before the query is sought, since a "?" after "#" belongs to the
  // fragment: "p#a?b" has path "p", fragment "a?b" and an empty query.
  if (const auto hash = rest.find('#'); hash != std::string::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest.erase(hash);
  }
  if (const auto question = rest.find('?'); question != std::string::npos) {
    parts.query = rest.substr(question + 1);
    rest.erase(question);
  }
  parts.path = std::move(rest);
  return parts;
}

}  // namespace common
