/*
 * Turns wide text into UTF-8 in one pass: each turn of the loop decodes one code point, which also
 * moves the index on, and appends its one to four bytes. NextCodePoint replaces whatever has no
 * encoding, so AppendUtf8 makes no checks of its own.
 */
#include "wide_text.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// The next code point of `wide` from `index` on, moving `index` past it. A
// UTF-16 pair counts as one; a surrogate outside a pair cannot be encoded.
char32_t NextCodePoint(std::wstring_view wide, std::size_t& index) {
  const auto code = static_cast<char32_t>(wide[index++]);
  if constexpr (sizeof(wchar_t) == 2) {
    // The size test keeps a high surrogate at the very end from reading past the text.
    if (IsHighSurrogate(code) && index < wide.size()) {
      const auto low = static_cast<char32_t>(wide[index]);
      if (IsLowSurrogate(low)) {
        ++index;
        // Each half carries ten bits: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
    }
  }
  // Where wchar_t has 32 bits, even a matching pair ends here, as two replacements.
  if (IsHighSurrogate(code) || IsLowSurrogate(code) || code > 0x10FFFF) return kReplacement;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Four bits, then six and six: 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t index = 0; index < wide.size();) AppendUtf8(out, NextCodePoint(wide, index));
  return out;
}

}  // namespace platform
