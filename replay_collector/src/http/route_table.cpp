/*
 * Keeps routes in the order added and finds them by a linear scan, which add also uses to refuse
 * duplicates before storing anything.
 */
#include "http/route_table.h"

#include <stdexcept>

namespace replay_collector {

void RouteTable::add(Method method, std::string path, Guard guard, RouteFunction run) {
  if (find(method, path)) throw std::logic_error("route registered twice: " + path);
  if (method == Method::get && guard != Guard::host_only && guard != Guard::extension) {
    throw std::logic_error("a GET route has no JSON body to guard: " + path);
  }
  routes_.push_back({method, std::move(path), guard, std::move(run)});
}

// The pointer leads into the vector, so a later add may invalidate it.
const Route* RouteTable::find(Method method, std::string_view path) const {
  for (const Route& route : routes_) {
    if (route.method == method && route.path == path) return &route;
  }
  return nullptr;
}

}  // namespace replay_collector
