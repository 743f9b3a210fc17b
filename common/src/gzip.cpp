#include "common/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "common/errors.h"

namespace common {
namespace {

constexpr unsigned char FLAG_HCRC = 0x02;
constexpr unsigned char FLAG_EXTRA = 0x04;
constexpr unsigned char FLAG_NAME = 0x08;
constexpr unsigned char FLAG_COMMENT = 0x10;
constexpr unsigned char METHOD_DEFLATE = 8;
constexpr std::size_t MIN_FIRST_CHUNK = 64 * 1024;
// Beyond this ratio (far above what JSON reaches) the length field is not
// trusted for the first allocation: a forged trailer must not reserve
// gigabytes for a small stream. The buffer then grows as output appears.
constexpr std::size_t MAX_TRUSTED_RATIO = 64;
// zlib counts in 32-bit units; feed it at most this much per call.
constexpr std::size_t ZLIB_STEP = UINT_MAX;

[[noreturn]] void cut_short() {
  throw GzipDataError("Compressed file ended before the end-of-stream marker was reached");
}

std::string hex32(std::uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

// Reads the stream front to back; every read past the end is "cut short".
class Input {
 public:
  explicit Input(std::string_view data) : data_(data) {}
  bool at_end() const { return pos_ == data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  const unsigned char* cursor() const {
    return reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
  }
  void skip(std::size_t n) {
    if (n > remaining()) cut_short();
    pos_ += n;
  }
  unsigned char byte() {
    if (at_end()) cut_short();
    return static_cast<unsigned char>(data_[pos_++]);
  }
  std::uint32_t le32() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8)
      value |= static_cast<std::uint32_t>(byte()) << shift;
    return value;
  }
  void skip_zero_string() {
    while (byte() != 0) {
    }
  }
  void skip_zeros() {
    while (!at_end() && data_[pos_] == '\0') ++pos_;
  }
  std::string_view peek(std::size_t n) const { return data_.substr(pos_, n); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::string describe_bytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

void read_member_header(Input& in) {
  const std::string_view magic = in.peek(2);
  if (magic != "\x1f\x8b") throw IoError("Not a gzipped file (b'" + describe_bytes(magic) + "')");
  in.skip(2);
  const unsigned char method = in.byte();
  const unsigned char flags = in.byte();
  in.skip(6);  // modification time, extra flags, operating system
  if (method != METHOD_DEFLATE) throw IoError("Unknown compression method");
  if (flags & FLAG_EXTRA) {
    const std::size_t length = in.byte();
    in.skip(length | static_cast<std::size_t>(in.byte()) << 8);
  }
  if (flags & FLAG_NAME) in.skip_zero_string();
  if (flags & FLAG_COMMENT) in.skip_zero_string();
  if (flags & FLAG_HCRC) in.skip(2);
}

// A first guess of the output size, so that a whole stream usually inflates
// into one allocation: the length field of the last member's trailer when it
// is plausible for the input size, otherwise four times the input.
std::size_t expected_output(std::string_view data) {
  const std::size_t most = data.size() * MAX_TRUSTED_RATIO;
  if (data.size() >= 18) {
    std::size_t length = 0;
    for (std::size_t k = 1; k <= 4; ++k)
      length = length << 8 | static_cast<unsigned char>(data[data.size() - k]);
    if (length > 0 && length <= most) return std::max(length, MIN_FIRST_CHUNK);
  }
  return std::max(data.size() * 4, MIN_FIRST_CHUNK);
}

// The output buffer grows geometrically but never past the cap; each
// growth allocates exactly the new size so the capacity obeys the cap too.
class CappedOutput {
 public:
  CappedOutput(std::size_t cap, std::size_t first_size) : cap_(cap), first_size_(first_size) {}
  bool full() const { return used_ == cap_; }
  unsigned char* free_space(std::size_t& length) {
    if (used_ == buffer_.size()) grow();
    length = buffer_.size() - used_;
    return reinterpret_cast<unsigned char*>(buffer_.data()) + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  std::string take() {
    buffer_.resize(used_);
    return std::move(buffer_);
  }

 private:
  void grow() {
    const std::size_t wanted = buffer_.empty() ? first_size_ : buffer_.size() * 2;
    const std::size_t size = std::min(cap_, std::max(wanted, buffer_.size()));
    std::string bigger;
    bigger.reserve(size);
    bigger.assign(buffer_, 0, used_);
    bigger.resize(size);
    buffer_.swap(bigger);
  }

  std::size_t cap_;
  std::size_t first_size_;
  std::size_t used_ = 0;
  std::string buffer_;
};

// Output handed on in pieces of a fixed size as they fill, never held whole;
// counted against the cap all the same.
class PieceOutput {
 public:
  PieceOutput(std::size_t cap, std::size_t piece_size, const GunzipPieceSink& take)
      : cap_(cap), piece_(std::min(cap, std::max<std::size_t>(piece_size, 1)), '\0'), take_(take) {}
  bool full() const { return total_ == cap_; }
  unsigned char* free_space(std::size_t& length) {
    if (used_ == piece_.size()) hand_on();
    length = std::min(piece_.size() - used_, cap_ - total_);
    return reinterpret_cast<unsigned char*>(piece_.data()) + used_;
  }
  void commit(std::size_t n) {
    used_ += n;
    total_ += n;
  }
  void hand_on() {
    if (used_ != 0) take_(std::string_view(piece_.data(), used_));
    used_ = 0;
  }

 private:
  std::size_t cap_;
  std::string piece_;
  const GunzipPieceSink& take_;
  std::size_t used_ = 0;
  std::size_t total_ = 0;
};

// Output inflated straight into the caller's buffer, handed on in pieces of
// a fixed size as they fill: each the part of the buffer after the one before.
class BufferOutput {
 public:
  BufferOutput(char* buffer, std::size_t cap, std::size_t piece_size, const GunzipPieceSink& take)
      : buffer_(buffer),
        cap_(cap),
        piece_size_(std::max<std::size_t>(piece_size, 1)),
        take_(take) {}
  bool full() const { return used_ == cap_; }
  unsigned char* free_space(std::size_t& length) {
    if (used_ - handed_ == piece_size_) hand_on();
    length = std::min(piece_size_ - (used_ - handed_), cap_ - used_);
    return reinterpret_cast<unsigned char*>(buffer_) + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  void hand_on() {
    if (used_ != handed_) take_(std::string_view(buffer_ + handed_, used_ - handed_));
    handed_ = used_;
  }

 private:
  char* buffer_;
  std::size_t cap_;
  std::size_t piece_size_;
  const GunzipPieceSink& take_;
  std::size_t used_ = 0;
  std::size_t handed_ = 0;
};

class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates one raw deflate member from `in` into `out`. Returns true when
  // the member ended below the cap, false when the output reached the cap.
  template <class Output>
  bool member(Input& in, Output& out, std::uint32_t& crc, std::uint32_t& length) {
    inflateReset(&stream_);
    crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    length = 0;
    for (;;) {
      if (out.full()) return false;
      std::size_t space = 0;
      unsigned char* target = out.free_space(space);
      const std::size_t offered = std::min(in.remaining(), ZLIB_STEP);
      stream_.next_in = const_cast<unsigned char*>(in.cursor());
      stream_.avail_in = static_cast<uInt>(offered);
      stream_.next_out = target;
      stream_.avail_out = static_cast<uInt>(std::min(space, ZLIB_STEP));
      const uInt given_out = stream_.avail_out;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      in.skip(offered - stream_.avail_in);
      const std::size_t produced = given_out - stream_.avail_out;
      crc = static_cast<std::uint32_t>(crc32(crc, target, static_cast<uInt>(produced)));
      length += static_cast<std::uint32_t>(produced);
      out.commit(produced);
      switch (status) {
        case Z_OK:
          break;
        // A member that ends exactly at the cap is not verified either: the
        // caller cannot tell it from a longer one.
        case Z_STREAM_END:
          return !out.full();
        // No progress possible although output space was offered.
        case Z_BUF_ERROR:
          cut_short();
        case Z_MEM_ERROR:
          throw std::bad_alloc();
        default:
          throw GzipDataError("Error " + std::to_string(status) + " while decompressing data: " +
                              (stream_.msg ? stream_.msg : "invalid data"));
      }
    }
  }

 private:
  z_stream stream_{};
};

// Members in a row, zero padding between them, and their checks.
template <class Output>
void inflate_members(std::string_view data, Output& out) {
  Input in(data);
  Inflater inflater;
  for (bool first = true;; first = false) {
    // Zero bytes may pad the stream after a member.
    if (!first) in.skip_zeros();
    if (in.at_end() || out.full()) break;
    read_member_header(in);
    std::uint32_t crc = 0, length = 0;
    if (!inflater.member(in, out, crc, length)) break;
    const std::uint32_t stored_crc = in.le32();
    const std::uint32_t stored_length = in.le32();
    if (stored_crc != crc)
      throw IoError("CRC check failed " + hex32(stored_crc) + " != " + hex32(crc));
    if (stored_length != length) throw IoError("Incorrect length of data produced");
  }
}

}  // namespace

std::string gunzip(std::string_view data, std::size_t max_output) {
  CappedOutput out(max_output, expected_output(data));
  inflate_members(data, out);
  return out.take();
}

void gunzip_pieces(std::string_view data, std::size_t max_output, std::size_t piece_size,
                   const GunzipPieceSink& take) {
  PieceOutput out(max_output, piece_size, take);
  inflate_members(data, out);
  out.hand_on();
}

void gunzip_pieces_into(std::string_view data, char* buffer, std::size_t max_output,
                        std::size_t piece_size, const GunzipPieceSink& take) {
  BufferOutput out(buffer, max_output, piece_size, take);
  inflate_members(data, out);
  out.hand_on();
}

}  // namespace common
