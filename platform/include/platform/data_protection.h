#pragma once
// Protection of small secrets for the current operating-system user: bytes
// protected here can be turned back only by a process of the same user
// (the Windows data protection API). Other systems offer no such service and
// refuse both directions.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // False where the service does not exist on this system.
  virtual bool available() const = 0;
  // Empty when the system refuses; never shows a dialog.
  virtual std::optional<std::string> protect(std::string_view plain) = 0;
  // Exactly the bytes that were protected, or empty when refused (another
  // user, damaged input, no service).
  virtual std::optional<std::string> unprotect(std::string_view protected_bytes) = 0;
};

// The service of this system for the user running the process.
DataProtection& user_data_protection();

}  // namespace platform
