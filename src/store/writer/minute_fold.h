#pragma once
// Folds a session's polls into minutes as the window's History does (the
// same series, millivolts and marks): a minute's row is complete once a poll
// of a later minute arrives or the session ends. A value type, so that the
// writer can keep the state from before a batch that failed to commit.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/history/history.h"
#include "model/journal/journal.h"

namespace store {

struct MinuteRow {
  std::int64_t seq = 0;  // the first poll's
  std::int64_t startMs = 0;
  std::int64_t steadyMs = 0;
  std::int64_t polls = 0;
  std::int64_t replies = 0;
  bool joined = false;
  // Cells 1 to 4, spread, battery in mV; then the temperature in degrees C.
  std::array<std::int64_t, 7> low{};
  std::array<std::int64_t, 7> high{};
  std::uint8_t marks = 0;
};

class MinuteFold {
 public:
  // The minute this poll closes, if it opens a new one.
  std::optional<MinuteRow> Add(const model::JournalStamp& stamp, const protocol::TStatusBlock* block);
  // The minute still open, closed by the session's end.
  std::optional<MinuteRow> Close();

 private:
  std::optional<MinuteRow> forming_;
  bool lastWasReply_ = false;
};

}  // namespace store
