#pragma once
// How long the network thread waits before its next connection attempt: the
// first wait after a start or a lost connection is the shortest, each failed
// attempt doubles it, up to the longest.

#include <algorithm>
#include <chrono>

namespace cli {

class ReconnectWaits {
 public:
  static constexpr std::chrono::milliseconds kShortest{1000};
  static constexpr std::chrono::milliseconds kLongest{30000};

  // The wait after an attempt; `accepted`: the attempt made a connection
  // (lost since), which starts the waits afresh.
  std::chrono::milliseconds After(bool accepted) {
    if (accepted) next_ = kShortest;
    const auto wait = next_;
    next_ = std::min(next_ * 2, kLongest);
    return wait;
  }

 private:
  std::chrono::milliseconds next_ = kShortest;
};

}  // namespace cli
