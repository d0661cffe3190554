/*
 * Cuts spaces, dots and control characters from the end of a text, one byte at a time; text made
 * only of these comes back empty.
 */
#include "hid_backend.h"

namespace platform {

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative, pass the < 0x20 test
    // and be cut off.
    const auto last = static_cast<unsigned char>(text.back());
    if (last == ' ' || last == '.' || last < 0x20 || last == 0x7F) {
      text.pop_back();
    } else {
      break;
    }
  }
  return text;
}

}  // namespace platform
