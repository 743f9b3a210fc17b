// WinHTTP trusts only the system's certificate store, which a unit test must
// not change: HTTPS is tested end to end instead, through a test CA that the
// end-to-end suite adds to the trust bundle of a private namespace.
#include <windows.h>

#include <stdexcept>

#include "loopback_site.h"

namespace test_support {

std::vector<std::string> loopback_schemes() { return {"http"}; }

// Wine's ntdll exports its version; Windows' does not.
bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// WinHTTP takes its proxy from the system's settings, never from variables of
// the environment.
void clear_proxy_environment() {}

LoopbackSite detail::open_tls_site(RequestHandler) {
  throw std::invalid_argument("no HTTPS test server in this build");
}

}  // namespace test_support
