#pragma once
// Pruning old rows. A row's age is read on the session's own clock: the
// session's start plus the steady clock since, so that a wall clock stepped
// forward ages nothing early and one stepped back reorders nothing. Rows go
// oldest first in (session, seq) order, a bounded number per transaction.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "store/sqlite/database.h"

namespace store {

struct RetentionPolicy {
  std::chrono::days fullResolution{30};  // samples
  std::chrono::days minutes{730};        // minutes, events, settings blocks, calibrations, sessions
};

// Rows deleted per transaction: short enough that a pending event waits little.
inline constexpr std::size_t kPruneStepRows = 2000;

// Deletes at most kPruneStepRows rows older than the policy allows at `nowMs`
// (session clock, see above) in one transaction; returns how many went, 0
// when nothing is left to prune.
// `beforeCommit` runs just before the step commits (tests end the process there).
// `progress`, kept by the caller between steps, remembers the ended sessions
// already emptied so that later steps do not look at them again.
struct PruneProgress {
  // Per table (sample, minute, event, settings_block, calibration): sessions
  // below this id hold nothing more to prune.
  std::array<std::int64_t, 5> doneBelow{};
};
std::size_t PruneStep(sqlite::Database& db, const RetentionPolicy& policy, std::int64_t nowMs,
                      const std::function<void()>& beforeCommit = {}, PruneProgress* progress = nullptr);

// Gives free pages back to the file system when more than a few are free.
void ReleaseFreePages(sqlite::Database& db);

}  // namespace store
