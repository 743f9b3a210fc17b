// validate_response on a replay response, next to bare zlib inflation of the
// same gzip stream.
//
//   replay_payload_bench [RESPONSE_FILE]    measures that file (default: a
//                                           generated maximal response)
//   replay_payload_bench --generate PATH    writes the maximal response to PATH
//
// The maximal response is just under 3,000,000 bytes and its document
// inflates to just under 20,000,000 bytes of replay JSON: 100 players with
// long position arrays (times to 3 decimals, coordinates to 4 as Bridge
// writes them; stretches where a player stands still make the stream
// compress well enough to fit).
//
// The input is generated in a child process so that the peak memory figures
// of this process belong to the measured paths only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/gzip.h"
#include "common/json.h"
#include "common/json_write.h"
#include "common/utf8.h"
#include "gzip_maker.h"
#include "replay_collector/replay_payload.h"

namespace {

using replay_collector::MAX_BODY;
using replay_collector::MAX_DECODED;

constexpr int PLAYERS = 100;
constexpr std::size_t DOCUMENT_SIZE = MAX_DECODED - 1000;
constexpr std::size_t BODY_SIZE = MAX_BODY - 1000;
constexpr int RUNS = 5;

std::string number(double value, double unit) {
  return common::format_double(std::round(value / unit) * unit);
}

// One player's object, filled with samples until it is `budget` bytes long.
std::string player_json(std::mt19937_64& rng, int index, std::size_t budget, double still_share) {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::normal_distribution<double> step(0.0, 2.0);
  std::string t, x, y;
  double time = -0.155, px = 1000 + 6000 * uniform(rng), py = 1000 + 6000 * uniform(rng);
  bool still = false;
  const std::string head = R"({"i": {"n": "Player_)" + std::to_string(index) +
                           R"(", "c": "CLAN", "t": )" + std::to_string(index / 4 + 1) +
                           R"(}, "p": {"t": [)";
  const std::string tail = R"(]}, "v": {"t": [61.0, 95.5], "e": [0, 1]}})";
  while (head.size() + t.size() + x.size() + y.size() + tail.size() + 64 < budget) {
    if (uniform(rng) < 0.02) still = uniform(rng) < still_share;
    if (still) {
      time += 1.0;
    } else {
      time += 0.05 + 1.15 * uniform(rng);
      px += step(rng);
      py += step(rng);
    }
    const char* separator = t.empty() ? "" : ", ";
    t += separator + number(time, 1e-3);
    x += separator + number(px, 1e-4);
    y += separator + number(py, 1e-4);
  }
  return head + t + R"(], "x": [)" + x + R"(], "y": [)" + y + tail;
}

std::string document(double still_share) {
  std::mt19937_64 rng(20180405);
  std::string doc =
      R"({"o": {"v": "v2", "s": 100}, "m": {}, "t": {"m": "Baltic_Main", "w": 816000, "h": 816000}, "p": [)";
  const std::size_t budget = (DOCUMENT_SIZE - doc.size() - 4) / PLAYERS - 2;
  for (int i = 0; i < PLAYERS; ++i)
    doc += (i ? ", " : "") + player_json(rng, i, budget, still_share);
  doc += "]";
  doc.append(DOCUMENT_SIZE - 1 - doc.size(), ' ');
  return doc + "}";
}

// Finds a share of still samples whose stream fills the response to just
// under its limit, then pads the response with white space to BODY_SIZE.
void generate(const std::filesystem::path& body_path) {
  double low = 0.5, high = 0.99;
  std::string best_stream;
  for (int round = 0; round < 10; ++round) {
    const double share = (low + high) / 2;
    std::string stream = test_support::gzip_member(document(share));
    const std::size_t body = (stream.size() + 2) / 3 * 4 + 64;
    if (body > BODY_SIZE) {
      low = share;  // too little redundancy
    } else {
      high = share;
      best_stream = std::move(stream);
      if (body > BODY_SIZE - 100'000) break;
    }
  }
  if (best_stream.empty()) throw std::runtime_error("no document fits the response limit");
  std::string body =
      R"({"matchId": "match.bench", "replayData": ")" + common::base64_encode(best_stream) + "\"";
  body.append(BODY_SIZE - 1 - body.size(), ' ');
  body += "}";
  common::atomic_write(body_path, body_path.string() + ".tmp", body);
}

// Generates in a child process, so that this one's peak memory stays its own.
bool generate_apart(const std::filesystem::path& body_path) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    try {
      generate(body_path);
      _exit(0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "generation failed: %s\n", e.what());
      _exit(1);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class F>
double median_seconds(F&& run) {
  std::vector<double> times;
  for (int i = 0; i < RUNS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(seconds_since(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// What a caller of zlib alone would do: one uninitialised buffer of the
// limit's size and one inflate call that checks the CRC and length.
std::size_t inflate_bare(const std::string& stream) {
  const std::unique_ptr<char[]> out(new char[MAX_DECODED + 1]);
  z_stream z{};
  inflateInit2(&z, 15 + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.get());
  z.avail_out = static_cast<uInt>(MAX_DECODED + 1);
  const int status = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("bare inflate failed");
  return produced;
}

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--generate") return generate_apart(args[1]) ? 0 : 1;
  if (args.size() > 1 || (args.size() == 1 && args[0].starts_with("-"))) {
    std::fprintf(stderr, "usage: replay_payload_bench [RESPONSE_FILE] | --generate PATH\n");
    return 2;
  }
  std::string body;
  if (args.empty()) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("replay_payload_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const bool made = generate_apart(folder / "response.json");
    if (made) body = common::read_file(folder / "response.json");
    std::filesystem::remove_all(folder);
    if (!made) return 1;
  } else {
    body = common::read_file(args[0]);
  }
  // The gzip stream as the proof finds it.
  const std::string stream = common::base64_decode_strict(
      common::parse_json(common::skip_bom(body))["replayData"].get<std::string>());
  const double baseline = peak_mib();

  std::size_t inflated = 0;
  const double bare = median_seconds([&] { inflated = inflate_bare(stream); });
  const double bare_peak = peak_mib();

  const double capped =
      median_seconds([&] { inflated = common::gunzip(stream, MAX_DECODED + 1).size(); });

  common::Json validation;
  const double full =
      median_seconds([&] { validation = replay_collector::validate_response(body); });
  const double full_peak = peak_mib();

  // For comparison: a tree of the whole document, as the proof once built.
  const std::string text = common::gunzip(stream, MAX_DECODED + 1);
  common::Json result;
  const double parse = median_seconds([&] { result = common::parse_json(text)["t"]; });

  std::printf("response: %zu bytes, gzip stream: %zu bytes, document: %zu bytes, result %s\n",
              body.size(), stream.size(), inflated, common::to_compact(validation).c_str());
  std::printf("bare zlib inflate:  %8.1f ms (median of %d)\n", bare * 1e3, RUNS);
  std::printf("common::gunzip (cap): %6.1f ms (median of %d)\n", capped * 1e3, RUNS);
  std::printf("validate_response:  %8.1f ms (median of %d)\n", full * 1e3, RUNS);
  std::printf("  a tree of the document (parse_json): %6.1f ms (median of %d)\n", parse * 1e3,
              RUNS);
  std::printf("ratio validate/bare: %.2f\n", full / bare);
  std::printf(
      "peak RSS: %.1f MiB with the inputs loaded, %.1f MiB after bare inflate, %.1f MiB after "
      "validate_response\n",
      baseline, bare_peak, full_peak);
  return 0;
}
