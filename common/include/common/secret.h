#pragma once
// Secrets in memory (the upload token and the header that carries it): every
// copy is overwritten once it is no longer needed, so that none lingers in
// freed memory. Build a secret text with its final size reserved, so that no
// growth leaves an old buffer behind.
#include <cstddef>
#include <string>

namespace common {

// Overwrites the bytes with zeros in a way the compiler keeps.
void wipe_memory(void* data, std::size_t size);

// Overwrites the text's characters and empties it.
template <class Text>
void wipe(Text& text) {
  wipe_memory(text.data(), text.size() * sizeof(typename Text::value_type));
  text.clear();
}

// Wipes a text when the scope ends, however it ends.
template <class Text = std::string>
class WipeOnExit {
 public:
  explicit WipeOnExit(Text& secret) : secret_(secret) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { wipe(secret_); }

 private:
  Text& secret_;
};

}  // namespace common
