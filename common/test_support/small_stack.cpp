/*
 * Carries an exception from the helper thread to the caller: the body catches everything, and the
 * rethrow comes after the join.
 */
#include "small_stack.h"

#include <exception>

#include "small_stack_thread.h"

namespace test_support {

void run_with_stack(const std::function<void()>& work, std::size_t stack_bytes) {
  std::exception_ptr failure;
  run_thread_with_stack(stack_bytes, [&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace test_support
