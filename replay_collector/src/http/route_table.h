#pragma once
// The routes of the local service. Each feature registers its routes from its
// own file; the guard of the route's class and the POST pipeline are applied
// by the handler before a route runs (handler.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace replay_collector {

class Handler;

enum class Method { get, post };

enum class Guard {
  host_only,          // the Host check alone
  extension,          // Host, then an extension origin (absent, empty or chrome-extension://...)
  page,               // Host, then the page origin and a JSON content type
  page_or_extension,  // page route when the Origin is the page origin, else extension route
};

// A GET route always replies through the handler. A POST route receives the
// JSON object body (Handler::body) and replies itself, or returns normally to
// get 200 {"ok": true}; its ValidationError and IoError become 400 error
// replies. Any other failure ends the request without a reply.
using RouteFunction = std::function<void(Handler&)>;

struct Route {
  Method method;
  std::string path;  // compared exactly
  Guard guard;
  RouteFunction run;
};

class RouteTable {
 public:
  // Fails with std::logic_error for a second route of the same method and
  // path, or a GET route of a class that needs a JSON body.
  void add(Method method, std::string path, Guard guard, RouteFunction run);
  const Route* find(Method method, std::string_view path) const;

 private:
  std::vector<Route> routes_;
};

}  // namespace replay_collector
