#pragma once
// Items in the order their keys were first put, found by key: an item put
// again under a key it holds keeps its place. Made for the long keyed lists
// of an archive folder (tens of thousands of entries and records): beside the
// items it keeps only an open-addressing table of their positions, 4 bytes a
// slot, which reads the keys from the items themselves.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// Item: movable, with `std::string_view key() const`.
template <class Item>
class KeyedList {
 public:
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::deque<Item>& items() const { return items_; }
  const Item& operator[](std::size_t position) const { return items_[position]; }

  std::optional<std::size_t> position(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t slot = first_slot(key);; slot = next_slot(slot)) {
      const std::uint32_t held = slots_[slot];
      if (held == EMPTY) return std::nullopt;
      if (items_[held - 1].key() == key) return held - 1;
    }
  }
  const Item* find(std::string_view key) const {
    const auto at = position(key);
    return at ? &items_[*at] : nullptr;
  }

  // In place of the item under the same key, or at the end.
  void put(Item item) {
    if (const auto at = position(item.key())) {
      items_[*at] = std::move(item);
      return;
    }
    items_.push_back(std::move(item));
    // At most half the slots taken: probes stay short.
    if (items_.size() * 2 > slots_.size()) {
      rehash(slots_.empty() ? 16 : slots_.size() * 2);
    } else {
      place(items_.size() - 1);
    }
  }

  void clear() {
    items_.clear();
    slots_.clear();
  }

 private:
  static constexpr std::uint32_t EMPTY = 0;  // a slot holds a position + 1

  std::size_t first_slot(std::string_view key) const {
    return std::hash<std::string_view>()(key) & (slots_.size() - 1);
  }
  std::size_t next_slot(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void place(std::size_t position) {
    std::size_t slot = first_slot(items_[position].key());
    while (slots_[slot] != EMPTY) slot = next_slot(slot);
    slots_[slot] = static_cast<std::uint32_t>(position + 1);
  }
  void rehash(std::size_t slot_count) {
    slots_.assign(slot_count, EMPTY);
    for (std::size_t position = 0; position < items_.size(); ++position) place(position);
  }

  std::deque<Item> items_;
  std::vector<std::uint32_t> slots_;  // a power of two of them
};

}  // namespace common
