/*
 * Drives validate_response with bodies built from the inside out: a replay document is gzipped,
 * base64-encoded and placed in the replayData field of a JSON response. A test can step in at each
 * layer, to damage the document, the gzip stream or the body itself. Accepted bodies are judged by
 * the map id and player count returned, refused ones by expect_failure, which sorts the exception
 * into a Kind and compares its message. Several cases hold two faults or sit right at a limit, so
 * they also fix which check comes first.
 */
#include "replay_collector/replay_payload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "common/utf8.h"
#include "gzip_maker.h"

namespace replay_collector {
namespace {

using test_support::gzip_member;

const std::string TOO_BIG = "리플레이 응답은 최대 3MB까지 보관합니다.";
const std::string NOT_REPLAY =
    "실제 replayData 응답이 아닙니다. 로그인 HTML이나 오류 응답은 저장하지 않았습니다.";
const std::string TOO_LARGE = "압축 해제 크기가 20MB를 넘습니다.";
const std::string PLAYER_COUNT = "플레이어 수가 지원 범위를 벗어납니다.";

const std::string PLAYER =
    R"({"i": {"n": "p", "t": 1}, "p": {"t": [1.0, 2.0], "x": [10, 11], "y": [20, 21]}, "v": {"t": [], "e": []}})";

// Repeats PLAYER `players` times, with a comma before each copy but the first, so 0 gives an empty
// array. `t` is pasted in as raw JSON, which lets a test pass a wrong type there.
std::string document(int players,
                     const std::string& t = R"({"m": "Baltic_Main", "w": 816000, "h": 816000})") {
  std::string p = "[";
  for (int i = 0; i < players; ++i) p += (i ? ", " : "") + PLAYER;
  return R"({"o": {"v": "v2", "s": 100}, "m": {}, "t": )" + t + R"(, "p": )" + p + "]}";
}

// Takes a finished gzip stream instead of a document, so that tests can pass streams that are cut,
// altered or joined together.
std::string response_for_stream(const std::string& gzip_stream) {
  return R"({"matchId": "match.x", "replayData": ")" + common::base64_encode(gzip_stream) + R"("})";
}

std::string response(const std::string& document_bytes) {
  return response_for_stream(gzip_member(document_bytes));
}

// Pads a document with spaces inside its final brace to exactly `size` bytes.
std::string padded_document(std::size_t size) {
  // `size` must be at least the length of document(3): the subtraction is unsigned and would wrap
  // round. Spaces before the closing brace are plain JSON whitespace, so the document stays valid
  // and still has three players.
  std::string doc = document(3);
  doc.insert(doc.size() - 1, std::string(size - doc.size(), ' '));
  return doc;
}

// `unexpected` stands for any std::exception that none of the three named handlers in
// expect_failure takes.
enum class Kind { validation, format, io, unexpected };

struct FailureCase {
  std::string name;
  std::string body;
  Kind kind;
  std::string message;  // empty: any message
};

// Handlers are tried in order, so std::exception has to come last; placed earlier it would take
// every named type that derives from it and report it as unexpected.
void expect_failure(const FailureCase& c) {
  SCOPED_TRACE(c.name);
  Kind kind;
  std::string message;
  try {
    validate_response(c.body);
    ADD_FAILURE() << "accepted";
    // ADD_FAILURE does not leave the function, and `kind` has no value yet when nothing was
    // thrown.
    return;
  } catch (const collect_landings::ReplayFormatError& e) {
    kind = Kind::format, message = e.what();
  } catch (const common::ValidationError& e) {
    kind = Kind::validation, message = e.what();
  } catch (const common::IoError& e) {
    kind = Kind::io, message = e.what();
  } catch (const std::exception& e) {
    kind = Kind::unexpected, message = e.what();
  }
  EXPECT_EQ(kind, c.kind) << message;
  if (!c.message.empty()) {
    EXPECT_EQ(message, c.message);
  }
}

// Comparing the dumped text fixes the order of the keys as well as their values. The map id is
// passed on as it stands, be it text, null or the number 7; only a missing "m" turns into
// "unknown".
TEST(ValidateResponse, ReturnsMapIdAndPlayerCountInThatOrder) {
  const common::Json result = validate_response(response(document(2)));
  EXPECT_EQ(result.dump(), R"({"map_id":"Baltic_Main","players":2})");
  EXPECT_EQ(validate_response(response(document(1, R"({"w": 1, "h": 1})"))).dump(),
            R"({"map_id":"unknown","players":1})");
  // 150 players is the highest count accepted; 151 is refused in FailureKindsInStepOrder.
  EXPECT_EQ(validate_response(response(document(150, R"({"m": null, "w": 1, "h": 1})"))).dump(),
            R"({"map_id":null,"players":150})");
  // A width given as the text "5" is accepted, since it reads as an integer; "wide" is refused
  // further down.
  EXPECT_EQ(validate_response(response(document(1, R"({"m": 7, "w": "5", "h": 1})"))).dump(),
            R"({"map_id":7,"players":1})");
}

TEST(ValidateResponse, ResponseByteOrderMarkAndSizeBoundary) {
  const std::string body = response(document(2));
  EXPECT_EQ(validate_response("\xEF\xBB\xBF" + body)["players"], 2);
  std::string exact = body;
  // Fills the body up to exactly MAX_BODY with spaces before its closing brace, where JSON ignores
  // them.
  exact.insert(exact.size() - 1, std::string(MAX_BODY - body.size(), ' '));
  ASSERT_EQ(exact.size(), 3'000'000u);
  EXPECT_EQ(validate_response(exact)["players"], 2);
  // A trailing space leaves the JSON valid, so only the size can be the reason for the refusal.
  expect_failure({"one byte over", exact + " ", Kind::validation, TOO_BIG});
  // The size test comes before any decoding.
  expect_failure(
      {"over and garbage", std::string(MAX_BODY + 1, '\xFF'), Kind::validation, TOO_BIG});
}

// The padding is a long run of spaces and shrinks to little under gzip. The body therefore stays
// below MAX_BODY, and the limit being tested is that of the decoded document.
TEST(ValidateResponse, DocumentSizeBoundary) {
  const std::string exact = gzip_member(padded_document(MAX_DECODED), 1);
  EXPECT_EQ(validate_response(response_for_stream(exact))["players"], 3);
  const std::string over = gzip_member(padded_document(MAX_DECODED + 1), 1);
  expect_failure({"one byte over", response_for_stream(over), Kind::validation, TOO_LARGE});
  // Whatever the rest of the stream holds: a bad CRC, junk, a cut member.
  std::string bad_crc = over;
  // A gzip member ends in eight bytes, the CRC-32 and then the length, so this is the first byte
  // of the CRC. Inverting it guarantees a different value.
  bad_crc[bad_crc.size() - 8] = static_cast<char>(~bad_crc[bad_crc.size() - 8]);
  expect_failure({"over, bad crc", response_for_stream(bad_crc), Kind::validation, TOO_LARGE});
  expect_failure(
      {"over, junk after", response_for_stream(over + "junk"), Kind::validation, TOO_LARGE});
  // Thirty bytes cover the second member's 10-byte header and the start of its data, so that
  // member breaks off midway. The size must be reported before this is noticed.
  expect_failure({"over, cut member after", response_for_stream(over + over.substr(0, 30)),
                  Kind::validation, TOO_LARGE});
}

// Members set one after another form a valid gzip stream, so nothing but the decoded size speaks
// against this one. At 4 MiB each, a limit of about 20 MB is reached after some five of the 512.
TEST(ValidateResponse, GzipBombIsCutOffAtTheLimit) {
  // 2 GiB of zeros in 512 members, behind a response under 3,000,000 bytes.
  const std::string member = gzip_member(std::string(4u << 20, '\0'), 9);
  std::string bomb;
  for (int i = 0; i < 512; ++i) bomb += member;
  const std::string body = response_for_stream(bomb);
  // A longer body would be refused with TOO_BIG before any decompression, and the test would miss
  // its point.
  ASSERT_LT(body.size(), MAX_BODY);
  expect_failure({"bomb", body, Kind::validation, TOO_LARGE});
}

// The text in UTF-16 or UTF-32, little or big endian.
std::string encode_wide(const std::string& utf8, int width, bool big_endian) {
  std::string out;
  const auto put = [&](char32_t unit) {
    for (int k = 0; k < width; ++k) {
      // Little endian writes the lowest byte first (shifts 0, 8, ...), big endian the highest (for
      // width 4: 24, 16, 8, 0).
      const int shift = 8 * (big_endian ? width - 1 - k : k);
      out += static_cast<char>((unit >> shift) & 0xFF);
    }
  };
  for (char32_t cp : common::to_code_points(utf8)) {
    // UTF-16 needs a surrogate pair above U+FFFF. For U+1F600 the rest is 0xF600: its upper bits
    // 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
    if (width == 2 && cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

TEST(ValidateResponse, DocumentTextEncodings) {
  const std::string doc = document(2, R"({"m": "바다 \ud83d\ude00 😀", "w": 1, "h": 1})");
  const std::string map = "바다 😀 😀";
  const auto widen = [&](int width, bool big_endian) {
    return encode_wide(doc, width, big_endian);
  };
  // Entries without a byte order mark must be recognised from the text alone. The marks that
  // contain zero bytes are built with an explicit length, as a plain C string would end at the
  // first zero.
  const struct {
    const char* name;
    std::string bytes;
  } accepted[] = {
      {"utf-8", doc},
      {"utf-8 bom", "\xEF\xBB\xBF" + doc},
      {"utf-16-le", widen(2, false)},
      {"utf-16-be", widen(2, true)},
      {"utf-16 bom le", std::string("\xFF\xFE") + widen(2, false)},
      {"utf-16 bom be", std::string("\xFE\xFF") + widen(2, true)},
      {"utf-32-le", widen(4, false)},
      {"utf-32-be", widen(4, true)},
      {"utf-32 bom le", std::string("\xFF\xFE\0\0", 4) + widen(4, false)},
      {"utf-32 bom be", std::string("\0\0\xFE\xFF", 4) + widen(4, true)},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.name);
    const common::Json result = validate_response(response(c.bytes));
    EXPECT_EQ(result["map_id"], map);
    EXPECT_EQ(result["players"], 2);
  }
  // One byte more makes the length odd. The leftover is the last byte, so the range in the message
  // starts and ends at size - 1.
  const std::string odd = widen(2, false) + "x";
  expect_failure({"utf-16 odd length", response(odd), Kind::validation,
                  "'utf-16-le' codec can't decode bytes in position " +
                      std::to_string(odd.size() - 1) + "-" + std::to_string(odd.size() - 1) +
                      ": truncated data"});
  // Offset 2 lies just behind the opening brace, which takes two bytes. The inserted 00 DC is the
  // unit 0xDC00, a low surrogate with no high one before it, reported at bytes 2-3.
  expect_failure({"utf-16 lone low surrogate",
                  response(widen(2, false).insert(2, std::string("\x00\xDC", 2))), Kind::validation,
                  "'utf-16-le' codec can't decode bytes in position 2-3: illegal encoding"});
  // In little endian these four bytes are 0x110000, one past the last code point, U+10FFFF.
  expect_failure({"utf-32 beyond unicode", response(widen(4, false) + std::string("\0\0\x11\0", 4)),
                  Kind::validation, ""});
  // One mark is skipped, as the accepted cases show; a second one counts as text before the
  // document and is refused.
  expect_failure({"double bom", response("\xEF\xBB\xBF\xEF\xBB\xBF" + doc), Kind::validation, ""});
}

// Runs roughly in the order of the steps: body text, replayData, base64, gzip, document text,
// fields, player count. Gzip failures fall into two kinds: a wrong header, junk after the member
// or a CRC mismatch is an io failure, while a cut stream or corrupt deflate data is unexpected.
TEST(ValidateResponse, FailureKindsInStepOrder) {
  const std::string good = gzip_member(document(2));
  std::string crc = good;
  crc[crc.size() - 8] = static_cast<char>(~crc[crc.size() - 8]);
  std::string corrupt = good;
  // Byte 10 is the first after the fixed gzip header. The low three bits of 0x07 are all set: last
  // block, and block type 3, which deflate reserves.
  corrupt[10] = '\x07';
  // "H4sI" is base64 for 1F 8B 08, the gzip magic and the deflate method; the "unknown method"
  // case replaces that third byte. "H4sIAA" has six characters where eight with padding are due. A
  // width of 0.5 becomes 0 as an integer and is refused as a map size.
  const FailureCase cases[] = {
      {"html login page", "<!DOCTYPE html><html></html>", Kind::validation, ""},
      {"not utf-8", "{\"replayData\": \"\xFF\"}", Kind::validation, ""},
      {"empty body", "", Kind::validation, ""},
      {"array", "[1]", Kind::validation, NOT_REPLAY},
      {"no replayData", R"({"data": "x"})", Kind::validation, NOT_REPLAY},
      {"replayData null", R"({"replayData": null})", Kind::validation, NOT_REPLAY},
      {"replayData number", R"({"replayData": 5})", Kind::validation, NOT_REPLAY},
      {"base64 with line break", R"({"replayData": "H4sI\nAAAA"})", Kind::validation,
       "Only base64 data is allowed"},
      {"base64 url-safe", R"({"replayData": "H4s-"})", Kind::validation,
       "Only base64 data is allowed"},
      {"base64 missing pad", R"({"replayData": "H4sIAA"})", Kind::validation, "Incorrect padding"},
      {"base64 non-ascii", R"({"replayData": "H4sIAAé="})", Kind::validation,
       "string argument should contain only ASCII characters"},
      {"empty replayData", R"({"replayData": ""})", Kind::validation, ""},  // empty document
      {"not gzip", response_for_stream("PK\x03\x04 zip"), Kind::io,
       "Not a gzipped file (b'\\x50\\x4b')"},
      {"unknown method", response_for_stream(good.substr(0, 2) + '\x01' + good.substr(3)), Kind::io,
       "Unknown compression method"},
      {"junk after member", response_for_stream(good + "junk"), Kind::io,
       "Not a gzipped file (b'\\x6a\\x75')"},
      {"crc mismatch", response_for_stream(crc), Kind::io, ""},
      {"cut short", response_for_stream(good.substr(0, good.size() / 2)), Kind::unexpected,
       "Compressed file ended before the end-of-stream marker was reached"},
      {"corrupt deflate", response_for_stream(corrupt), Kind::unexpected,
       "Error -3 while decompressing data: invalid block type"},
      {"document not json", response("<html>"), Kind::validation, ""},
      {"document not an object", response("[]"), Kind::format,
       "압축 해제 결과의 최상위 값이 객체가 아닙니다."},
      {"missing keys", response(R"({"o": {"v": "v2"}})"), Kind::format,
       "필수 최상위 필드 누락: ['m', 'p', 't']"},
      {"version", response(R"({"o": {"v": "v1", "s": 100}, "m": 0, "t": {}, "p": []})"),
       Kind::format, "지원하지 않는 리플레이 버전: {'v': 'v1', 's': 100}"},
      {"p not array", response(R"({"o": {"v": "v2"}, "m": 0, "t": {}, "p": {}})"), Kind::format,
       "p(플레이어)가 배열이 아닙니다."},
      {"width truncates to zero", response(document(2, R"({"w": 0.5, "h": 1})")), Kind::format,
       "좌표 배율 또는 지도 크기가 올바르지 않습니다."},
      {"width not a number", response(document(2, R"({"w": "wide", "h": 1})")), Kind::validation,
       "invalid literal for int() with base 10: 'wide'"},
      {"width null", response(document(2, R"({"w": null, "h": 1})")), Kind::unexpected, ""},
      {"t not an object", response(document(2, "[]")), Kind::unexpected, ""},
      {"no players", response(document(0)), Kind::validation, PLAYER_COUNT},
      {"151 players", response(document(151)), Kind::validation, PLAYER_COUNT},
  };
  for (const auto& c : cases) expect_failure(c);
}

// Text that a fast reader could judge otherwise than a full parse: the
// result is the full parse's in every case.
TEST(ValidateResponse, ReadsEveryTextAsTheFullParseDoes) {
  const std::string t = R"({"m": "Baltic_Main", "w": 816000, "h": 816000})";
  // Left open after "t": each case adds its own "p" and the closing brace.
  const std::string head = R"({"o": {"v": "v2", "s": 100}, "m": {}, "t": )" + t;
  const std::string two = "[" + PLAYER + ", " + PLAYER + "]";
  struct Accepted {
    const char* name;
    std::string document;
    int players;
  };
  // Where a key is repeated the last value counts, so an empty "p" followed by one of two players
  // gives 2. Entries of "p" are counted whatever their type: a number, a string or a nested array
  // is one player each. The 100,000 nested brackets would exhaust the stack of a reader that
  // recurses once per level.
  const Accepted accepted[] = {
      {"the last p counts", head + R"(, "p": [], "p": )" + two + "}", 2},
      {"the last o counts",
       R"({"o": {"v": "v1"}, "o"  :  {"v": "v2", "s": 1}, "m": 0, "t": )" + t + ", \"p\": " + two +
           "}",
       2},
      {"integer beyond 64 bits", head + R"(, "p": [123456789012345678901234567890])" + "}", 1},
      {"deep nesting",
       head + ", \"p\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}", 1},
      // The full parse takes a zero byte for the end of the text.
      {"zero byte after the document", document(2) + std::string(1, '\0') + "x", 2},
      {"escaped surrogate pair", head + R"(, "p": ["\ud83d\ude00"])" + "}", 1},
  };
  for (const Accepted& c : accepted) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validate_response(response(c.document))["players"], c.players);
  }
  expect_failure({"the last p is no array", response(head + R"(, "p": [1], "p": 5})"), Kind::format,
                  "p(플레이어)가 배열이 아닙니다."});
  // The first "o" has a supported version, so the refusal shows that the later one is judged.
  expect_failure({"version of the last o",
                  response(R"({"o": {"v": "v2"}, "o": {"v": 2}, "m": 0, "t": {}, "p": []})"),
                  Kind::format, "지원하지 않는 리플레이 버전: {'v': 2}"});
  // The largest double is about 1.7976931348623157e308. The third number is
  // -1.7976931348623159e308, just far enough beyond it not to round back.
  for (const std::string number : {"1e400", "1.8e308", "-17976931348623159e292"}) {
    expect_failure({"number beyond a double", response(head + R"(, "p": [{"x": )" + number + "}]}"),
                    Kind::validation,
                    "[json.exception.out_of_range.406] number overflow parsing '" + number + "'"});
  }
  expect_failure(
      {"lone low surrogate", response(head + R"(, "p": ["\udc00"]})"), Kind::validation, ""});
  expect_failure(
      {"lone high surrogate", response(head + R"(, "p": ["\ud800"]})"), Kind::validation, ""});
  // The first replayData is a valid replay; a reader stopping at the first match would accept the
  // body.
  expect_failure({"last replayData no string",
                  R"({"replayData": ")" + common::base64_encode(gzip_member(document(2))) +
                      R"(", "replayData": 1})",
                  Kind::validation, NOT_REPLAY});
  // C0 AF is a two-byte form of "/", which UTF-8 allows only as a single byte.
  expect_failure(
      {"overlong utf-8", response(head + ", \"p\": [\"\xC0\xAF\"]}"), Kind::validation, ""});
  // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
  expect_failure(
      {"utf-8 surrogate", response(head + ", \"p\": [\"\xED\xA0\x80\"]}"), Kind::validation, ""});
}

// Pins the exact types that expect_failure only sees as Kind::unexpected: 20 bytes end within the
// stream, after the 10-byte header, and an array as width cannot be turned into an integer.
TEST(ValidateResponse, UnexpectedFailuresAreNeitherValidationNorIo) {
  const std::string good = gzip_member(document(2));
  EXPECT_THROW(validate_response(response_for_stream(good.substr(0, 20))), common::GzipDataError);
  EXPECT_THROW(validate_response(response(document(2, R"({"w": [], "h": 1})"))),
               collect_landings::ReplayValueError);
}

}  // namespace
}  // namespace replay_collector
