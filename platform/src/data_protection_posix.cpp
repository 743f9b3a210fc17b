#include "platform/data_protection.h"

namespace platform {
namespace {

// No user-bound protection service exists here: every request is refused, so
// nothing protected elsewhere can be read and nothing is stored in clear.
class NoDataProtection : public DataProtection {
 public:
  bool available() const override { return false; }
  std::optional<std::string> protect(std::string_view) override { return std::nullopt; }
  std::optional<std::string> unprotect(std::string_view) override { return std::nullopt; }
};

}  // namespace

DataProtection& user_data_protection() {
  static NoDataProtection service;
  return service;
}

}  // namespace platform
