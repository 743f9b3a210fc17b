/*
 * Splits a parsed replay into its tree and plain number columns for each player's positions.
 * Building from a whole document moves the arrays out and leaves other shapes untouched in the
 * tree, without failing; the other constructor takes both parts already split.
 */
#include "collect_landings/replay_document.h"

#include <algorithm>
#include <utility>

#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

NumberColumn take_column(Json& array) {
  NumberColumn column;
  column.values.reserve(array.size());
  // The length stands for "none". For 1, null, 3, "a" it drops from 4 to 1 and stays there, with
  // values 1, 0, 3, 0.
  column.first_non_number = array.size();
  for (const Json& element : array) {
    if (common::is_number(element)) {
      column.values.push_back(number_value(element, ""));
    } else {
      column.first_non_number = std::min(column.first_non_number, column.values.size());
      column.values.push_back(0.0);
    }
  }
  // Frees the elements but leaves an array, so later shape checks still find one.
  array = Json::array();
  return column;
}

std::optional<NumberColumn> take_column(Json& samples, const char* key) {
  const auto it = samples.find(key);
  if (it == samples.end() || !it->is_array()) return std::nullopt;
  return take_column(*it);
}

}  // namespace

ReplayDocument::ReplayDocument(Json document) : tree_(std::move(document)) {
  if (!tree_.is_object()) return;
  const auto players = tree_.find("p");
  if (players == tree_.end() || !players->is_array()) return;
  // One entry per player, skipped ones included, keeps indexes in step with the tree.
  positions_.resize(players->size());
  for (std::size_t index = 0; index < players->size(); ++index) {
    Json& player = (*players)[index];
    if (!player.is_object()) continue;
    const auto samples = player.find("p");
    if (samples == player.end() || !samples->is_object()) continue;
    positions_[index] = {take_column(*samples, "t"), take_column(*samples, "x"),
                         take_column(*samples, "y")};
  }
}

ReplayDocument::ReplayDocument(Json tree, std::vector<PositionColumns> positions)
    : tree_(std::move(tree)), positions_(std::move(positions)) {}

const PositionColumns& ReplayDocument::positions(std::size_t index) const {
  static const PositionColumns NONE;
  return index < positions_.size() ? positions_[index] : NONE;
}

}  // namespace collect_landings
