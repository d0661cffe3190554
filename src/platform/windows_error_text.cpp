/*
 * Asks Windows for the message of an error code, converts it to UTF-8 and trims its end.
 */
#include "windows_error_text.h"

#include <windows.h>

#include <array>

#include "hid_backend.h"
#include "wide_text.h"

namespace platform {

std::string WindowsErrorText(unsigned long code) {
  std::array<wchar_t, 512> text{};
  // No arguments are passed, so IGNORE_INSERTS must leave placeholders such as %1 in the text as
  // they are.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text.data(), static_cast<DWORD>(text.size()), nullptr);
  // The call also returns 0 when the message does not fit the buffer.
  if (length == 0) return "Error " + std::to_string(code);
  return TrimSystemMessage(WideToUtf8(std::wstring_view(text.data(), length)));
}

}  // namespace platform
