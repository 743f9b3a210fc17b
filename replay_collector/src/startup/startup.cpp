#include "replay_collector/startup.h"

#include <optional>
#include <ostream>

#include "archive/settings_file.h"
#include "collector/collector.h"
#include "collector_uploader/upload_sender.h"
#include "common/command_line.h"
#include "common/errors.h"
#include "http/server.h"
#include "platform/utf8_path.h"
#include "routes/routes.h"
#include "startup/hand_off.h"
#include "startup/self_check.h"

namespace replay_collector {

namespace {

constexpr std::string_view PORT_WARNING =
    "다른 동기화 실행기가 연결 포트 8765를 사용 중입니다. 기존 수집 창을 닫고 다시 실행하세요.";
constexpr std::string_view ARCHIVE_WARNING =
    "기존 보관 목록을 열지 못했습니다. 파일을 삭제하지 말고 관리자에게 문의하세요.";

constexpr std::string_view SERVING_LINE =
    "수집기가 실행 중입니다: http://127.0.0.1:8765/ (끝내려면 페이지의 \"수집기 종료\" 또는 "
    "이 창에서 Ctrl+C)";
constexpr std::string_view NO_BROWSER_LINE =
    "브라우저를 열지 못했습니다. 브라우저 주소창에 http://127.0.0.1:8765/ 을 입력하세요.";

common::ArgParser command_line() {
  common::ArgParser parser("replay_collector",
                           "로그인 정보 없이 Bridge 리플레이 응답을 내 PC에 보관합니다.");
  parser.add_option("--output", "보관 폴더 (설정 파일보다 우선하며, 바꾼 폴더를 기억하지 않음)");
  parser.add_flag("--no-auto", "시작할 때 자동 수집하지 않음");
  parser.add_flag("--no-open", "브라우저를 열지 않음");
  parser.add_flag("--self-check", "실행 파일 점검 결과를 출력하고 끝냄");
  parser.add_option("--check-report", "--self-check 결과를 쓸 파일");
  return parser;
}

struct Prepared {
  std::unique_ptr<Collector> collector;
  std::unique_ptr<ExclusiveServer> server;
};

// Steps that must all succeed before anything is served; nothing is written.
Prepared prepare(const common::ParsedArgs& args, const StartupServices& services) {
  const std::filesystem::path settings_path =
      services.home / platform::path_from_utf8(SETTINGS_FILE);
  const std::optional<std::string> output_option = args.value("--output");
  CollectorOptions options;
  options.home = services.home;
  options.output = choose_archive_folder(output_option, settings_path, services.home);
  if (!output_option) options.settings_path = settings_path;
  // The uploader reads its device configuration before the collector exists.
  options.uploader = std::make_unique<collector_uploader::AutoUploader>(
      services.home, collector_uploader::make_https_sender());
  Prepared prepared;
  prepared.collector = std::make_unique<Collector>(std::move(options));
  prepared.server = make_server(common::system_clock(), PORT);
  register_routes(prepared.server->routes(), *prepared.collector, services.pages, *prepared.server);
  return prepared;
}

// Whether a collector already running on the port took the user over.
bool handed_off(const common::ParsedArgs& args, const StartupServices& services) {
  try {
    return hand_off(*services.make_http_client(), !args.flag("--no-auto"));
  } catch (const std::exception&) {
    return false;  // no HTTP client: nobody to hand over to
  }
}

}  // namespace

int run_collector(const std::vector<std::string>& args, const StartupServices& services) {
  const common::ParseOutcome parsed = command_line().parse(args, services.out, services.err);
  if (!parsed.args) return parsed.exit_status;
  const common::ParsedArgs& options = *parsed.args;

  if (options.flag("--self-check")) {
    std::optional<std::filesystem::path> report_path;
    if (const auto path = options.value("--check-report")) {
      report_path = platform::path_from_utf8(*path);
    }
    return run_self_check(services.pages, report_path, services.out, services.err);
  }

  const bool open_page = !options.flag("--no-open");
  Prepared prepared;
  try {
    prepared = prepare(options, services);
  } catch (const common::IoError&) {
    // Most likely a collector already runs: let it take over.
    if (handed_off(options, services)) {
      if (open_page) services.open_browser(std::string(BASE_URL));
      return 0;
    }
    services.show_warning(PORT_WARNING);
    return 1;
  } catch (const std::exception&) {
    services.show_warning(ARCHIVE_WARNING);
    return 1;
  }

  // The console says where the page is, above all when no browser opened it.
  services.out << SERVING_LINE << std::endl;
  if (open_page && !services.open_browser(std::string(BASE_URL))) {
    services.out << NO_BROWSER_LINE << std::endl;
  }

  Collector& collector = *prepared.collector;
  // An empty archive gets no scan at start-up.
  if (!options.flag("--no-auto") && collector.has_archived_matches()) {
    collector.start(std::nullopt, SCAN_SECONDS, "", true, RunOrigin::startup);
  }
  prepared.server->serve_forever([&collector] { collector.stop(); });
  prepared.server->close();
  // A collection run, a request or the thread that stopped the loop may still
  // be using the collector or the server: the process ends now without
  // waiting for them, so neither is torn down under them.
  prepared.collector.release();
  prepared.server.release();
  return 0;
}

}  // namespace replay_collector
