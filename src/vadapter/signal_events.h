#pragma once
// Turns chosen signals into readable events on a descriptor, so that one poll
// waits for signals and device events alike.

#include <initializer_list>
#include <optional>
#include <string>

#include "vadapter/unique_fd.h"

namespace vadapter {

class SignalEvents {
 public:
  // Blocks the signals for normal delivery and opens a descriptor that reports
  // them; nothing with `error` set when that fails. Call before starting threads.
  static std::optional<SignalEvents> Open(std::initializer_list<int> signals, std::string& error);

  int Fd() const { return fd_.Get(); }
  // The next pending signal's number; call when the descriptor polls readable.
  std::optional<int> Read(std::string& error);

 private:
  explicit SignalEvents(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace vadapter
