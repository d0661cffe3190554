#pragma once
// The events a run of polls tells: a gap without replies beginning and
// ending, the controller's warning and fault flags set and cleared.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/journal/journal.h"
#include "protocol/status_block.h"

namespace cli {

class PollChanges {
 public:
  struct Change {
    model::JournalEvent event;
    nlohmann::json detail;
  };
  // What the poll changed; `block` null for a poll without a reply, with
  // `failure` saying why. The flags keep their last known state over a gap.
  std::vector<Change> After(const protocol::TStatusBlock* block, const std::string& failure);

 private:
  bool inGap_ = false;
  bool warning_ = false;
  bool fault_ = false;
};

}  // namespace cli
