#pragma once
// The three failure kinds of the system. Routes and runs catch by these types:
// a ValidationError carries a user-facing message (bad input or a state that
// forbids the operation), an IoError a file-system or network failure; both
// are expected failures, reported to the user. Any other exception is an
// unexpected failure.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

// The base of the two expected kinds: catch it where both are answered alike.
class ExpectedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ValidationError : public ExpectedError {
 public:
  using ExpectedError::ExpectedError;
};

class IoError : public ExpectedError {
 public:
  using ExpectedError::ExpectedError;
};

// A failure's message as the user is shown it: valid UTF-8 (messages of the
// system may carry bytes of paths that are not) cut to `limit` code points.
std::string shown_message(std::string_view what, std::size_t limit);

}  // namespace common
