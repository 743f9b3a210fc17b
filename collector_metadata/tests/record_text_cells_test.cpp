#include "record_text_cells.h"

#include <gtest/gtest.h>

#include "common/json_write.h"
#include "metadata_test_helpers.h"
#include "records_file.h"

namespace collector_metadata {
namespace {

using testing::json;

// The cells read from a record's text in the records file must be those its
// tree gives, or none where only the tree can write them.
TEST(RecordTextCells, AreTheTreesCells) {
  const struct {
    const char* record;
    bool from_text;
  } cases[] = {
      {R"({"nickname": "수집자 😀", "provider": "kakao", "match_id": "match.1",
           "rank_status": "recorded", "rank_before": {"tier": "Silver", "subTier": "2"},
           "rank_after": {"tier": "Gold", "subTier": "1"}, "rp_before": 9007199254740993,
           "rp_after": -9223372036854775808, "rp_change": 18446744073709551616,
           "start_time": "2024-05-01T10:00:00Z", "game_mode": "squad", "collected_at": null,
           "rank_source": "s", "identity_source": "manual", "placement_match": false})",
       true},
      // Escapes, formula starts, doubles, members out of order or missing.
      {R"({"start_time": "=1+2", "nickname": "say \"hi\"\\\n\t", "rp_before": 0.1,
           "rp_after": -0.0, "rp_change": 1.5e300, "rank_after": {"subTier": 2.5, "tier": true}})",
       true},
      // rank_after that is no object gives no tier; deeper members are not cells.
      {R"({"rank_after": "Gold", "match_id": "m", "x": {"tier": {"a": [1]}}})", true},
      {R"({"rank_after": [{"tier": "Gold"}], "nickname": "n"})", true},
      {R"({"rank_after": null})", true},
      {"{}", true},
      // Records that are no object hold no cells.
      {"5", true},
      {R"(["nickname", {"nickname": "x"}])", true},
      // A container in a cell: its compact text is the tree's to write.
      {R"({"nickname": ["a", "b"]})", false},
      {R"({"rp_change": {"a": 1}})", false},
      {R"({"rank_after": {"tier": {"name": "Gold"}}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const common::Json record = json(c.record);
    const auto cells = history_cells_of_text(record_text(record));
    ASSERT_EQ(cells.has_value(), c.from_text);
    if (!cells) continue;
    const HistoryCells expected = history_cells(record);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(common::to_compact((*cells)[i]), common::to_compact(expected[i]))
          << HISTORY_COLUMNS[i];
    }
    EXPECT_EQ(history_row(*cells), history_row(expected));
  }
}

}  // namespace
}  // namespace collector_metadata
