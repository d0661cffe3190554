#pragma once
// -i,--interval SECONDS of status and publish: the wait between two blocks,
// by default the window's poll interval.

#include <chrono>
#include <optional>
#include <string>

#include "model/device/exchange.h"

namespace CLI {
class App;
}

namespace cli {

class IntervalOption {
 public:
  // Adds -i,--interval to `command`.
  void AddTo(CLI::App& command);
  // The usage error when the seconds given are out of range; nothing otherwise.
  std::optional<std::string> Check();
  // The wait, once checked.
  std::chrono::milliseconds Interval() const { return interval_; }

 private:
  double seconds_ = std::chrono::duration<double>(model::kPollInterval).count();
  std::chrono::milliseconds interval_ = model::kPollInterval;
};

}  // namespace cli
