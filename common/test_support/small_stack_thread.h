#pragma once
// The system's own call behind run_with_stack: one thread with a given stack
// size, joined before returning. `body` must not throw.
#include <cstddef>
#include <functional>

namespace test_support {

void run_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace test_support
