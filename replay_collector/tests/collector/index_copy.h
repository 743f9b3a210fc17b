#pragma once
// The collector's archive index as one object, for tests that compare it.
#include "collector/collector.h"
#include "common/json.h"

namespace replay_collector::test {

inline common::Json index_copy(Collector& collector) {
  common::Json index = common::Json::object();
  for (const auto& entry : collector.archive_entries()) {
    index[entry.match_id] = common::parse_json(entry.text);
  }
  return index;
}

}  // namespace replay_collector::test
