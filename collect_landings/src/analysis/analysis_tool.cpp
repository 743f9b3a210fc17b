/*
 * Runs the whole tool: parses the arguments, decodes the saved response, analyses it and writes
 * the results. The response is inflated, parsed and rewritten as readable JSON in one pass, with a
 * slower step-by-step route when that pass gives no usable document. Once the schema validates,
 * the decoded file is committed, the landings and the aircraft line are computed in parallel from
 * the same read-only document, and the CSV files and optional SVG follow in a fixed order.
 * Exceptions derived from std::exception become a message and exit status 1.
 */
#include "collect_landings/analysis_tool.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/number_text.h"
#include "analysis/output_file.h"
#include "collect_landings/aircraft_path.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/landings_csv.h"
#include "collect_landings/match_map.h"
#include "collect_landings/replay_schema.h"
#include "collect_landings/response_decoding.h"
#include "common/command_line.h"
#include "common/json_write.h"
#include "platform/utf8_path.h"
#include "reading/decoded_document.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;
namespace fs = std::filesystem;

struct ToolPaths {
  fs::path response;
  fs::path decoded;
  fs::path landings_csv;
  fs::path aircraft_csv;
  std::optional<fs::path> match_map;  // only when asked for
};

// The help texts repeat the default file names that tool_paths fills in, so the two must change
// together.
common::ArgParser tool_parser() {
  common::ArgParser parser("collect_landings",
                           "PUBG Bridge replay_response.json에서 착지 좌표를 추출합니다.");
  parser.add_positional("response",
                        "읽을 리플레이 응답 파일 (기본: 도구 폴더의 replay_response.json)");
  parser.add_option("--decoded", "디코딩한 리플레이 JSON을 쓸 경로 (기본: replay_decoded.json)");
  parser.add_option("--csv", "착지 좌표 CSV를 쓸 경로 (기본: landings.csv)");
  parser.add_option("--aircraft-csv", "비행기 동선 CSV를 쓸 경로 (기본: aircraft_path.csv)");
  parser.add_option("--svg", "착지 지도 SVG를 쓸 경로 (없으면 쓰지 않음)");
  parser.add_option("--match-id", "모든 행에 쓸 경기 ID (없으면 파일 이름에서 추정)");
  return parser;
}

// Defaults lie in the tool folder; a path the user gives is taken as it is. The SVG has no
// default, so without --svg no map is drawn.
ToolPaths tool_paths(const common::ParsedArgs& args, const fs::path& tool_folder) {
  const auto path_or = [&](const char* name, const char* default_name) {
    const auto given = args.value(name);
    return given ? platform::path_from_utf8(*given) : tool_folder / default_name;
  };
  const auto svg = args.value("--svg");
  return {path_or("response", "replay_response.json"), path_or("--decoded", "replay_decoded.json"),
          path_or("--csv", "landings.csv"), path_or("--aircraft-csv", "aircraft_path.csv"),
          svg ? std::optional(platform::path_from_utf8(*svg)) : std::nullopt};
}

void analyse(const common::ParsedArgs& args, const ToolPaths& paths, std::ostream& out) {
  std::string compressed = compressed_document(paths.response);
  // Opened before parsing because the pass below writes pieces as it goes. A failure to create or
  // write it surfaces at commit(), so a decoding or schema error is reported first.
  std::optional<OutputFile> decoded_file(std::in_place, paths.decoded);
  std::optional<ReplayDocument> read =
      read_replay_document(compressed, [&](std::string_view piece) { decoded_file->write(piece); });
  // What the one pass leaves: the inflation's or the parser's own message,
  // or the tree's writer.
  if (!read || !read->tree().is_object()) {
    Json tree = parse_document(inflate_document(compressed));
    // emplace destroys the old OutputFile before building the new one, which discards the partial
    // text of the failed pass. The order matters because both use the same temporary name.
    decoded_file.emplace(paths.decoded);
    decoded_file->write(common::to_file_text(tree, common::LineEnd::crlf));
    read.emplace(std::move(tree));
  }
  // Must stay below the fallback, the last reader of the compressed text.
  compressed = std::string();
  const ReplayDocument& replay = *read;
  // Throws before the commit, so a document that fails the schema leaves an earlier decoded file
  // in place and its own temporary file is removed.
  const ReplaySchema schema = validate_schema(replay.tree());
  decoded_file->commit();

  const auto given_id = args.value("--match-id");
  // An empty --match-id counts as not given.
  const std::string match_id =
      given_id && !given_id->empty() ? *given_id : infer_match_id(paths.response);
  // The two analyses read the document alone: the aircraft line is found
  // beside the landings, and the files are written in their order.
  auto aircraft_path =
      std::async(std::launch::async, [&] { return collect_aircraft_path(replay, match_id); });
  const std::vector<Json> landings = collect_landings(replay, match_id);
  write_csv(paths.landings_csv, landings);
  // Rethrows a failure of the aircraft analysis. By then the landings CSV is written, and an error
  // in the landings has taken precedence.
  const std::vector<Json> aircraft = aircraft_path.get();
  write_csv(paths.aircraft_csv, aircraft);
  if (paths.match_map) {
    write_output_file(*paths.match_map, match_map_svg(replay, match_id, landings, aircraft));
  }

  const auto high = std::count_if(landings.begin(), landings.end(), [](const Json& row) {
    return row.at("confidence") == CONFIDENCE_HIGH;
  });
  // Rows without high confidence count as time-based estimates, so the two numbers add up to the
  // number of landings.
  const auto low = static_cast<std::ptrdiff_t>(landings.size()) - high;
  out << "버전: " << value_text(replay.tree().at("o").at("v")) << "\n"
      << "지도: " << map_id_text(replay.tree()) << " (" << schema.width << " x " << schema.height
      << " cm)\n"
      << "좌표 배율: " << general_number_text(schema.scale) << " cm\n"
      << "플레이어/착지 좌표: " << landings.size() << "개\n"
      << "고신뢰 속도 전환 탐지: " << high << "개\n"
      << "시간 기반 보조 추정: " << low << "개\n"
      << "디코딩 JSON: " << platform::path_to_utf8(paths.decoded) << "\n"
      << "착지 CSV: " << platform::path_to_utf8(paths.landings_csv) << "\n"
      << "비행기 동선 CSV: " << platform::path_to_utf8(paths.aircraft_csv) << "\n";
}

}  // namespace

// Returns the parser's own status when it yields no arguments, 0 on success and 1 on failure. Path
// conversion sits inside the try, so its errors are reported the same way.
int run_analysis(const std::vector<std::string>& arguments, const fs::path& tool_folder,
                 std::ostream& out, std::ostream& err) {
  const common::ParseOutcome parsed = tool_parser().parse(arguments, out, err);
  if (!parsed.args) return parsed.exit_status;
  try {
    analyse(*parsed.args, tool_paths(*parsed.args, tool_folder), out);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace collect_landings
