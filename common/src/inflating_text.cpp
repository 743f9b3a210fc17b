#include "common/inflating_text.h"

#include <cstring>

#include "common/gzip.h"
#include "common/utf8.h"

namespace common {
namespace {

// Small enough to be copied while still in the cache it was inflated into.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;

}  // namespace

InflatingText::InflatingText(std::string_view compressed, std::size_t max_output)
    : buffer_(new char[max_output]),
      next_(buffer_.get()),
      end_(buffer_.get()),
      inflater_([this, compressed, max_output] { inflate(compressed, max_output); }) {}

InflatingText::~InflatingText() {
  if (inflater_.joinable()) inflater_.join();
}

void InflatingText::inflate(std::string_view compressed, std::size_t max_output) {
  std::exception_ptr failure;
  Utf8Pieces encoding;
  bool utf8 = true;
  try {
    gunzip_pieces(compressed, max_output, PIECE_SIZE, [&](std::string_view piece) {
      std::memcpy(buffer_.get() + inflated_, piece.data(), piece.size());
      utf8 = utf8 && encoding.add(piece);
      const std::lock_guard lock(mutex_);
      inflated_ += piece.size();
      grown_.notify_all();
    });
  } catch (...) {
    failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  utf8_ = utf8 && encoding.complete();
  failure_ = failure;
  ended_ = true;
  grown_.notify_all();
}

bool InflatingText::more() {
  std::unique_lock lock(mutex_);
  grown_.wait(lock, [this] { return buffer_.get() + inflated_ != end_ || ended_; });
  end_ = buffer_.get() + inflated_;
  return next_ != end_;
}

std::string_view InflatingText::text() {
  if (inflater_.joinable()) inflater_.join();
  if (failure_) std::rethrow_exception(failure_);
  return {buffer_.get(), inflated_};
}

}  // namespace common
