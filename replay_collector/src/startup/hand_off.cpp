#include "startup/hand_off.h"

#include <chrono>
#include <string>

#include "common/json.h"
#include "common/json_truth.h"
#include "http/server.h"

namespace replay_collector {

namespace {

using std::chrono::seconds;

// The snapshot is bounded well below this; a program that streams without
// end on the port is not a collector.
constexpr std::size_t PROBE_BODY_LIMIT = 16 << 20;

platform::HttpRequest request_to(std::string_view path, seconds timeout) {
  platform::HttpRequest request;
  request.url = std::string(BASE_URL) + std::string(path);
  request.connect_timeout = timeout;
  request.idle_timeout = timeout;
  return request;
}

bool answers_as_collector(platform::HttpClient& client) {
  platform::HttpRequest probe = request_to("/api/state", seconds(2));
  probe.max_body_bytes = PROBE_BODY_LIMIT;
  try {
    const platform::HttpResponse reply = client.send(probe);
    if (reply.status < 200 || reply.status >= 300) return false;
    const common::Json state = common::parse_json(reply.body);
    return state.is_object() && state.contains("collector") &&
           common::is_truthy(state["collector"]);
  } catch (const std::exception&) {
    return false;
  }
}

void request_scan_from(platform::HttpClient& client) {
  platform::HttpRequest request = request_to("/api/scan", seconds(3));
  request.method = "POST";
  request.headers = {{"Origin", std::string(BASE_URL)}, {"Content-Type", "application/json"}};
  request.body = "{}";
  request.max_body_bytes = 0;  // the reply is not read
  try {
    client.send(request);
  } catch (const std::exception&) {
    // A busy or unreachable collector still gets the page opened.
  }
}

}  // namespace

bool hand_off(platform::HttpClient& client, bool request_scan) {
  if (!answers_as_collector(client)) return false;
  if (request_scan) request_scan_from(client);
  return true;
}

}  // namespace replay_collector
