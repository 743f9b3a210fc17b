/*
 * Inflates gzip text on a second thread while readers already work on what has come out.
 * InflatingText fills one buffer of the largest allowed size, so its views stay valid as more
 * arrives; InflatingPieces keeps a short queue that several readers go through, each at its own
 * pace. A mutex guards the progress, and the end is signalled even after an exception, so no
 * reader waits on a dead inflation. A reader of InflatingPieces that quits early must call
 * leave(), or the full queue stalls the others.
 */
#include "common/inflating_text.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/gzip.h"
#include "common/utf8.h"

namespace common {
namespace {

// Small enough to be read while still in the cache it was inflated into.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;
// Must be at least two: a reader's last piece stays queued while it waits for the next, so with
// one place both sides would wait forever.
constexpr std::size_t PIECES_AHEAD = 4;

// Thrown into an inflation to end it early: the reader wants no more, or the
// text is no UTF-8.
struct Stopped {};
struct InvalidText {};

}  // namespace

InflatingText::InflatingText(std::string_view compressed, std::size_t max_output)
    : buffer_(new char[max_output]),
      inflater_([this, compressed, max_output] { inflate(compressed, max_output); }) {}

InflatingText::~InflatingText() {
  // Already joined if text() ran; otherwise this waits for the whole inflation, which has no early
  // stop here.
  if (inflater_.joinable()) inflater_.join();
}

void InflatingText::inflate(std::string_view compressed, std::size_t max_output) {
  std::exception_ptr failure;
  try {
    gunzip_pieces_into(compressed, buffer_.get(), max_output, PIECE_SIZE,
                       [&](std::string_view piece) {
                         const std::lock_guard lock(mutex_);
                         inflated_ += piece.size();
                         grown_.notify_all();
                       });
  } catch (...) {
    failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  failure_ = failure;
  ended_ = true;
  grown_.notify_all();
}

// Returns all that has come since the last call, so a slow reader gets several pieces as one view.
// Empty only once the inflation has ended.
std::string_view InflatingText::take_piece() {
  std::string_view piece;
  {
    std::unique_lock lock(mutex_);
    grown_.wait(lock, [this] { return inflated_ != taken_ || ended_; });
    piece = std::string_view(buffer_.get() + taken_, inflated_ - taken_);
    taken_ = inflated_;
  }
  // Checked here, on the reader's side: the inflation is the slower of the two.
  utf8_ = utf8_ && encoding_.add(piece);
  return piece;
}

std::string_view InflatingText::text() {
  if (inflater_.joinable()) inflater_.join();
  if (failure_) std::rethrow_exception(failure_);
  return {buffer_.get(), inflated_};
}

InflatingPieces::InflatingPieces(std::string_view compressed, std::size_t readers)
    : next_(readers, 0), inflater_([this, compressed] { inflate(compressed); }) {}

InflatingPieces::~InflatingPieces() {
  // Must precede the join: an inflation waiting at a full queue would never end.
  stop();
  inflater_.join();
}

void InflatingPieces::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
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
                                  [this] { return stopped_ || pieces_.size() < PIECES_AHEAD; });
                    if (stopped_) throw Stopped{};
                    std::string buffer;
                    if (!spare_.empty()) {
                      buffer = std::move(spare_.back());
                      spare_.pop_back();
                    }
                    buffer.assign(piece);
                    pieces_.push_back(std::move(buffer));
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

void InflatingPieces::recycle() {
  // The slowest reader decides. With next_ {3, 2} and first_ 0 only piece 0 goes, as the second
  // reader still holds piece 1.
  const std::size_t released = *std::min_element(next_.begin(), next_.end());
  // A reader holds the piece before its next until it asks again.
  while (!pieces_.empty() && first_ + 1 < released) {
    spare_.push_back(std::move(pieces_.front()));
    pieces_.pop_front();
    ++first_;
  }
  changed_.notify_all();
}

std::string_view InflatingPieces::take_piece(std::size_t reader) {
  std::unique_lock lock(mutex_);
  std::size_t& next = next_[reader];
  changed_.wait(lock, [&] { return stopped_ || next < first_ + pieces_.size() || ended_; });
  // Empty means a stop, the end or a failure alike; finished() tells them apart.
  if (stopped_ || next >= first_ + pieces_.size()) return {};
  const std::string& piece = pieces_[next - first_];
  ++next;
  recycle();
  return piece;
}

void InflatingPieces::leave(std::size_t reader) {
  const std::lock_guard lock(mutex_);
  // The largest index cannot be the minimum while another reader remains, so this one no longer
  // holds pieces back.
  next_[reader] = std::numeric_limits<std::size_t>::max();
  recycle();
}

bool InflatingPieces::finished(std::size_t reader) {
  if (!take_piece(reader).empty()) return false;
  const std::lock_guard lock(mutex_);
  return ended_ && !failure_ && !stopped_;
}

}  // namespace common
