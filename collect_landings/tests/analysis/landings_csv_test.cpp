/*
 * Checks the exact bytes write_csv produces, since readers of the file depend on the byte order
 * mark, the line ends and the quoting. Each test works in its own scratch folder.
 */
#include "collect_landings/landings_csv.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"
#include "common/errors.h"
#include "scratch_dir.h"

namespace collect_landings {
namespace {

using common::Json;
using test_support::read_bytes;
using test_support::ScratchDir;

// The first row's keys set the columns; a null or a missing key leaves an empty cell. 17.0 keeps
// its decimal, the text "07" its zero, and a line feed inside a cell is quoted as it stands.
TEST(WriteCsv, HeaderFromTheFirstRowThenOneLinePerRow) {
  ScratchDir dir;
  const std::vector<Json> rows = {
      {{"name", "김, \"별명\""}, {"team", 7}, {"time_s_estimate", 17.0}, {"note", nullptr}},
      {{"name", "plain"}, {"team", "07"}, {"time_s_estimate", 43.125}, {"note", "a\nb"}},
      {{"name", "short row"}},
  };
  test_support::write_bytes(dir / "out.csv", "an older and much longer file that must be replaced");
  write_csv(dir / "out.csv", rows);
  EXPECT_EQ(read_bytes(dir / "out.csv"),
            "\xEF\xBB\xBFname,team,time_s_estimate,note\r\n"
            "\"김, \"\"별명\"\"\",7,17.0,\r\n"
            "plain,07,43.125,\"a\nb\"\r\n"
            "short row,,,\r\n");
}

TEST(WriteCsv, NoRowsFailWithoutTouchingTheFile) {
  ScratchDir dir;
  try {
    write_csv(dir / "out.csv", {});
    ADD_FAILURE();
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), "저장할 착지 좌표가 없습니다.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

// The folder is not created on the way.
TEST(WriteCsv, AnUnwritablePathIsAnIoError) {
  ScratchDir dir;
  EXPECT_THROW(write_csv(dir / "no-such-folder" / "out.csv", {{{"a", 1}}}), common::IoError);
}

}  // namespace
}  // namespace collect_landings
