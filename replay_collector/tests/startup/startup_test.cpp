/*
 * Covers two parts of startup. The self check reports as JSON whether the page files are complete,
 * to a stream or a file, and returns 0 or 1. The hand-off asks a local port whether a collector
 * already answers there and, if wanted, requests a scan from it; a fake HTTP client plays that
 * collector.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/errors.h"
#include "replay_collector/page_files.h"
#include "scratch_dir.h"
#include "startup/hand_off.h"
#include "startup/self_check.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;

TEST(SelfCheck, ReportsWhetherThePageFilesAreThere) {
  test_support::ScratchDir scratch;
  for (const PageFile& file : PAGE_FILES) {
    test_support::write_bytes(scratch / "ui" / std::string(file.name), "x");
  }
  const FolderPageFiles pages(scratch / "ui");
  std::ostringstream out, err;
  EXPECT_EQ(run_self_check(pages, std::nullopt, out, err), 0);
  // Printed to the stream the report ends in a newline; written to a file, as below, it does not.
  EXPECT_EQ(out.str(), "{\"version\": \"2.2.0\", \"ok\": true, \"frozen\": false}\n");

  fs::remove(scratch / "ui" / "app.js");
  fs::create_directories(scratch / "ui" / "app.js");  // a folder is not a page file
  // Emptied so that the next check can show that a report sent to a file is not printed too.
  out.str("");
  EXPECT_EQ(run_self_check(pages, scratch / "report.json", out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(test_support::read_bytes(scratch / "report.json"),
            "{\"version\": \"2.2.0\", \"ok\": false, \"frozen\": false}");

  // Nothing has created the folder "missing", so the report has nowhere to go: the result is 1,
  // with a message on err.
  EXPECT_EQ(run_self_check(pages, scratch / "missing" / "report.json", out, err), 1);
  EXPECT_NE(err.str(), "");
}

TEST(SelfCheck, EmbeddedFiles) {
  // A file counts as present even when its content is empty, so this set is complete. A set
  // without app.js and style.css is not.
  const EmbeddedPageFiles pages({{"index.html", "<p>"}, {"app.js", ""}, {"style.css", ""}});
  EXPECT_EQ(self_check_report(pages),
            (common::Json{{"version", "2.2.0"}, {"ok", true}, {"frozen", true}}));
  EXPECT_EQ(pages.read("index.html"), "<p>");
  EXPECT_THROW(pages.read("other.html"), common::IoError);
  const EmbeddedPageFiles partial({{"index.html", std::string_view("")}});
  EXPECT_FALSE(partial.complete());
}

// Hands out `replies` from the front, one per request, and throws NetworkError once they run out.
// A request is recorded before that, so failed attempts are counted too.
class FakeClient : public platform::HttpClient {
 public:
  platform::HttpResponse send(const platform::HttpRequest& request) override {
    requests.push_back(request);
    if (replies.empty()) throw platform::NetworkError("connection refused");
    platform::HttpResponse reply = replies.front();
    replies.erase(replies.begin());
    return reply;
  }
  std::vector<platform::HttpResponse> replies;
  std::vector<platform::HttpRequest> requests;
};

TEST(HandOff, ProbeThenScanRequest) {
  FakeClient client;
  // The scan is answered with 400, yet hand_off returns true: once the probe has found a
  // collector, the scan's result does not matter.
  client.replies = {{200, R"({"phase": "ready", "collector": "2.2.0"})"}, {400, "busy"}};
  EXPECT_TRUE(hand_off(client, true));
  ASSERT_EQ(client.requests.size(), 2u);
  const platform::HttpRequest& probe = client.requests[0];
  EXPECT_EQ(probe.method, "GET");
  EXPECT_EQ(probe.url, "http://127.0.0.1:8765/api/state");
  EXPECT_EQ(probe.idle_timeout, std::chrono::seconds(2));
  EXPECT_TRUE(probe.headers.empty());
  const platform::HttpRequest& scan = client.requests[1];
  EXPECT_EQ(scan.method, "POST");
  EXPECT_EQ(scan.url, "http://127.0.0.1:8765/api/scan");
  EXPECT_EQ(scan.body, "{}");
  EXPECT_EQ(scan.idle_timeout, std::chrono::seconds(3));
  EXPECT_EQ(scan.headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Origin", "http://127.0.0.1:8765"}, {"Content-Type", "application/json"}}));
}

TEST(HandOff, NoScanRequestedWithoutAuto) {
  FakeClient client;
  // The number 1 is enough for "collector"; it need not be a version text.
  client.replies = {{200, R"({"collector": 1})"}};
  EXPECT_TRUE(hand_off(client, false));
  EXPECT_EQ(client.requests.size(), 1u);
}

TEST(HandOff, ScanFailureIsIgnored) {
  FakeClient client;
  client.replies = {{200, R"({"collector": "x"})"}};  // the scan request then fails to connect
  EXPECT_TRUE(hand_off(client, true));
}

TEST(HandOff, ProbeMustFindACollector) {
  // "collector" must be there and be neither empty, zero, false nor null, in an object sent with
  // status 200; the 403 case fails on its status alone. Although a scan is wanted, the single
  // recorded request shows that none is sent after a failed probe.
  const platform::HttpResponse refused[] = {
      {200, R"({"collector": ""})"},      {200, R"({"collector": 0})"},
      {200, R"({"collector": 0.0})"},     {200, R"({"collector": false})"},
      {200, R"({"collector": null})"},    {200, R"({"collector": []})"},
      {200, R"({"collector": {}})"},      {200, R"({"phase": "ready"})"},
      {200, R"(["collector"])"},          {200, "<html>"},
      {403, R"({"collector": "2.2.0"})"}, {200, ""},
  };
  for (const auto& reply : refused) {
    SCOPED_TRACE(reply.body);
    FakeClient client;
    client.replies = {reply};
    EXPECT_FALSE(hand_off(client, true));
    EXPECT_EQ(client.requests.size(), 1u);
  }
  // With no replies the probe itself throws NetworkError, which hand_off must turn into false.
  FakeClient nobody;
  EXPECT_FALSE(hand_off(nobody, true));
}

}  // namespace
}  // namespace replay_collector
