#pragma once
// A gzip stream inflated by a second thread while a reader takes the text as
// a RapidJSON input stream, so that reading overlaps inflating; the thread
// also checks that the text is UTF-8. InflatingText keeps the whole text (up
// to a cap) for views into it; InflatingPieces hands it on in pieces used
// again once read, so that it is never held whole, however long.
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

namespace common {

class InflatingText {
 public:
  using Ch = char;

  // As gunzip(compressed, max_output), whose max_output bytes are set aside
  // at once (memory that stays untouched until inflated into). `compressed`
  // must outlive this.
  InflatingText(std::string_view compressed, std::size_t max_output);
  InflatingText(const InflatingText&) = delete;
  InflatingText& operator=(const InflatingText&) = delete;
  ~InflatingText();

  // The next character, '\0' past the end; waits while the inflation is
  // behind. Called for every character: kept inline in the reader's loop.
  [[gnu::always_inline]] Ch Peek() { return next_ != end_ || more() ? *next_ : '\0'; }
  [[gnu::always_inline]] Ch Take() { return next_ != end_ || more() ? *next_++ : '\0'; }
  std::size_t Tell() const { return static_cast<std::size_t>(next_ - buffer_.get()); }

  // RapidJSON's writing half, which reading never uses.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

  // The start of the text, which grows to at most max_output bytes.
  const char* data() const { return buffer_.get(); }

  // Waits for the inflation to end and fails as gunzip fails; the text.
  std::string_view text();
  // After text(): whether the text is UTF-8 (checked while inflating).
  bool is_utf8() const { return utf8_; }

 private:
  bool more();
  void inflate(std::string_view compressed, std::size_t max_output);

  std::unique_ptr<char[]> buffer_;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::size_t inflated_ = 0;
  bool ended_ = false;
  bool utf8_ = false;
  std::exception_ptr failure_;
  const char* next_;
  const char* end_;
  std::thread inflater_;  // last: starts once the rest is in place
};

class InflatingPieces {
 public:
  using Ch = char;

  // `compressed` (a gzip stream, inflated without a cap) must outlive this.
  explicit InflatingPieces(std::string_view compressed);
  InflatingPieces(const InflatingPieces&) = delete;
  InflatingPieces& operator=(const InflatingPieces&) = delete;
  // Stops the inflation where it is and waits for its thread.
  ~InflatingPieces();

  // The next character, '\0' past the end. Called for every character of
  // the text: kept inline in the reader's loop.
  [[gnu::always_inline]] Ch Peek() { return next_ != end_ || next_piece() ? *next_ : '\0'; }
  [[gnu::always_inline]] Ch Take() { return next_ != end_ || next_piece() ? *next_++ : '\0'; }
  std::size_t Tell() const { return taken_before_ + static_cast<std::size_t>(next_ - begin_); }

  // Every character taken, and the stream inflated without failure into
  // valid UTF-8 (a zero byte in the text reads as its end, as in a memory
  // stream).
  bool finished();

  // RapidJSON's writing half, which reading never uses.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  bool next_piece();
  void inflate(std::string_view compressed);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> ready_;   // inflated, not yet read
  std::vector<std::string> spare_;  // read, for the next pieces
  std::string reading_;
  bool ended_ = false;    // the inflation's thread is done
  bool stopped_ = false;  // the reader wants no more
  std::exception_ptr failure_;
  const char* begin_ = nullptr;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::size_t taken_before_ = 0;
  std::thread inflater_;  // last: starts once the rest is in place
};

}  // namespace common
