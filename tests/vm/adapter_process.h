#pragma once
// Runs uvra-virtual-adapter as a child process of the guest test: started to
// plug the adapter in, signalled to silence its controller, stopped to unplug it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "vadapter/unique_fd.h"

namespace vmtest {

class AdapterProcess {
 public:
  explicit AdapterProcess(std::string program, std::vector<std::string> arguments = {})
      : program_(std::move(program)), arguments_(std::move(arguments)) {}
  ~AdapterProcess();
  AdapterProcess(const AdapterProcess&) = delete;
  AdapterProcess& operator=(const AdapterProcess&) = delete;

  // Starts the program with its output on this process's; false with `error` set when it cannot.
  bool Start(std::string& error);
  bool Signal(int signal) const;
  // Asks the program to end with SIGTERM and waits at most `bound`; its exit
  // status, or nothing when it had to be killed or did not end normally.
  std::optional<int> Stop(std::chrono::milliseconds bound);
  bool Running() const { return pid_ > 0; }

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  pid_t pid_ = -1;
  vadapter::UniqueFd pidFd_;
};

struct FinishedRun {
  std::optional<int> exitStatus;  // nothing when it did not end by itself in time
  std::string output;             // standard output and error together
};

// Runs `program` as the unprivileged user 65534 and collects what it prints,
// waiting at most `bound` for it to end.
FinishedRun RunUnprivileged(const std::string& program, std::chrono::milliseconds bound);

// Waits at most `bound` for the child `pid` (watched through `pidFd`) to end
// and reaps it; its exit status, or nothing when it was killed at the bound or by a signal.
std::optional<int> ReapWithin(pid_t pid, int pidFd, std::chrono::milliseconds bound);

}  // namespace vmtest
