#include "common/secret.h"

namespace common {

void wipe_memory(void* data, std::size_t size) {
  // Writes through a volatile pointer are not removed as dead stores.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace common
