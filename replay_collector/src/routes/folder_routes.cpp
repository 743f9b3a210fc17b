// The archive folder's routes: change it, browse folders, open the archive
// folder or the extension folder in the file manager.
#include "archive/archive_folder.h"
#include "archive/regular_file.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/json_truth.h"
#include "http/handler.h"
#include "platform/open_folder.h"
#include "platform/utf8_path.h"
#include "routes/routes.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view NO_EXTENSION =
    "연결 확장 폴더가 없습니다. ZIP 전체를 압축 해제한 뒤 다시 실행하세요.";

// An absent "path" comes back as a null Json, the same as an explicit null, so the routes need no
// separate case for it.
common::Json path_value(const Handler& handler) {
  const auto found = handler.body().find("path");
  return found == handler.body().end() ? common::Json() : *found;
}

}  // namespace

void register_folder_routes(RouteTable& table, Collector& collector) {
  table.add(Method::post, "/api/output", Guard::page,
            [&collector](Handler& handler) { collector.change_output(path_value(handler)); });

  table.add(Method::post, "/api/directories", Guard::page, [&collector](Handler& handler) {
    common::Json value = path_value(handler);
    // Without a usable path, browsing starts at the current archive folder, converted to UTF-8
    // because a Json text holds UTF-8.
    if (!common::is_truthy(value)) value = platform::path_to_utf8(collector.archive_folder());
    handler.respond(200, list_directories(value));
  });

  table.add(Method::post, "/api/folder", Guard::page, [&collector](Handler&) {
    const fs::path folder = collector.archive_folder();
    // Comes before the open call, since the configured folder may not exist on disk yet.
    common::create_folder(folder);
    platform::open_folder(folder);
  });

  table.add(Method::post, "/api/extension-folder", Guard::page, [&collector](Handler&) {
    const fs::path folder = collector.extension_folder();
    // The manifest decides whether the folder counts as the extension. Unlike the archive folder,
    // this one is not created when missing: the request fails before the file manager is asked for
    // anything.
    if (!is_existing_regular_file(folder / "manifest.json")) {
      throw common::ValidationError(std::string(NO_EXTENSION));
    }
    platform::open_folder(folder);
  });
}

}  // namespace replay_collector
