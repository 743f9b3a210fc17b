#pragma once
// The replay document's text as a second thread inflates it and checks its
// encoding, read as a RapidJSON input stream: inflating and reading overlap,
// and the whole text is never held at once.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace collect_landings {

class InflatingStream {
 public:
  using Ch = char;

  // `compressed` (a gzip stream, inflated without a cap) must outlive this.
  explicit InflatingStream(std::string_view compressed);
  InflatingStream(const InflatingStream&) = delete;
  InflatingStream& operator=(const InflatingStream&) = delete;
  // Stops the inflation where it is and waits for its thread.
  ~InflatingStream();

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

}  // namespace collect_landings
