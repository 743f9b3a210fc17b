#pragma once
// The three failure kinds of the system. Routes and runs catch by these types:
// a ValidationError carries a user-facing message (bad input or a state that
// forbids the operation), an IoError a file-system or network failure; any
// other exception is an unexpected failure.
#include <stdexcept>
#include <string>

namespace common {

class ValidationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace common
