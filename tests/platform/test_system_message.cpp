/*
 * Checks two text helpers on fixed inputs, with no device or fixture: one trims the tail of a
 * system message, the other turns wide text into UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/hid_backend.h"
#include "platform/wide_text.h"

namespace {

// Cutting works from the end only and stops at the first other character, so the stop inside
// "v1.2" stays while "..." leaves nothing.
TEST(SystemMessage, TrailingBlanksControlCharactersAndFullStopsAreCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"The device is not connected.\r\n", "The device is not connected"},
      {"Permission denied", "Permission denied"},
      {"Odd. . .\t ", "Odd"},
      {"...", ""},
      {"", ""},
      {"v1.2 failed", "v1.2 failed"},
  };
  for (const auto& [raw, trimmed] : cases) EXPECT_EQ(platform::TrimSystemMessage(raw), trimmed) << raw;
}

TEST(WideText, EncodesUtf8AndReplacesWhatCannotBeEncoded) {
  EXPECT_EQ(platform::WideToUtf8(L"N-ORBE"), "N-ORBE");
  // The literal is split after B0 because the hex escape would otherwise take the C as another
  // digit.
  EXPECT_EQ(platform::WideToUtf8(L"\u00B0C \u20AC \U0001F50B"), "\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x94\x8B");
  // Surrogates outside a pair, in either order and at the end.
  const wchar_t lone[] = {static_cast<wchar_t>(0xD800), L'A', static_cast<wchar_t>(0xDC00),
                          static_cast<wchar_t>(0xDBFF), 0};
  // Each stray surrogate gives its own U+FFFD (EF BF BD); DC00 before DBFF is the wrong order, so
  // those two give two.
  EXPECT_EQ(platform::WideToUtf8(lone), "\xEF\xBF\xBD" "A" "\xEF\xBF\xBD\xEF\xBF\xBD");
  if constexpr (sizeof(wchar_t) == 4) {  // UTF-32 can hold values beyond Unicode
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(platform::WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
  }
}

}  // namespace
