/*
 * Tests gunzip, which returns the whole text up to a cap, and the two variants that hand it out in
 * pieces. Compressed input comes from gzip_member, and the damaged inputs are made by changing,
 * cutting or extending such a member. The piecewise variants are measured against gunzip:
 * gunzip_pieces for text and failures, gunzip_pieces_into for text.
 */
#include "common/gzip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "common/errors.h"
#include "gzip_maker.h"

namespace common {
namespace {

using test_support::gzip_member;
// No text here reaches this size, so gunzip goes on to the end of the data and checks the trailers
// on its way.
constexpr std::size_t NO_CAP = std::numeric_limits<std::size_t>::max();

std::string with_byte(std::string s, std::size_t pos, char value) {
  s[pos] = value;
  return s;
}

// Inverting all eight bits makes sure that the byte differs from the original, whatever it was.
std::string flipped(std::string s, std::size_t pos) {
  s[pos] = static_cast<char>(~s[pos]);
  return s;
}

TEST(Gunzip, ReadsMembersInARowAndSkipsTrailingZeros) {
  const std::string a = gzip_member("hello, ");
  const std::string b = gzip_member("world");
  EXPECT_EQ(gunzip(a, NO_CAP), "hello, ");
  EXPECT_EQ(gunzip(a + b, NO_CAP), "hello, world");
  // Zero bytes are padding only after a member; the failure table below shows that they are
  // refused before the first one.
  EXPECT_EQ(gunzip(a + std::string(5, '\0') + b + std::string(3, '\0'), NO_CAP), "hello, world");
  EXPECT_EQ(gunzip("", NO_CAP), "");
  EXPECT_EQ(gunzip(gzip_member(""), NO_CAP), "");
}

TEST(Gunzip, SkipsOptionalHeaderFields) {
  std::string member = gzip_member("payload");
  // FEXTRA (2 bytes), FNAME, FCOMMENT and FHCRC after the 10 fixed bytes.
  const std::string fields = std::string("\x02\x00xy", 4) + "name" + '\0' + "note" + '\0' + "cc";
  // Byte 3 of the header holds the flags, one bit for each field inserted below. The header CRC is
  // just the letters "cc", so this passes only if the reader skips it without comparing.
  member[3] = 0x04 | 0x08 | 0x10 | 0x02;
  member.insert(10, fields);
  EXPECT_EQ(gunzip(member, NO_CAP), "payload");
}

TEST(Gunzip, StopsAtTheCapWithoutVerifyingOrReadingFurther) {
  const std::string text(1000, 'x');
  const std::string member = gzip_member(text);
  // The CRC is only checked when the stream ends below the cap.
  const std::string bad_crc = flipped(member, member.size() - 8);
  // The text has 1000 bytes. A cap of 1000 is full before the trailer is looked at, so a wrong CRC
  // or junk behind the member goes unnoticed; a cap of 1001 leaves room for one more byte, the
  // reader goes on to the end and both are errors.
  EXPECT_EQ(gunzip(member, 999), std::string(999, 'x'));
  EXPECT_EQ(gunzip(bad_crc, 1000), text);
  EXPECT_THROW(gunzip(bad_crc, 1001), IoError);
  EXPECT_EQ(gunzip(member + "junk", 1000), text);
  EXPECT_THROW(gunzip(member + "junk", 1001), IoError);
  // The cap counts over all members: 1000 bytes from the first and 500 from the second.
  EXPECT_EQ(gunzip(member + member, 1500), text + std::string(500, 'x'));
  EXPECT_EQ(gunzip(member, 0), "");
}

TEST(Gunzip, BombIsCutOffAtTheCap) {
  // 4 MiB of zeros per member, 1024 members: 4 GiB if fully expanded.
  const std::string member = gzip_member(std::string(4u << 20, '\0'), 9);
  std::string bomb;
  for (int i = 0; i < 1024; ++i) bomb += member;
  // No multiple of the member size: four members give 16,777,216 bytes, so the cut falls inside
  // the fifth.
  const std::size_t cap = 20'000'001;
  const std::string out = gunzip(bomb, cap);
  EXPECT_EQ(out.size(), cap);
  // A string grown by doubling could hold far more memory than the cap allows, even with the right
  // size.
  EXPECT_LE(out.capacity(), cap);
  EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
}

struct FailureCase {
  const char* name;
  std::string data;
  // Decides which of the two handlers in the loop below must catch the failure.
  bool io_error;  // otherwise GzipDataError
  std::string message;
};

TEST(Gunzip, FailureKindsAndMessages) {
  // A cut or corrupt stream is an unexpected failure for the callers.
  static_assert(!std::is_base_of_v<ValidationError, GzipDataError>);
  static_assert(!std::is_base_of_v<IoError, GzipDataError>);
  const std::string text = "some text to compress, some text to compress";
  const std::string member = gzip_member(text);
  // The trailer stores the CRC lowest byte first, at 8 bytes from the end. Flipping that byte in
  // the table below changes the stored value to crc ^ 0xFF, which the message names before the
  // computed one.
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  char crc_message[64];
  std::snprintf(crc_message, sizeof crc_message, "CRC check failed 0x%08lx != 0x%08lx",
                crc ^ 0xFFul, crc);
  // gzip_member writes no optional fields, so offset 10 is the first byte of deflate data. Its low
  // bits 111 mean a last block (1) of type 3 (11).
  const std::string corrupt = with_byte(member, 10, '\x07');  // reserved block type
  // Six bytes end inside the 10-byte header. Taking 12 off the end removes the 8-byte trailer and
  // four bytes of deflate data, and taking 3 off cuts the trailer itself.
  const FailureCase cases[] = {
      {"not gzip", "PK\x03\x04", true, "Not a gzipped file (b'\\x50\\x4b')"},
      {"leading zeros", std::string(4, '\0') + member, true, "Not a gzipped file (b'\\x00\\x00')"},
      {"unknown method", with_byte(member, 2, '\x07'), true, "Unknown compression method"},
      {"junk after member", member + "x", true, "Not a gzipped file (b'\\x78')"},
      {"junk after zeros", member + std::string(3, '\0') + "\x1f", true,
       "Not a gzipped file (b'\\x1f')"},
      {"crc mismatch", flipped(member, member.size() - 8), true, crc_message},
      {"length mismatch", flipped(member, member.size() - 4), true,
       "Incorrect length of data produced"},
      {"header cut short", member.substr(0, 6), false,
       "Compressed file ended before the end-of-stream marker was reached"},
      {"deflate cut short", member.substr(0, member.size() - 12), false,
       "Compressed file ended before the end-of-stream marker was reached"},
      {"trailer cut short", member.substr(0, member.size() - 3), false,
       "Compressed file ended before the end-of-stream marker was reached"},
      {"second member cut short", member + member.substr(0, 12), false,
       "Compressed file ended before the end-of-stream marker was reached"},
      {"corrupt deflate data", corrupt, false,
       "Error -3 while decompressing data: invalid block type"},
  };
  // Both ways of reading must fail alike; pieces of 7 bytes make the second one stop and go on
  // many times.
  const std::function<void(const std::string&)> inflations[] = {
      [](const std::string& data) { gunzip(data, NO_CAP); },
      [](const std::string& data) { gunzip_pieces(data, NO_CAP, 7, [](std::string_view) {}); },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& inflate : inflations) {
      try {
        inflate(c.data);
        ADD_FAILURE() << "accepted";
      } catch (const IoError& e) {
        EXPECT_TRUE(c.io_error);
        EXPECT_EQ(e.what(), c.message);
      } catch (const GzipDataError& e) {
        EXPECT_FALSE(c.io_error);
        EXPECT_EQ(e.what(), c.message);
      }
    }
  }
}

TEST(GunzipPieces, JoinedTheyAreWhatGunzipReturns) {
  std::string text;
  // Scattered numbers keep the text from shrinking to almost nothing. The products stay within an
  // int: the largest is 19,999 * 7919 = 158,372,081.
  for (int i = 0; i < 20'000; ++i) text += std::to_string(i * 7919 % 10007) + ",";
  const std::string member = gzip_member(text);
  // A cap of text.size() + 10 ends ten bytes into the second member. The empty member and the cap
  // of 0 must give no piece at all.
  const struct {
    std::string data;
    std::size_t cap;
    std::size_t piece_size;
  } cases[] = {
      {member, NO_CAP, 1 << 20},     {member, NO_CAP, 4096},
      {member, NO_CAP, 1},           {member + std::string(3, '\0') + member, NO_CAP, 1000},
      {member, 5000, 4096},          {member + member, text.size() + 10, 333},
      {gzip_member(""), NO_CAP, 64}, {member, 0, 64},
  };
  for (const auto& c : cases) {
    std::string joined;
    bool oversized = false;
    gunzip_pieces(c.data, c.cap, c.piece_size, [&](std::string_view piece) {
      // Set by an empty piece as well as by one that is too long, and never reset, so one check
      // after the call covers them all.
      oversized |= piece.empty() || piece.size() > c.piece_size;
      joined += piece;
    });
    const std::string whole = gunzip(c.data, c.cap);
    EXPECT_EQ(joined, whole) << c.cap << " " << c.piece_size;
    EXPECT_FALSE(oversized);
    // Into a buffer: the pieces one after the other from its start.
    const std::size_t room = c.cap == NO_CAP ? whole.size() + 1 : c.cap;
    // Without a cap the room is one byte more than the text, so that the end of the stream and not
    // a full buffer ends the reading.
    std::string buffer(room, '\0');
    std::size_t filled = 0;
    gunzip_pieces_into(c.data, buffer.data(), room, c.piece_size, [&](std::string_view piece) {
      oversized |= piece.empty() || piece.size() > c.piece_size;
      // Each piece must lie in the buffer right behind the one before, with no gap and no copy
      // elsewhere.
      EXPECT_EQ(piece.data(), buffer.data() + filled);
      filled += piece.size();
    });
    EXPECT_EQ(buffer.substr(0, filled), whole) << c.cap << " " << c.piece_size;
    EXPECT_FALSE(oversized);
  }
}

}  // namespace
}  // namespace common
