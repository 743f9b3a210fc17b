// The analysis tool on one replay response: the document's text out of the
// response, landing estimation, aircraft path, writing the two CSV files, and
// the whole run (which reads the document in one pass and writes it); then
// the peak memory of the process.
//
//   collect_landings_bench [benchmark flags] [RESPONSE_FILE]
//
// Without a file it measures a large synthetic replay (100 players, about
// 2,000 positions each).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "collect_landings/aircraft_path.h"
#include "collect_landings/analysis_tool.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/landings_csv.h"
#include "collect_landings/response_decoding.h"
#include "common/base64.h"
#include "common/json_write.h"

namespace {

using common::Json;
namespace fs = std::filesystem;

constexpr int PLAYERS = 100;
constexpr int POSITIONS = 2000;
constexpr double MAP_CM = 816000;
// Centimetres per position unit. The samples are computed in centimetres and divided by this, so
// the map's 816000 cm side spans 0 to 8160 in the document.
constexpr double SCALE = 100;

// Compresses in one deflate call: deflateBound, asked after the stream is set up, gives a buffer
// large enough for Z_FINISH to end the stream. Adding 16 to the window bits selects a gzip wrapper
// instead of a zlib one. The input length must fit zlib's 32-bit uInt.
std::string gzip(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One sample per second: on the aircraft (a straight line across the map)
// until the jump, 30 s of fall at 50 m/s, then walking and driving about.
Json synthetic_player(int index, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Exits are staggered by 0.4 s, from 20 s for player 0 to 59.6 s for player 99.
  const double exit_time = 20 + index * 0.4;
  Json t = Json::array(), x = Json::array(), y = Json::array();
  double px = 0, py = 0, heading = unit(random) * 6.283;
  for (int second = 0; second < POSITIONS; ++second) {
    if (second <= exit_time) {
      px = 10000 + 13800 * second;
      py = 100000 + 9000 * second;
    } else {
      // Speeds straddle the estimator's thresholds: 50 m/s counts as flight (15 and up), 4 m/s as
      // ground, and the occasional 15 m/s exceeds the 13 m/s ground maximum, so it can interrupt a
      // ground window. Player 0 falls during seconds 21 to 49.
      const double speed_cm = second < exit_time + 30 ? 5000 : (unit(random) < 0.1 ? 1500 : 400);
      if (unit(random) < 0.05) heading = unit(random) * 6.283;
      // Clamping holds a player at the map edge until the heading turns inward, so steps there can
      // be shorter than the speed implies.
      px = std::clamp(px + speed_cm * std::cos(heading), 0.0, MAP_CM);
      py = std::clamp(py + speed_cm * std::sin(heading), 0.0, MAP_CM);
    }
    t.push_back(second + 0.25);
    x.push_back(px / SCALE);
    y.push_back(py / SCALE);
  }
  // The vehicle events are a ride at 0 s, the leave at the exit and a second leave 30 s later. The
  // analysis takes the first leave as the jump. Integer division puts players 0 to 3 in team 0, 4
  // to 7 in team 1.
  return {{"i", {{"n", "player_" + std::to_string(index)}, {"c", "CLAN"}, {"t", index / 4}}},
          {"p", {{"t", t}, {"x", x}, {"y", y}}},
          {"v", {{"t", {0.0, exit_time, exit_time + 30}}, {"e", {0, 1, 1}}}}};
}

// The response file named on the command line, if any.
std::optional<fs::path> given_response;

// Writes the synthetic response into `folder`.
fs::path synthetic_response(const fs::path& folder) {
  // The fixed seed repeats the same random sequence on every run. All players draw from this one
  // generator, so an extra draw for one changes those after it.
  std::mt19937 random(7);
  Json players = Json::array();
  for (int i = 0; i < PLAYERS; ++i) players.push_back(synthetic_player(i, random));
  const Json replay = {{"o", {{"v", "v2"}, {"s", SCALE}}},
                       {"m", Json::object()},
                       {"t", {{"m", "Desert_Main"}, {"w", MAP_CM}, {"h", MAP_CM}}},
                       {"p", players}};
  const std::string document = common::to_compact(replay);
  const fs::path response = folder / "match.bench.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // path is returned and decoded.
  std::ofstream(response, std::ios::binary)
      << common::to_compact(Json{{"replayData", common::base64_encode(gzip(document))}});
  return response;
}

fs::path bench_folder() {
  fs::path folder = fs::temp_directory_path() /
                    ("collect_landings_bench-" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  return folder;
}

// Members initialise in declaration order, and each needs the one before: the folder receives the
// synthetic response, which is then decoded into the replay.
struct Fixture {
  fs::path folder = bench_folder();
  fs::path response = given_response ? *given_response : synthetic_response(folder);
  collect_landings::ReplayDocument replay{collect_landings::decode_response(response)};

  ~Fixture() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  // Built on the first call, which must come after main has set given_response; destroyed at
  // normal exit, which removes the folder.
  static Fixture instance;
  return instance;
}

void BM_DocumentText(benchmark::State& state) {
  fixture();  // built before the clock runs
  for (auto _ : state)
    benchmark::DoNotOptimize(collect_landings::decode_document_text(fixture().response));
  // Throughput counts the bytes of the response file, not of the longer text decoded from it.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(fs::file_size(fixture().response)));
}

void BM_Landings(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(collect_landings::collect_landings(fixture().replay, "match.bench"));
}

void BM_AircraftPath(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        collect_landings::collect_aircraft_path(fixture().replay, "match.bench"));
  }
}

void BM_Writing(benchmark::State& state) {
  // Both row sets are derived before the loop, so only the writing is timed. Each iteration
  // replaces the same two files.
  const auto landings = collect_landings::collect_landings(fixture().replay, "match.bench");
  const auto path = collect_landings::collect_aircraft_path(fixture().replay, "match.bench");
  for (auto _ : state) {
    collect_landings::write_csv(fixture().folder / "landings.csv", landings);
    collect_landings::write_csv(fixture().folder / "aircraft_path.csv", path);
  }
}

void BM_WholeTool(benchmark::State& state) {
  const std::vector<std::string> arguments = {fixture().response.string()};
  for (auto _ : state) {
    std::ostringstream out, err;
    // The fixture's folder serves as the tool folder, so default files land there and go when it
    // is removed.
    if (collect_landings::run_analysis(arguments, fixture().folder, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
}

BENCHMARK(BM_DocumentText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Landings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AircraftPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTool)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so a remaining argument with a leading
  // dash is an unknown flag.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: collect_landings_bench [benchmark flags] [RESPONSE_FILE]\n");
    return 2;
  }
  if (argc == 2) given_response = fs::absolute(argv[1]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Linux reports ru_maxrss in kilobytes. The peak covers the whole process, including generation
  // of the synthetic replay when no file is named.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
