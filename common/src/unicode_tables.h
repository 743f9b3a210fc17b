#pragma once
// Tables generated from the Unicode Character Database (unicode_tables.cpp).
#include <cstddef>
#include <cstdint>

namespace common::unicode_tables {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Characters start, start + stride, ... up to end map to themselves + delta.
struct CaseRun {
  char32_t start;
  char32_t end;
  std::int32_t delta;
  std::uint8_t stride;
};

// A character that maps to more than one character.
struct CaseExpansion {
  char32_t from;
  std::uint8_t length;
  char32_t to[3];
};

extern const CodeRange SPACE[];
extern const std::size_t SPACE_SIZE;
extern const CodeRange PRINTABLE[];
extern const std::size_t PRINTABLE_SIZE;
extern const CaseRun LOWER_RUNS[];
extern const std::size_t LOWER_RUNS_SIZE;
extern const CaseExpansion LOWER_EXPANSIONS[];
extern const std::size_t LOWER_EXPANSIONS_SIZE;
extern const CaseRun FOLD_RUNS[];
extern const std::size_t FOLD_RUNS_SIZE;
extern const CaseExpansion FOLD_EXPANSIONS[];
extern const std::size_t FOLD_EXPANSIONS_SIZE;

}  // namespace common::unicode_tables
