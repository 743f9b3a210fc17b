#pragma once
// Tests of refusals compare the message the user is shown.
#include <string>

#include "common/errors.h"

namespace replay_collector::test {

// The message of the ValidationError that `action` throws.
template <typename Action>
std::string refusal(Action&& action) {
  try {
    action();
  } catch (const common::ValidationError& failure) {
    return failure.what();
  }
  return "(no validation error)";
}

}  // namespace replay_collector::test
