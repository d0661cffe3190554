#pragma once
// Runs a program of the guest with arguments and collects its standard output
// and standard error apart, with its exit status.

#include <sys/types.h>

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

// The user a command runs as: its user and group IDs and its supplementary groups.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

// Runs `argv` (its program by path) with no input, at most `bound`; as `account` when one is given.
CommandRun RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                      const std::optional<Account>& account = std::nullopt);

}  // namespace vmtest
