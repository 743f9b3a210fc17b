/*
 * Builds small replay documents as JSON and packs them into response text. Players come from
 * make_player, directly or through jumping_player; make_replay wraps them in a document, and
 * response_for serialises that, compresses it with gzip_bytes and puts the Base64 text inside a
 * second JSON object.
 */
#include "replay_fixtures.h"

#include <zlib.h>

#include <stdexcept>

#include "common/base64.h"
#include "common/json_write.h"

namespace collect_landings::testing {

using common::Json;

Json make_player(const std::vector<Sample>& positions,
                 const std::vector<std::pair<double, int>>& events, const Json& info) {
  // Rows become parallel columns, so index i is the same sample in all three: {1, 10, 20} and {2,
  // 30, 40} give t [1, 2], x [10, 30], y [20, 40].
  Json t = Json::array(), x = Json::array(), y = Json::array();
  for (const auto& s : positions) {
    t.push_back(s.t);
    x.push_back(s.x);
    y.push_back(s.y);
  }
  Json event_times = Json::array(), kinds = Json::array();
  for (const auto& [time, kind] : events) {
    event_times.push_back(time);
    kinds.push_back(kind);
  }
  Json player = Json::object();
  if (!info.is_null()) player["i"] = info;
  player["p"] = {{"t", t}, {"x", x}, {"y", y}};
  player["v"] = {{"t", event_times}, {"e", kinds}};
  return player;
}

Json jumping_player(double exit_time, const std::vector<Sample>& positions, const Json& info) {
  // An exit_time of 100 gives the events (40, 0) and (100, 1).
  return make_player(positions, {{exit_time - 60, 0}, {exit_time, 1}}, info);
}

Json make_replay(const std::vector<Json>& players, double scale, long width, long height,
                 const Json& map_id) {
  Json match = Json::object();
  if (!map_id.is_null()) match["m"] = map_id;
  match["w"] = width;
  match["h"] = height;
  Json replay = Json::object();
  replay["o"] = {{"v", "v2"}, {"s", scale}};
  replay["m"] = Json::object();
  replay["t"] = match;
  replay["p"] = players;
  return replay;
}

std::string gzip_bytes(const std::string& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits (15, the largest window) makes zlib write a gzip header and
  // trailer instead of its own.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound is the worst case for this stream, so one deflate call with Z_FINISH can complete;
  // the unused tail is cut off below.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

std::string response_for(const Json& replay) {
  const Json response = {
      {"replayData", common::base64_encode(gzip_bytes(common::to_compact(replay)))}};
  return common::to_compact(response);
}

}  // namespace collect_landings::testing
