/*
 * Inflates a gzip stream on a second thread and hands the text to a reader through a bounded
 * queue. The inflating side fills ready_, the reading side takes pieces from its front and returns
 * used buffers through spare_. One mutex guards the queues and flags, and one condition variable
 * signals in both directions. A failure shows up only after the pieces before it were read, so a
 * reader must ask finished() before relying on the text.
 */
#include "inflating_stream.h"

#include <limits>
#include <utility>

#include "common/gzip.h"
#include "common/utf8.h"

namespace collect_landings {
namespace {

// Small enough to be read while still in the cache it was written to.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;
// With pieces of 256 KiB, at most 2 MiB wait for the reader.
constexpr std::size_t PIECES_AHEAD = 8;

// Thrown into the inflation to end it early: the reader wants no more, or
// the text is no UTF-8.
struct Stopped {};
struct InvalidText {};

}  // namespace

InflatingStream::InflatingStream(std::string_view compressed)
    : inflater_([this, compressed] { inflate(compressed); }) {}

InflatingStream::~InflatingStream() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  // The lock must be released by now: the thread takes it to see stopped_.
  inflater_.join();
}

void InflatingStream::inflate(std::string_view compressed) {
  std::exception_ptr failure;
  common::Utf8Pieces encoding;
  try {
    common::gunzip_pieces(compressed, std::numeric_limits<std::size_t>::max(), PIECE_SIZE,
                          [&](std::string_view piece) {
                            if (!encoding.add(piece)) throw InvalidText{};
                            std::unique_lock lock(mutex_);
                            changed_.wait(
                                lock, [this] { return stopped_ || ready_.size() < PIECES_AHEAD; });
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

bool InflatingStream::next_piece() {
  std::unique_lock lock(mutex_);
  taken_before_ += reading_.size();
  if (!reading_.empty()) spare_.push_back(std::move(reading_));
  reading_.clear();
  // Equal pointers send the next Peek or Take back here, and leave Tell at taken_before_ alone.
  begin_ = next_ = end_ = nullptr;
  changed_.notify_all();
  // Pieces queued before a failure are still handed out; false comes once the queue is empty as
  // well.
  changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return false;
  reading_ = std::move(ready_.front());
  ready_.pop_front();
  begin_ = next_ = reading_.data();
  end_ = begin_ + reading_.size();
  return true;
}

bool InflatingStream::finished() {
  if (next_ != end_ || next_piece()) return false;
  const std::lock_guard lock(mutex_);
  return ended_ && !failure_;
}

}  // namespace collect_landings
