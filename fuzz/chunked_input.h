#pragma once
// A fuzz input read as a connection delivers it: in pieces of varying size,
// so that the readers' buffering at piece boundaries is exercised too.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "http/request_head.h"

namespace fuzz {

class ChunkedInput : public replay_collector::ByteSource {
 public:
  // Pieces grow up to `longest_piece` bytes and start again at one.
  ChunkedInput(const std::uint8_t* data, std::size_t size, std::size_t longest_piece)
      : data_(data), size_(size), longest_piece_(longest_piece) {}
  std::size_t read_some(char* buffer, std::size_t wanted) override {
    const std::size_t piece = std::min({wanted, size_ - read_, 1 + read_ % longest_piece_});
    std::memcpy(buffer, data_ + read_, piece);
    read_ += piece;
    return piece;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t longest_piece_;
  std::size_t read_ = 0;
};

}  // namespace fuzz
