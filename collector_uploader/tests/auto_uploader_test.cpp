// Construction of the uploader: receipts, device configuration, truth test,
// origin check and the two status forms.
#include "collector_uploader/auto_uploader.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/json_truth.h"
#include "common/json_write.h"
#include "device_config.h"
#include "scratch_dir.h"

namespace collector_uploader {
namespace {

using common::Json;
namespace fs = std::filesystem;

constexpr const char* ORIGIN_REFUSED = "자동 업로드는 정확한 HTTPS 서버 주소로만 연결합니다.";

// Sender for tests that only construct. Its logic_error is not the ValidationError these tests
// expect, so a send during construction would show up as a failure.
Json no_reply(const Json&, const Json&) { throw std::logic_error("no send expected"); }

// Without a config the constructor reads the device file. A given value, even an empty object,
// takes the place of that file.
AutoUploader make(const fs::path& home, std::optional<Json> config = std::nullopt) {
  return AutoUploader(home, no_reply, std::move(config));
}

void write_device(const test_support::ScratchDir& home, const std::string& text) {
  test_support::write_bytes(home / ".private" / "collector-device.json", text);
}

std::string status_text(const AutoUploader& uploader) {
  return common::to_compact(uploader.status());
}

// Construction must only read. The final emptiness check would fail if the uploader created the
// .private folder just by looking for its two files.
TEST(AutoUploader, WithoutPrivateFolderIsDisabledAndCreatesNothing) {
  test_support::ScratchDir home;
  const AutoUploader uploader = make(home.path());
  // The disabled form has three keys. Username, origin and the result counts belong to the enabled
  // form alone.
  EXPECT_EQ(status_text(uploader), R"({"enabled": false, "phase": "disabled", "pending": 0})");
  EXPECT_FALSE(uploader.enabled());
  EXPECT_EQ(uploader.path(), home / ".private" / "collector-upload-state.json");
  EXPECT_EQ(uploader.config_path(), home / ".private" / "collector-device.json");
  EXPECT_EQ(uploader.receipts(), Json::object());
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// The whole text is compared, so an extra key, another key order or a leaked token_dpapi value
// would each fail the test.
TEST(AutoUploader, EnabledStatusHasItsEightKeysAndNoTokenMaterial) {
  test_support::ScratchDir home;
  write_device(home, R"({"token_dpapi": "U0VDUkVU", "username": "가나", "enabled": true,
                         "origin": "HTTPS://Upload.example:8443", "profile_hashes": []})");
  const AutoUploader uploader = make(home.path());
  EXPECT_TRUE(uploader.enabled());
  // The origin stays exactly as written, capitals included.
  EXPECT_EQ(
      status_text(uploader),
      R"({"enabled": true, "phase": "ready", "username": "가나", "origin": "HTTPS://Upload.example:8443", )"
      R"("pending": 0, "added": 0, "duplicates": 0, "failed": 0})");
}

// The enabled key may hold a value of whatever JSON type. Null, false, zero and empty strings,
// lists and objects mean off, and the rest mean on, so the string "no" is on, and so is [0],
// because the list has an element. Each value is tried twice, directly through is_truthy and
// through a device file, to show that the constructor applies the same rule.
TEST(AutoUploader, TruthTestOfEnabled) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true},   {"false", false},    {"null", false},
      {"0", false},     {"0.0", false},      {"1", true},
      {"-1", true},     {"0.5", true},       {"\"\"", false},
      {"\"no\"", true}, {"[]", false},       {"[0]", true},
      {"{}", false},    {"{\"a\":0}", true}, {"123456789012345678901234567890", true},
  };
  for (const auto& [value, on] : cases) {
    EXPECT_EQ(common::is_truthy(common::parse_json(value)), on) << value;
    test_support::ScratchDir home;
    write_device(home,
                 std::string(R"({"origin": "https://u.example", "username": "a", "enabled": )") +
                     value + "}");
    EXPECT_EQ(make(home.path()).enabled(), on) << value;
  }
  // A configuration that has no enabled key at all is off, like one that holds null.
  test_support::ScratchDir home;
  write_device(home, R"({"origin": "https://u.example", "username": "a"})");
  EXPECT_FALSE(make(home.path()).enabled()) << "missing key";
}

// An accepted origin is a scheme, a host and an optional port, nothing more. The scheme may be in
// mixed case, and an IPv6 host stands in brackets.
TEST(AutoUploader, OriginCheck) {
  for (const char* origin : {"https://u.example", "https://u.example:8443", "HTTPS://U.example",
                             "hTtPs://127.0.0.1:1", "https://[::1]:8443"}) {
    EXPECT_NO_THROW(check_origin(origin)) << origin;
  }
  // The refused forms include a lone trailing slash, a bare "?" or "#" with nothing after it, and
  // user information even when it is empty. Line breaks matter because send puts the origin into a
  // request header as well as into the URL.
  for (const char* origin :
       {"https://u.example/", "https://u.example/api", "https://u.example?x=1",
        "https://u.example#f", "https://u.example?", "https://u.example#", "https://user@u.example",
        "https://user:pw@u.example", "https://:pw@u.example", "http://u.example", "u.example",
        "ftp://u.example", "https://u.example\r\nX-Evil: 1", "https://u.example\n",
        " https://u.example", "https:u.example", "https://[::1", "", "https://@u.example"}) {
    // Caught by hand instead of with EXPECT_THROW, because the message has to match too.
    try {
      check_origin(origin);
      ADD_FAILURE() << "accepted: " << origin;
    } catch (const common::ValidationError& e) {
      EXPECT_STREQ(e.what(), ORIGIN_REFUSED) << origin;
    }
  }
}

// The origin is checked only for an uploader that is switched on, so a device that is off can hold
// an unusable address and still start. The second write replaces the first file in the same
// folder.
TEST(AutoUploader, RefusedOriginFailsConstructionOnlyWhenEnabled) {
  test_support::ScratchDir home;
  write_device(home, R"({"enabled": false, "origin": "http://plain.example/", "username": "a"})");
  EXPECT_FALSE(make(home.path()).enabled());

  write_device(home, R"({"enabled": true, "origin": "http://plain.example", "username": "a"})");
  try {
    make(home.path());
    ADD_FAILURE() << "accepted";
  } catch (const common::ValidationError& e) {
    EXPECT_STREQ(e.what(), ORIGIN_REFUSED);
  }
}

// An empty or falsy document of whatever type counts as upload switched off, while a truthy one
// that is not an object is an error. Once enabled is on, origin and username are both required and
// origin must be a string. The last two texts fail earlier, one because the JSON is cut off and
// the other because 0xFF cannot occur in UTF-8.
TEST(AutoUploader, MalformedDeviceConfigurations) {
  const std::pair<const char*, bool> cases[] = {
      // text, construction fails
      {"[]", false},
      {"0", false},
      {"null", false},
      {"\"\"", false},
      {"{}", false},
      {"[1]", true},
      {"\"on\"", true},
      {R"({"enabled": true, "username": "a"})", true},
      {R"({"enabled": true, "origin": "https://u.example"})", true},
      {R"({"enabled": true, "origin": 5, "username": "a"})", true},
      {"{\"enabled\": true,", true},
      {"{\"enabled\": \"\xFF\"}", true},
  };
  for (const auto& [text, fails] : cases) {
    test_support::ScratchDir home;
    write_device(home, text);
    if (fails) {
      EXPECT_THROW(make(home.path()), common::ValidationError) << text;
    } else {
      EXPECT_FALSE(make(home.path()).enabled()) << text;
    }
  }
}

TEST(AutoUploader, DeviceConfigurationMayBeginWithByteOrderMarkReceiptsMayNot) {
  test_support::ScratchDir home;
  write_device(
      home, "\xEF\xBB\xBF{\"enabled\": 1, \"origin\": \"https://u.example\", \"username\": \"a\"}");
  EXPECT_TRUE(make(home.path()).enabled());

  // The device file is still the one accepted above, so the failure can only come from the mark
  // before the receipts.
  test_support::write_bytes(home / ".private" / "collector-upload-state.json", "\xEF\xBB\xBF{}");
  EXPECT_THROW(make(home.path()), common::ValidationError);
}

TEST(AutoUploader, GivenConfigurationReplacesTheFile) {
  test_support::ScratchDir home;
  // Not even valid JSON: a given configuration means the file is never read.
  write_device(home, "{broken");
  // An empty object still counts as given. The broken file is not used as a fallback, and the
  // result is a disabled uploader instead of an exception.
  const AutoUploader empty = make(home.path(), Json::object());
  EXPECT_FALSE(empty.enabled());
  EXPECT_EQ(empty.config(), Json::object());

  const AutoUploader given = make(
      home.path(), Json{{"enabled", true}, {"origin", "https://u.example"}, {"username", "b"}});
  EXPECT_TRUE(given.enabled());
  EXPECT_EQ(given.status()["username"], "b");
}

TEST(AutoUploader, ReceiptsAreLoadedAlsoWhenDisabled) {
  test_support::ScratchDir home;
  // Written in the exact layout of to_file_text, with CRLF line ends and two-space indents, so
  // that loading and writing back can be compared byte for byte. The 24 digit id would lose digits
  // if it passed through a double.
  const std::string receipts =
      "{\r\n  \"https://u.example/a/match.x\": {\r\n    \"sha256\": \"00\",\r\n    \"id\": "
      "123456789012345678901234,\r\n"
      "    \"match_id\": \"match.x\"\r\n  }\r\n}";
  test_support::write_bytes(home / ".private" / "collector-upload-state.json", receipts);
  const AutoUploader uploader = make(home.path(), Json::object());
  EXPECT_FALSE(uploader.enabled());
  EXPECT_EQ(common::to_file_text(uploader.receipts()), receipts);

  // The last text is an empty file. A missing receipts file gives an empty object, but one that
  // exists and is empty is refused like damaged JSON.
  for (const char* bad : {"{", "{\"a\": \"\xC3\"}", ""}) {
    test_support::write_bytes(home / ".private" / "collector-upload-state.json", bad);
    EXPECT_THROW(make(home.path(), Json::object()), common::ValidationError) << bad;
  }
}

// A folder at either path is treated like a missing file. config() then has no value, which
// differs from the empty object of a configuration that was given.
TEST(AutoUploader, FoldersInPlaceOfFilesAreIgnored) {
  test_support::ScratchDir home;
  fs::create_directories(home / ".private" / "collector-device.json");
  fs::create_directories(home / ".private" / "collector-upload-state.json");
  const AutoUploader uploader = make(home.path());
  EXPECT_FALSE(uploader.enabled());
  EXPECT_FALSE(uploader.config().has_value());
}

}  // namespace
}  // namespace collector_uploader
