#pragma once
// What every fuzz target shares: a reader that cuts the fuzzer's bytes into
// the pieces a target needs, and the check that turns a broken promise into a
// crash the fuzzer (or the corpus replay) reports.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Aborts with `what` when `condition` fails: libFuzzer saves the input, and
// the replay executable exits with an error.
inline void Check(bool condition, std::string_view what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Reads the fuzzer's bytes front to back; past the end every piece is empty or zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  std::uint8_t TakeByte() {
    if (rest_.empty()) return 0;
    const std::uint8_t byte = rest_.front();
    rest_ = rest_.subspan(1);
    return byte;
  }

  std::span<const std::uint8_t> TakeBytes(std::size_t count) {
    count = std::min(count, rest_.size());
    const auto taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  // The next `count` bytes as a fixed-size pattern, zero-padded.
  template <std::size_t N>
  std::array<std::uint8_t, N> TakeArray() {
    std::array<std::uint8_t, N> bytes{};
    const auto taken = TakeBytes(N);
    std::copy(taken.begin(), taken.end(), bytes.begin());
    return bytes;
  }

  // The rest, cut at every line feed into texts (a trailing line feed ends the last text).
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines(1);
    for (const std::uint8_t byte : rest_) {
      if (byte == '\n') {
        lines.emplace_back();
      } else {
        lines.back() += static_cast<char>(byte);
      }
    }
    rest_ = {};
    return lines;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// The program's two decimal separators: the full stop and the comma of
// locales like German. One bit of input picks one.
inline char SeparatorFrom(std::uint8_t byte) { return (byte & 1) ? ',' : '.'; }

// The same text as it would stand with the other separator.
inline std::string WithSeparator(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

}  // namespace fuzz
