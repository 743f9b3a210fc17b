#pragma once
// Running test code on a thread with a small stack, as Windows gives every
// thread by default (1 MiB), so that recursion that only a small stack cannot
// take shows up on every system.
#include <cstddef>
#include <functional>

namespace test_support {

inline constexpr std::size_t WINDOWS_DEFAULT_STACK = 1 << 20;

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it;
// a failure thrown by `work` is thrown again here.
void run_with_stack(const std::function<void()>& work,
                    std::size_t stack_bytes = WINDOWS_DEFAULT_STACK);

}  // namespace test_support
