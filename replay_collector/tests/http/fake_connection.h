#pragma once
// An in-memory connection: the request bytes to read, and the reply written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "http/handler.h"

namespace replay_collector {

// With `dropped_after`, the connection is dropped once that many bytes were
// read: the next read, or the end of the request, fails.
class FakeConnection : public ByteSource, public ByteSink {
 public:
  explicit FakeConnection(std::string input, std::size_t chunk = 7,
                          std::size_t dropped_after = std::string::npos)
      : input_(std::move(input)), chunk_(chunk), dropped_after_(dropped_after) {}
  std::size_t read_some(char* buffer, std::size_t size) override {
    if (read_ >= dropped_after_) throw RequestDropped();
    const std::size_t n = std::min({size, chunk_, input_.size() - read_});
    std::memcpy(buffer, input_.data() + read_, n);
    read_ += n;
    return n;
  }
  void end_of_request() override {
    if (read_ >= dropped_after_) throw RequestDropped();
    ++ends_of_request;
  }
  void write_all(std::string_view bytes) override {
    EXPECT_GT(ends_of_request, 0) << "a reply before the end of the request";
    output.append(bytes);
  }
  std::size_t bytes_read() const { return read_; }

  std::string output;
  int ends_of_request = 0;

 private:
  std::string input_;
  std::size_t chunk_;
  std::size_t dropped_after_;
  std::size_t read_ = 0;
};

}  // namespace replay_collector
