/*
 * Starts one pthread with the requested stack size, runs the body on it and joins it before
 * returning.
 */
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "small_stack_thread.h"

namespace test_support {
namespace {

void* run_body(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

void run_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (error == 0) {
    // The thread gets the address of `body`, not a copy; it stays valid because the join below
    // comes before the return.
    error =
        pthread_create(&thread, &attributes, run_body, const_cast<std::function<void()>*>(&body));
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("thread not started: " + std::to_string(error));
  pthread_join(thread, nullptr);
}

}  // namespace test_support
