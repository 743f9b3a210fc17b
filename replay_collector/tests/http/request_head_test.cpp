/*
 * Checks how the bytes of a request become a head, a refusal with a status, or a silent close.
 * parse() runs a string through a FakeConnection and a RequestReader into read_request_head(), and
 * the tests look at the outcome. Other tests set a target by hand to check how it is split, or
 * keep the reader to see what is left after the head.
 */
#include "http/request_head.h"

#include <gtest/gtest.h>

#include "fake_connection.h"

namespace replay_collector {
namespace {

using HeadKind = HeadOutcome::Kind;

// The connection and the reader are gone when this returns, so the outcome must own its strings
// and not point into their buffers. Input comes in pieces of at most 7 bytes, so most lines span
// several reads.
HeadOutcome parse(const std::string& bytes) {
  FakeConnection connection(bytes);
  RequestReader reader(connection);
  return read_request_head(reader);
}

// The names differ, X-0, X-1 and so on, and the lines are short, so only their number can cause a
// refusal.
std::string header_lines(std::size_t count) {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines += "X-" + std::to_string(i) + ": v\r\n";
  return lines;
}

// The table also fixes the order of the checks. The version comes before the word count, so "A B C
// HTTP/3.0" gives 505 and not 400. The header lines come before the method, so HEAD with 101 of
// them gives 431 and not 501. The method is reported only once the request line has been accepted
// in form, so it is empty for 400, 414 and 505.
TEST(RequestHead, RefusalsAndAcceptedLines) {
  struct Case {
    const char* name;
    std::string bytes;
    HeadKind kind;
    int status;  // for refusals
    const char* refused_method;
  };
  // The target alone fills the limit, so any line that contains it is too long.
  const std::string long_target(MAX_HEAD_LINE, 'a');
  const Case cases[] = {
      {"plain GET", "GET /api/state HTTP/1.0\r\n\r\n", HeadKind::request, 0, ""},
      {"POST with HTTP/1.1", "POST /x HTTP/1.1\r\nHost: h\r\n\r\n", HeadKind::request, 0, ""},
      {"bare line ends", "GET / HTTP/1.0\nHost: h\n\n", HeadKind::request, 0, ""},
      {"two-word GET", "GET /\r\n\r\n", HeadKind::request, 0, ""},
      {"leading zeros in version", "GET / HTTP/001.01\r\n\r\n", HeadKind::request, 0, ""},
      {"head cut off before the blank line", "GET / HTTP/1.0\r\nHost: h\r\n", HeadKind::request, 0,
       ""},
      {"empty stream", "", HeadKind::closed, 0, ""},
      {"blank request line", "\r\n", HeadKind::closed, 0, ""},
      {"blanks only", "  \t \r\n", HeadKind::closed, 0, ""},
      {"HEAD", "HEAD / HTTP/1.0\r\n\r\n", HeadKind::refused, 501, "HEAD"},
      {"PUT", "PUT / HTTP/1.0\r\n\r\n", HeadKind::refused, 501, "PUT"},
      {"OPTIONS", "OPTIONS * HTTP/1.1\r\n\r\n", HeadKind::refused, 501, "OPTIONS"},
      {"lower-case get", "get / HTTP/1.0\r\n\r\n", HeadKind::refused, 501, "get"},
      {"two-word POST", "POST /\r\n\r\n", HeadKind::refused, 400, ""},
      {"one word", "GET\r\n\r\n", HeadKind::refused, 400, ""},
      {"four words", "GET / x HTTP/1.0\r\n\r\n", HeadKind::refused, 400, ""},
      {"not HTTP", "GET / FTP/1.0\r\n\r\n", HeadKind::refused, 400, ""},
      {"version without dot", "GET / HTTP/1\r\n\r\n", HeadKind::refused, 400, ""},
      {"version with two dots", "GET / HTTP/1.1.1\r\n\r\n", HeadKind::refused, 400, ""},
      {"version with letters", "GET / HTTP/1.x\r\n\r\n", HeadKind::refused, 400, ""},
      {"version with sign", "GET / HTTP/+1.0\r\n\r\n", HeadKind::refused, 400, ""},
      {"lower-case protocol", "GET / http/1.0\r\n\r\n", HeadKind::refused, 400, ""},
      {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", HeadKind::refused, 505, ""},
      {"HTTP/10.0", "GET / HTTP/10.0\r\n\r\n", HeadKind::refused, 505, ""},
      {"HTTP/02.0", "GET / HTTP/02.0\r\n\r\n", HeadKind::refused, 505, ""},
      {"HTTP/1.99", "GET / HTTP/1.99\r\n\r\n", HeadKind::request, 0, ""},
      {"version checked before the word count", "A B C HTTP/3.0\r\n\r\n", HeadKind::refused, 505,
       ""},
      {"request line too long", "GET /" + long_target + " HTTP/1.0\r\n\r\n", HeadKind::refused, 414,
       ""},
      {"header line too long", "GET / HTTP/1.0\r\nX: " + long_target + "\r\n\r\n",
       HeadKind::refused, 431, "GET"},
      {"100 header lines", "GET / HTTP/1.0\r\n" + header_lines(100) + "\r\n", HeadKind::request, 0,
       ""},
      {"101 header lines", "GET / HTTP/1.0\r\n" + header_lines(101) + "\r\n", HeadKind::refused,
       431, "GET"},
      {"too many headers on a HEAD", "HEAD / HTTP/1.0\r\n" + header_lines(101) + "\r\n",
       HeadKind::refused, 431, "HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeadOutcome outcome = parse(c.bytes);
    EXPECT_EQ(outcome.kind, c.kind);
    // Status and method are compared for refusals only; in the other rows the 0 and the empty text
    // are not checked.
    if (c.kind == HeadKind::refused) {
      EXPECT_EQ(outcome.status, c.status);
      EXPECT_EQ(outcome.method, c.refused_method);
    }
  }
}

// The fixed parts take 5 and 11 bytes, the latter including CR and LF, so the filler brings the
// line to exactly MAX_HEAD_LINE. One more byte gives 414.
TEST(RequestHead, LineLimitCountsTheLineEnd) {
  const std::string prefix = "GET /";
  const std::string suffix = " HTTP/1.0\r\n";
  const std::string fits(MAX_HEAD_LINE - prefix.size() - suffix.size(), 'a');
  EXPECT_EQ(parse(prefix + fits + suffix + "\r\n").kind, HeadKind::request);
  EXPECT_EQ(parse(prefix + fits + "a" + suffix + "\r\n").status, 414);
}

// Slashes at the start of the target shrink to one, while those further in stay. A folded value
// keeps its line end and the blanks of the second line. The line without a colon ends the headers
// without refusing the request, so After is not found.
TEST(RequestHead, HeadersAsAMailParserReadsThem) {
  const HeadOutcome outcome = parse(
      "POST //api//exit?x=1#frag HTTP/1.0\r\n"
      "host: 127.0.0.1:8765\r\n"
      "Origin:\t  http://a  \r\n"
      "X-Folded: one\r\n"
      "  two\r\n"
      "Host: second\r\n"
      "Not a header line\r\n"
      "After: ignored\r\n"
      "\r\n"
      "{\"body\": 1}");
  // The head is only worth reading for an accepted request, so the test stops here otherwise.
  ASSERT_EQ(outcome.kind, HeadKind::request);
  const RequestHead& head = outcome.head;
  EXPECT_EQ(head.method, "POST");
  EXPECT_EQ(head.target, "/api//exit?x=1#frag");
  EXPECT_EQ(head.path(), "/api//exit");
  EXPECT_EQ(head.query(), "x=1");
  EXPECT_EQ(head.header("HOST"), "127.0.0.1:8765");  // the first of two
  EXPECT_EQ(head.header("origin"), "http://a  ");    // trailing blanks are kept
  EXPECT_EQ(head.header("X-Folded"), "one\r\n  two");
  EXPECT_FALSE(head.header("After"));
  EXPECT_FALSE(head.header("Content-Length"));
}

// The fragment is cut off first: in "/a#b?c" the question mark belongs to it, and the query is
// empty. An absolute target loses its scheme and host, and a lone "*" passes through unchanged.
TEST(RequestHead, PathOfTheTarget) {
  struct Case {
    std::string target;
    std::string path;
    std::string query;
  };
  const Case cases[] = {
      {"/api/state", "/api/state", ""},
      {"/api/state?", "/api/state", ""},
      {"/api/ticket?ticket=a&b=c", "/api/ticket", "ticket=a&b=c"},
      {"/a#b?c", "/a", ""},
      {"http://127.0.0.1:8765/api/state?x", "/api/state", "x"},
      {"/", "/", ""},
      {"*", "*", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RequestHead head;
    head.target = c.target;
    EXPECT_EQ(head.path(), c.path);
    EXPECT_EQ(head.query(), c.query);
  }
}

// One byte per read splits the input at every possible place, including between CR and LF.
TEST(RequestHead, OnlyTheHeadIsRead) {
  FakeConnection connection("POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\nbody", 1);
  RequestReader reader(connection);
  ASSERT_EQ(read_request_head(reader).kind, HeadKind::request);
  // The body has to be read through the same reader, which may hold bytes from beyond the head.
  // Asking for 10 when 4 are left returns those 4 and does not fail.
  EXPECT_EQ(reader.read_exact(10), "body");
}

}  // namespace
}  // namespace replay_collector
