#pragma once
// Runs a program of the guest with arguments and collects its standard output
// and standard error apart, with its exit status.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vmtest {

struct CommandRun {
  std::optional<int> exitStatus;  // nothing when it did not end by itself in time
  std::string out;
  std::string err;
};

CommandRun RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds bound);

}  // namespace vmtest
