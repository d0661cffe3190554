#pragma once
// A value from the user's input, cut short for a message: an error names
// the value it refuses, but a file's 100 MB string must not follow it onto
// the terminal or into a journal.

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::size_t kMessageValueLength = 60;

// `text` as it is when it has at most `most` bytes; otherwise its first
// bytes up to a whole UTF-8 character within `most`, and "...".
std::string ShortenedForMessage(std::string_view text, std::size_t most = kMessageValueLength);

}  // namespace cli
