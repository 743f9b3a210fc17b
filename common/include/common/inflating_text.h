#pragma once
// A gzip stream inflated by a second thread into one buffer that a reader
// takes as it fills, as a RapidJSON input stream: reading overlaps
// inflating, and the whole text stays for views into it.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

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

}  // namespace common
