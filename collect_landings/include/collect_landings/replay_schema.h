#pragma once
// The shape test of a replay document, shared by the collector (which only
// needs the test) and the analysis tool (which also uses the three values).
#include <cstdint>
#include <stdexcept>

#include "common/errors.h"
#include "common/json.h"

namespace collect_landings {

// A malformed replay document. A validation error in every respect.
class ReplayFormatError : public common::ValidationError {
 public:
  using common::ValidationError::ValidationError;
};

// A value of the wrong kind where a number or an object is needed, or a
// number beyond the range of the integer it must become. Deliberately not a
// validation error: it is an unexpected failure for every caller.
class ReplayValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReplaySchema {
  double scale;         // centimetres per position unit, finite and > 0
  std::int64_t width;   // map width in centimetres, > 0
  std::int64_t height;  // map height in centimetres, > 0
};

// Requires an object with "o", "m", "t" and "p", "o"."v" == "v2", "p" an
// array, and a positive scale ("o"."s"), width ("t"."w") and height ("t"."h").
// Numbers may also be given as booleans or numeric strings. Fails with
// ReplayFormatError, with a ValidationError for a string that is no number,
// or with ReplayValueError.
ReplaySchema validate_schema(const common::Json& document);

}  // namespace collect_landings
