#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_page_routes(RouteTable& table, const PageFiles& pages) {
  struct PageRoute {
    const char* path;
    const char* file;
    const char* content_type;
  };
  static constexpr PageRoute PAGE_ROUTES[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/style.css", "style.css", "text/css; charset=utf-8"},
  };
  for (const PageRoute& page : PAGE_ROUTES) {
    // Read at every request: a page under work shows its latest state.
    table.add(Method::get, page.path, Guard::host_only, [&pages, page](Handler& handler) {
      handler.respond_bytes(200, pages.read(page.file), page.content_type);
    });
  }
}

}  // namespace replay_collector
