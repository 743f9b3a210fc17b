// The HTTP layer's reading of a request head: request line, header lines,
// folding, the limits and refusals, and the path and query of the target.
#include <cstdint>
#include <string>

#include "chunked_input.h"
#include "http/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using replay_collector::HeadOutcome;
  fuzz::ChunkedInput stream(data, size, 13);
  replay_collector::RequestReader reader(stream);
  const HeadOutcome outcome = replay_collector::read_request_head(reader);
  if (outcome.kind == HeadOutcome::Kind::request) {
    const auto& head = outcome.head;
    if (head.method != "GET" && head.method != "POST") __builtin_trap();
    if (head.headers.size() > replay_collector::MAX_HEADER_LINES) __builtin_trap();
    (void)head.path();
    (void)head.query();
    (void)head.header("Content-Length");
  } else if (outcome.kind == HeadOutcome::Kind::refused) {
    const int status = outcome.status;
    if (status != 400 && status != 414 && status != 431 && status != 501 && status != 505) {
      __builtin_trap();
    }
  }
  return 0;
}
