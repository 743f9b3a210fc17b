#pragma once
// An in-memory connection: the request bytes to read, and the reply written.
#include <algorithm>
#include <cstring>
#include <string>

#include "http/handler.h"

namespace replay_collector {

class FakeConnection : public ByteSource, public ByteSink {
 public:
  explicit FakeConnection(std::string input, std::size_t chunk = 7)
      : input_(std::move(input)), chunk_(chunk) {}
  std::size_t read_some(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, input_.size() - read_});
    std::memcpy(buffer, input_.data() + read_, n);
    read_ += n;
    return n;
  }
  void write_all(std::string_view bytes) override { output.append(bytes); }
  std::size_t bytes_read() const { return read_; }

  std::string output;

 private:
  std::string input_;
  std::size_t chunk_;
  std::size_t read_ = 0;
};

}  // namespace replay_collector
