/*
 * Checks the record export routes and the reader behind them: a route is looked up by its whole
 * path, and the reader returns a regular file's bytes or nothing.
 */
#include "collector_metadata/record_exports.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace collector_metadata {
namespace {

TEST(RecordExports, RoutesNameTheFilesAndTypes) {
  const auto* csv = find_record_export("/exports/collector_history.csv");
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(csv->file_name, "collector_history.csv");
  EXPECT_EQ(csv->content_type, "text/csv; charset=utf-8");
  const auto* records = find_record_export("/exports/collector_records.json");
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->file_name, "collector_records.json");
  EXPECT_EQ(records->content_type, "application/json; charset=utf-8");
  // The match is exact: a different file name under the same folder and a known path with a
  // trailing slash both find nothing.
  EXPECT_EQ(find_record_export("/exports/collector_index.json"), nullptr);
  EXPECT_EQ(find_record_export("/exports/collector_history.csv/"), nullptr);
}

TEST(RecordExports, ServesExistingRegularFilesUnchanged) {
  test_support::ScratchDir dir;
  EXPECT_EQ(read_record_export(dir / "collector_history.csv"), std::nullopt);
  // A directory of the right name exists but is no regular file, so the reader must give nothing.
  std::filesystem::create_directory(dir / "collector_records.json");
  EXPECT_EQ(read_record_export(dir / "collector_records.json"), std::nullopt);
  // The byte-order mark, the CRLF ends and the Korean letter would expose any re-encoding or
  // newline translation.
  const std::string bytes = "\xEF\xBB\xBFnickname\r\n가,\r\n";
  test_support::write_bytes(dir / "collector_history.csv", bytes);
  EXPECT_EQ(read_record_export(dir / "collector_history.csv"), bytes);
}

}  // namespace
}  // namespace collector_metadata
