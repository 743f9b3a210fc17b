/*
 * Copies a system-allocated buffer into a string; the guard's destructor wipes and releases the
 * original once the return value is built or when copying throws.
 */
#include "system_buffer_win32.h"

#include <windows.h>

namespace platform {

void release_local(void* memory) { LocalFree(memory); }

std::string take_local_buffer(unsigned char* data, unsigned long size, ReleaseLocal release) {
  struct Release {
    unsigned char* data;
    unsigned long size;
    ReleaseLocal release;
    ~Release() {
      if (!data) return;
      SecureZeroMemory(data, size);
      release(data);
    }
  } guard{data, size, release};
  return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

}  // namespace platform
