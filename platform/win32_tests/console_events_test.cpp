/*
 * Feeds console events to deliver_as_interrupt and counts the SIGINTs that reach a handler. The
 * count is reset for each event, and the previous handler is put back at the end.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "console_events_win32.h"

namespace platform {
namespace {

// This type may be written from a signal handler.
volatile std::sig_atomic_t interrupts = 0;

// The C runtime puts the default action back before it calls a handler.
void count_interrupt(int) {
  interrupts = interrupts + 1;
  std::signal(SIGINT, count_interrupt);
}

TEST(ConsoleEvents, EveryRequestToEndArrivesAsTheInterruptOfCtrlC) {
  struct Case {
    DWORD event;
    bool delivered;
  };
  // Ctrl+C is reported as not delivered and raises nothing.
  const Case cases[] = {
      {CTRL_BREAK_EVENT, true},    {CTRL_CLOSE_EVENT, true}, {CTRL_LOGOFF_EVENT, true},
      {CTRL_SHUTDOWN_EVENT, true}, {CTRL_C_EVENT, false},
  };
  const auto previous = std::signal(SIGINT, count_interrupt);
  for (const Case& c : cases) {
    interrupts = 0;
    EXPECT_EQ(deliver_as_interrupt(c.event), c.delivered) << c.event;
    EXPECT_EQ(interrupts, c.delivered ? 1 : 0) << c.event;
  }
  std::signal(SIGINT, previous);
}

}  // namespace
}  // namespace platform
