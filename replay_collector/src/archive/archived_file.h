#pragma once
// The files an archive entry names, and the proof that its raw replay file is
// still the one that was archived: archiving's duplicate test, the export and
// the match map read them only through these.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace replay_collector {

inline constexpr std::string_view CHECK_PATH = "보관 경로를 확인하세요.";
inline constexpr std::string_view RAW_CHANGED = "원본 파일을 확인하지 못했습니다.";
inline constexpr std::string_view RAW_MISSING = "보관 폴더에 이 경기의 원본 파일이 없습니다.";

// The entry's file name under `key`: a text without NUL (the system would
// read a path only up to it), else a ValidationError with `message`.
std::string entry_file_name(const common::Json& entry, const char* key, std::string_view message);

// `name` in the archive `folder`, resolved through links, "." and "..": it
// must lie directly in the folder, whatever the index says, else CHECK_PATH.
std::filesystem::path path_in_archive(const std::filesystem::path& folder, const std::string& name);

// Fails with RAW_CHANGED unless the SHA-256 of `raw` is the entry's "sha256".
void prove_unchanged(std::string_view raw, const common::Json& entry);

// The bytes of the entry's raw replay file "file", read only from directly
// inside the archive `folder` and proved unchanged. Fails with
// ValidationError (CHECK_PATH, RAW_MISSING, RAW_CHANGED, also for a file
// larger than any archived response, which is not read) or IoError.
std::string proven_raw_file(const std::filesystem::path& folder, const common::Json& entry);

// The same bytes when the raw file is intact; absent where proven_raw_file
// refuses. Fails with IoError when the file cannot be read.
std::optional<std::string> intact_raw_file(const std::filesystem::path& folder,
                                           const common::Json& entry);

}  // namespace replay_collector
