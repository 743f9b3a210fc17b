#include <windows.h>

#include <stdexcept>
#include <string>

#include "small_stack_thread.h"

namespace test_support {
namespace {

DWORD WINAPI run_body(LPVOID body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}

}  // namespace

void run_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  // The size is what the thread may grow to, as for a program's own threads.
  HANDLE thread =
      CreateThread(nullptr, stack_bytes, run_body, const_cast<std::function<void()>*>(&body),
                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) throw std::runtime_error("thread not started: " + std::to_string(GetLastError()));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

}  // namespace test_support
