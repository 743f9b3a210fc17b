#include <windows.h>
// wincrypt.h (which brings the data protection API) needs windows.h first.
#include <wincrypt.h>

#include <limits>

#include "platform/data_protection.h"
#include "system_buffer_win32.h"

namespace platform {
namespace {

// One call of CryptProtectData / CryptUnprotectData: no description, no extra
// entropy, no prompt, never a dialog, and no machine-wide flag, so the result
// belongs to the current user. The output buffer is the system's: it is
// copied, wiped (it holds the plain token after a decryption) and released.
std::optional<std::string> transform(std::string_view input, bool decrypt) {
  if (input.size() > (std::numeric_limits<DWORD>::max)()) return std::nullopt;
  DATA_BLOB in_blob;
  in_blob.cbData = static_cast<DWORD>(input.size());
  in_blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(input.data()));
  DATA_BLOB out_blob;
  out_blob.cbData = 0;
  out_blob.pbData = nullptr;
  const BOOL ok = decrypt ? CryptUnprotectData(&in_blob, nullptr, nullptr, nullptr, nullptr,
                                               CRYPTPROTECT_UI_FORBIDDEN, &out_blob)
                          : CryptProtectData(&in_blob, nullptr, nullptr, nullptr, nullptr,
                                             CRYPTPROTECT_UI_FORBIDDEN, &out_blob);
  if (!ok) return std::nullopt;
  return take_local_buffer(out_blob.pbData, out_blob.cbData);
}

class WindowsDataProtection : public DataProtection {
 public:
  bool available() const override { return true; }
  std::optional<std::string> protect(std::string_view plain) override {
    return transform(plain, false);
  }
  std::optional<std::string> unprotect(std::string_view protected_bytes) override {
    return transform(protected_bytes, true);
  }
};

}  // namespace

DataProtection& user_data_protection() {
  static WindowsDataProtection service;
  return service;
}

}  // namespace platform
