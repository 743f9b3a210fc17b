#pragma once
// Reading one HTTP/1.0 request head: the request line and the header lines,
// with the HTTP layer's own refusals (400, 414, 431, 501, 505).
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace replay_collector {

inline constexpr std::size_t MAX_HEAD_LINE = 65536;  // bytes, line end included
inline constexpr std::size_t MAX_HEADER_LINES = 100;

// The connection was dropped while its request was still being read: its
// time ran out, or the server needed its place. It gets no reply.
class RequestDropped : public std::runtime_error {
 public:
  RequestDropped() : std::runtime_error("request dropped") {}
};

// The bytes of one connection as the server reads them.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at least one byte into `buffer`, or returns 0 at the end of the
  // stream. Fails with RequestDropped when the connection was dropped.
  virtual std::size_t read_some(char* buffer, std::size_t size) = 0;
  // The request has been read as far as it will be: from now on the
  // connection is being answered and is no longer dropped. Fails with
  // RequestDropped when it was dropped before.
  virtual void end_of_request() {}
};

// Buffered reading of lines and of a body of known length.
class RequestReader {
 public:
  explicit RequestReader(ByteSource& source) : source_(source) {}
  // The next line with its line end ("\n"), or what remains at the end of the
  // stream; reads at most `limit` bytes.
  std::string read_line(std::size_t limit);
  // Exactly `size` bytes, or fewer when the stream ends first.
  std::string read_exact(std::size_t size);
  // See ByteSource::end_of_request.
  void end_of_request() { source_.end_of_request(); }

 private:
  bool fill();
  ByteSource& source_;
  std::string buffer_;
  std::size_t position_ = 0;
};

struct RequestHead {
  std::string method;
  std::string target;   // as sent, with a leading run of slashes reduced to one
  std::string version;  // empty for a two-word request line
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent

  // The first header of that name, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
  // The path and the query components of the target (no decoding).
  std::string path() const;
  std::string query() const;
};

struct HeadOutcome {
  enum class Kind { request, refused, closed };
  Kind kind = Kind::closed;
  RequestHead head;    // for Kind::request
  int status = 0;      // for Kind::refused
  std::string method;  // for Kind::refused: the method, when the line had one
};

// Reads a request head. An empty request line (or an immediate end of the
// stream) closes the connection without a reply.
HeadOutcome read_request_head(RequestReader& reader);

}  // namespace replay_collector
