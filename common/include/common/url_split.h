#pragma once
// Splits a URL into its five parts the way browsers' address bars and
// Python's urlsplit do where it matters: scheme (lower case), network
// location, path, query and fragment. Nothing is percent-decoded.
#include <optional>
#include <string>
#include <string_view>

namespace common {

struct SplitUrl {
  std::string scheme;
  std::string netloc;
  std::string path;
  std::string query;
  std::string fragment;

  // From the user information before the last "@" of netloc; absent
  // without an "@" (username) or without a ":" in it (password).
  std::optional<std::string> username() const;
  std::optional<std::string> password() const;
  // The host without user information and port, lower-cased (Unicode lower
  // case mapping); absent when empty. A bracketed host is given without its
  // brackets.
  std::optional<std::string> hostname() const;
};

// Fails with ValidationError("Invalid IPv6 URL") when the network location
// holds "[" without "]" or "]" without "[". `url` must be valid UTF-8.
SplitUrl split_url(std::string_view url);

}  // namespace common
