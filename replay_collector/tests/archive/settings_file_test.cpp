// The settings file: which archive folder start-up opens, and what a change
// of archive folder writes.
#include "archive/settings_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/utf8_path.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;

// Runs through the order of precedence: no settings file gives the default folder below the third
// argument, a settings file gives its "output", and an option wins over both.
TEST(ArchiveChoice, OptionSettingsOrDefault) {
  test_support::ScratchDir scratch;
  const fs::path settings = scratch / ".collector-settings.json";
  EXPECT_EQ(choose_archive_folder(std::nullopt, settings, scratch.path()),
            scratch / path_from_utf8("리플레이_보관"));

  test_support::write_bytes(settings, R"({"output": "D:/보관", "other": 1})");
  EXPECT_EQ(choose_archive_folder(std::nullopt, settings, scratch.path()),
            path_from_utf8("D:/보관"));

  test_support::write_bytes(settings, "not json");  // never read with --output
  EXPECT_EQ(choose_archive_folder("elsewhere", settings, scratch.path()), fs::path("elsewhere"));
  // An empty option still counts as given: it comes back as an empty path. Falling back to the
  // settings would throw here, as they are still not JSON.
  EXPECT_EQ(choose_archive_folder("", settings, scratch.path()), fs::path(""));
}

TEST(ArchiveChoice, MalformedSettingsAreValidationErrors) {
  // The fifth text is a sound object that lacks "output"; this is an error and does not lead to
  // the default folder. The last one holds a JSON escape, so the NUL appears only in the parsed
  // string and the C string is not cut short.
  const char* malformed[] = {
      "not json",
      "\xEF\xBB\xBF{\"output\": \"a\"}",
      "{\"output\": \"\xFF\"}",
      "[\"output\"]",
      "{\"folder\": \"a\"}",
      "{\"output\": 3}",
      "{\"output\": null}",
      "{\"output\": \"a\\u0000b\"}",
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    test_support::ScratchDir scratch;
    test_support::write_bytes(scratch / ".collector-settings.json", text);
    EXPECT_THROW(
        choose_archive_folder(std::nullopt, scratch / ".collector-settings.json", scratch.path()),
        common::ValidationError);
  }
}

TEST(ArchiveChoice, SettingsFolderIsNotAFile) {
  test_support::ScratchDir scratch;
  // A folder under the settings name is treated like a missing file, so the default is chosen
  // without an error.
  fs::create_directories(scratch / ".collector-settings.json");
  EXPECT_EQ(
      choose_archive_folder(std::nullopt, scratch / ".collector-settings.json", scratch.path()),
      scratch / path_from_utf8("리플레이_보관"));
}

}  // namespace
}  // namespace replay_collector
