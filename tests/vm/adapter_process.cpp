/*
 * Starts child processes, watches them and reaps them within a time bound. Each child is forked
 * and then watched through a pidfd, which lets poll wait for its end with a timeout, something
 * waitpid does not offer. AdapterProcess keeps one child across calls, from Start to Stop, while
 * RunUnprivileged runs a program to its end and gathers its output. Both leave the last step to
 * ReapWithin, which kills a child that outstays its time.
 */
#include "adapter_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace vmtest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;

// Never negative, because poll takes a negative timeout as "wait for ever"; past the deadline the
// 0 makes it check once and return. Fractions are dropped: 1.9 ms left gives 1.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A descriptor that polls readable once the child ends. Called through
// syscall: the C library's own declaration of it lacks C linkage in some releases.
int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

[[noreturn]] void ExecOrDie(const std::string& program, const std::vector<std::string>& arguments = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // parent, which would otherwise run and be flushed twice.
  _exit(127);
}

}  // namespace

std::optional<int> ReapWithin(pid_t pid, int pidFd, std::chrono::milliseconds bound) {
  pollfd watch{pidFd, POLLIN, 0};
  const auto deadline = Clock::now() + bound;
  int ready = 0;
  do {
    // The time left is worked out anew on each turn, so interrupting signals cannot stretch the
    // bound.
    ready = ::poll(&watch, 1, MillisecondsLeft(deadline));
  } while (ready < 0 && errno == EINTR);
  bool killed = false;
  // 0 means the time ran out, a negative value that poll itself failed; the child is killed in
  // both cases, so the unbounded waitpid below comes back.
  if (ready <= 0) {
    ::kill(pid, SIGKILL);  // out of time: end it so that it is reaped below
    killed = true;
  }
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = ::waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid || killed || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

AdapterProcess::~AdapterProcess() {
  if (Running()) Stop(std::chrono::seconds(2));
}

bool AdapterProcess::Start(std::string& error) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "fork: " + std::generic_category().message(errno);
    return false;
  }
  if (pid == 0) ExecOrDie(program_, arguments_);
  // Opening it after the fork is no race: a child that has already ended keeps its pid until it is
  // reaped.
  vadapter::UniqueFd pidFd(OpenPidFd(pid));
  if (!pidFd.Valid()) {
    error = "pidfd_open: " + std::generic_category().message(errno);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
  }
  // Set only once both steps have worked, so Running stays false after a failed start. A program
  // that cannot be executed is not noticed here; its child ends with status 127.
  pid_ = pid;
  pidFd_ = std::move(pidFd);
  return true;
}

// Running is tested first because kill with pid -1 would signal every process the caller may
// reach.
bool AdapterProcess::Signal(int signal) const { return Running() && ::kill(pid_, signal) == 0; }

std::optional<int> AdapterProcess::Stop(std::chrono::milliseconds bound) {
  if (!Running()) return std::nullopt;
  ::kill(pid_, SIGTERM);
  const auto status = ReapWithin(pid_, pidFd_.Get(), bound);
  // Once reaped, the pid may be given to another process, so it is forgotten at once.
  pid_ = -1;
  pidFd_.Reset();
  return status;
}

FinishedRun RunUnprivileged(const std::string& program, std::chrono::milliseconds bound) {
  FinishedRun run;
  std::array<int, 2> ends{};
  // Close-on-exec keeps both pipe ends out of the program; the copies dup2 makes on standard
  // output and error do not inherit the flag.
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    run.output = "pipe: " + std::generic_category().message(errno);
    return run;
  }
  vadapter::UniqueFd readEnd(ends[0]);
  vadapter::UniqueFd writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.output = "fork: " + std::generic_category().message(errno);
    return run;
  }
  if (pid == 0) {
    // The groups go before the user, since after setuid the child no longer has the right to
    // change them.
    const bool ready = ::dup2(writeEnd.Get(), STDOUT_FILENO) >= 0 && ::dup2(writeEnd.Get(), STDERR_FILENO) >= 0 &&
                       ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    if (!ready) _exit(126);
    ExecOrDie(program);
  }
  // While the parent held its own write end, read would never report the end of the output.
  writeEnd.Reset();
  vadapter::UniqueFd pidFd(OpenPidFd(pid));

  // Collect the output until the program closes its end or the time is up.
  const auto deadline = Clock::now() + bound;
  std::array<char, 512> chunk{};
  for (;;) {
    pollfd watch{readEnd.Get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t count = ::read(readEnd.Get(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    run.output.append(chunk.data(), static_cast<std::size_t>(count));
  }
  if (!pidFd.Valid()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return run;
  }
  // Output and exit share one bound: with 10 s given and 3 s spent reading, 7 s remain here.
  run.exitStatus = ReapWithin(pid, pidFd.Get(), std::chrono::milliseconds(MillisecondsLeft(deadline)));
  return run;
}

}  // namespace vmtest
