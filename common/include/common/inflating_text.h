#pragma once
// A gzip stream inflated by a second thread while a reader takes the text, so
// that reading overlaps inflating; the text is checked to be UTF-8 too.
// InflatingText keeps the whole text (up to a cap) for views into it;
// InflatingPieces hands it on in pieces used again once read, so that it is
// never held whole, however long.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/utf8.h"

namespace common {

class InflatingText {
 public:
  // As gunzip(compressed, max_output), whose max_output bytes are set aside
  // at once (memory that stays untouched until inflated into). `compressed`
  // must outlive this.
  InflatingText(std::string_view compressed, std::size_t max_output);
  InflatingText(const InflatingText&) = delete;
  InflatingText& operator=(const InflatingText&) = delete;
  ~InflatingText();

  // The text inflated since the last call, waiting while the inflation is
  // behind; empty at the end. The pieces lie one after the other in memory
  // and stay valid: the text is kept whole.
  std::string_view take_piece();

  // Waits for the inflation to end and fails as gunzip fails; the text.
  std::string_view text();
  // Once every piece is taken: whether the text is UTF-8 (checked as the
  // pieces are taken).
  bool is_utf8() const { return utf8_ && encoding_.complete(); }

 private:
  void inflate(std::string_view compressed, std::size_t max_output);

  std::unique_ptr<char[]> buffer_;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::size_t inflated_ = 0;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::size_t taken_ = 0;
  Utf8Pieces encoding_;  // of the pieces taken
  bool utf8_ = true;
  std::thread inflater_;  // last: starts once the rest is in place
};

class InflatingPieces {
 public:
  // `compressed` (a gzip stream, inflated without a cap) must outlive this.
  // Each of the `readers` takes every piece; a piece is used again once
  // all have taken the next.
  InflatingPieces(std::string_view compressed, std::size_t readers);
  InflatingPieces(const InflatingPieces&) = delete;
  InflatingPieces& operator=(const InflatingPieces&) = delete;
  // Stops the inflation where it is and waits for its thread.
  ~InflatingPieces();

  // The reader's next piece of the text, waiting while the inflation is
  // behind; empty at the end, and once stopped. A piece stays valid until
  // the reader's next call.
  std::string_view take_piece(std::size_t reader);

  // The reader wants no more pieces: the others go on without it.
  void leave(std::size_t reader);

  // Ends the inflation early: every reader's next piece is empty.
  void stop();

  // The reader took every piece, and the stream was inflated whole, without
  // failure, into valid UTF-8.
  bool finished(std::size_t reader);

 private:
  void inflate(std::string_view compressed);
  // Holding the lock: pieces no reader holds any more go to spare_.
  void recycle();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;  // inflated, not yet taken by every reader
  std::size_t first_ = 0;           // the number of the piece at pieces_' front
  std::vector<std::size_t> next_;   // each reader's next piece
  std::vector<std::string> spare_;  // taken by all, for the next pieces
  bool ended_ = false;              // the inflation's thread is done
  bool stopped_ = false;            // the readers want no more
  std::exception_ptr failure_;
  std::thread inflater_;  // last: starts once the rest is in place
};

}  // namespace common
