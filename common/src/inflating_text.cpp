#include "common/inflating_text.h"

#include <cstring>
#include <limits>
#include <utility>

#include "common/gzip.h"
#include "common/utf8.h"

namespace common {
namespace {

// Small enough to be read while still in the cache it was inflated into.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;
constexpr std::size_t PIECES_AHEAD = 8;

// Thrown into an inflation to end it early: the reader wants no more, or the
// text is no UTF-8.
struct Stopped {};
struct InvalidText {};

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

InflatingPieces::InflatingPieces(std::string_view compressed)
    : inflater_([this, compressed] { inflate(compressed); }) {}

InflatingPieces::~InflatingPieces() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  inflater_.join();
}

void InflatingPieces::inflate(std::string_view compressed) {
  std::exception_ptr failure;
  Utf8Pieces encoding;
  try {
    gunzip_pieces(compressed, std::numeric_limits<std::size_t>::max(), PIECE_SIZE,
                  [&](std::string_view piece) {
                    if (!encoding.add(piece)) throw InvalidText{};
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock,
                                  [this] { return stopped_ || ready_.size() < PIECES_AHEAD; });
                    if (stopped_) throw Stopped{};
                    std::string buffer;
                    if (!spare_.empty()) {
                      buffer = std::move(spare_.back());
                      spare_.pop_back();
                    }
                    buffer.assign(piece);
                    ready_.push_back(std::move(buffer));
                    changed_.notify_all();
                  });
    if (!encoding.complete()) throw InvalidText{};
  } catch (const Stopped&) {
  } catch (...) {
    failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  failure_ = failure;
  ended_ = true;
  changed_.notify_all();
}

bool InflatingPieces::next_piece() {
  std::unique_lock lock(mutex_);
  taken_before_ += reading_.size();
  if (!reading_.empty()) spare_.push_back(std::move(reading_));
  reading_.clear();
  begin_ = next_ = end_ = nullptr;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return false;
  reading_ = std::move(ready_.front());
  ready_.pop_front();
  begin_ = next_ = reading_.data();
  end_ = begin_ + reading_.size();
  return true;
}

bool InflatingPieces::finished() {
  if (next_ != end_ || next_piece()) return false;
  const std::lock_guard lock(mutex_);
  return ended_ && !failure_;
}

}  // namespace common
