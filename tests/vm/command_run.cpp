/*
 * Forks a child that takes /dev/null as input and two pipes as output and error, then executes the
 * program there. The parent reads both pipes in one poll loop until both reach their end or the
 * bound passes. A child still holding a pipe at the bound is killed and reaped, and the text read
 * so far is returned without an exit status. Failed set-up in the child shows as status 126, a
 * failed exec as 127.
 */
#include "command_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vmtest {

CommandRun RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                      const std::optional<Account>& account) {
  CommandRun run;
  std::array<int, 2> outPipe{};
  std::array<int, 2> errPipe{};
  // The copies that dup2 makes lack O_CLOEXEC, so descriptors 1 and 2 survive the exec while the
  // original ends close.
  if (::pipe2(outPipe.data(), O_CLOEXEC) != 0 || ::pipe2(errPipe.data(), O_CLOEXEC) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(outPipe[1], STDOUT_FILENO) < 0 ||
        ::dup2(errPipe[1], STDERR_FILENO) < 0)
      _exit(126);
    // Groups first: once the user is not root, it may no longer change them.
    if (account && (::setgroups(account->groups.size(), account->groups.data()) != 0 ||
                    ::setgid(account->gid) != 0 || ::setuid(account->uid) != 0))
      _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::array<pollfd, 2> watch{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
  std::array<std::string*, 2> into{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int ready = ::poll(watch.data(), watch.size(), static_cast<int>(left.count()));
    // The time left is worked out again after a signal, so interruptions do not stretch the bound.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (std::size_t i = 0; i < watch.size(); ++i) {
      if (watch[i].fd < 0 || watch[i].revents == 0) continue;
      std::array<char, 512> chunk{};
      const ssize_t count = ::read(watch[i].fd, chunk.data(), chunk.size());
      if (count > 0) {
        into[i]->append(chunk.data(), static_cast<std::size_t>(count));
      } else if (!(count < 0 && errno == EINTR)) {
        ::close(watch[i].fd);
        // poll skips a negative descriptor, so the other pipe stays watched at its own index.
        watch[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& w : watch) {
    if (w.fd >= 0) ::close(w.fd);
  }
  int status = 0;
  if (open > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

}  // namespace vmtest
