/*
 * Pins the exact bytes of the history CSV: formula guarding and quoting of single cells, the order
 * of rows, and the output for an empty store.
 */
#include "collector_metadata/history_csv.h"

#include <gtest/gtest.h>

#include "metadata_test_helpers.h"

namespace collector_metadata {
namespace {

using testing::json;

// The first three bytes are the UTF-8 byte order mark.
const std::string HEADER =
    "\xEF\xBB\xBFnickname,provider,match_id,rank_status,tier_after,subtier_after,rp_before,"
    "rp_after,rp_change,start_time,game_mode,collected_at,rank_source,identity_source\r\n";

TEST(CsvCell, GuardsFormulaStarts) {
  // Only text is guarded: "-x" gets an apostrophe, the number -25 does not. A carriage return also
  // forces quotes, with the apostrophe inside them; a tab does not.
  const std::pair<std::string, std::string> cases[] = {
      {R"("=1+2")", "'=1+2"}, {R"("+82")", "'+82"}, {R"("-x")", "'-x"},
      {R"("@cmd")", "'@cmd"}, {R"("\tx")", "'\tx"}, {R"("\rx")", "\"'\rx\""},
      {R"("a=b")", "a=b"},    {R"("'x")", "'x"},    {R"(" =x")", " =x"},
      {R"("")", ""},          {"-25", "-25"},       {"1500", "1500"},
      {"null", ""},
  };
  for (const auto& [input, expected] : cases) {
    std::string field;
    csv_cell(field, json(input));
    EXPECT_EQ(field, expected) << input;
  }
}

TEST(HistoryCsv, WritesTierCellsAndToleratesEditedRecords) {
  const auto records = json(R"({
    "k1": {"nickname": "a,b", "provider": "kakao", "match_id": "match.1", "rank_status": "recorded",
           "rank_after": {"tier": "Gold", "subTier": null}, "rp_before": 5, "rp_after": 10,
           "rp_change": 5, "start_time": "2024", "game_mode": "say \"hi\"", "collected_at": "t",
           "rank_source": "s", "identity_source": "manual"},
    "k2": 5,
    "k3": {"nickname": 7, "rank_after": "Gold", "rp_before": 1.5, "start_time": "2025"}
  })");
  // Rows run from the latest start time down: "2025", then "2024", then k2, which has none. As k2
  // is no object, its 14 cells are empty; k3's rank_after is text, so its tier cells are empty
  // too.
  EXPECT_EQ(
      history_csv(records),
      HEADER + "7,,,,,,1.5,,,2025,,,,\r\n" +
          "\"a,b\",kakao,match.1,recorded,Gold,,5,10,5,2024,\"say \"\"hi\"\"\",t,s,manual\r\n" +
          ",,,,,,,,,,,,,\r\n");
}

TEST(HistoryCsv, EmptyStoreIsTheHeaderOnly) { EXPECT_EQ(history_csv(json("{}")), HEADER); }

}  // namespace
}  // namespace collector_metadata
