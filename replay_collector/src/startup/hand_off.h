#pragma once
// The hand-off of a second start to the collector that already holds the port.
#include "platform/http_client.h"

namespace replay_collector {

// Probes GET /api/state (2 s) and succeeds only when the reply is a JSON
// object with a non-empty "collector". Then, when `request_scan`, posts {} to
// /api/scan with the page origin (3 s) and ignores whatever comes of it.
bool hand_off(platform::HttpClient& client, bool request_scan);

}  // namespace replay_collector
