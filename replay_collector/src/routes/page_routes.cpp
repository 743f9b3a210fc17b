#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_page_routes(RouteTable& table, const PageFiles& pages) {
  for (const PageFile& page : PAGE_FILES) {
    // Read at every request: a page under work shows its latest state.
    table.add(Method::get, std::string(page.path), Guard::host_only,
              [&pages, page](Handler& handler) {
                handler.respond_bytes(200, pages.read(page.name), page.content_type);
              });
  }
}

}  // namespace replay_collector
