/*
 * Formats bytes as hex pairs, using the emptiness of the text so far to place the separating
 * blanks.
 */
#include "model/text/hex.h"

#include <cstdio>

namespace model {

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(b));
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

}  // namespace model
