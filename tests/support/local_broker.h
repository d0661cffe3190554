#pragma once
// A Mosquitto broker of the test's own on a free loopback port, with its own
// configuration file in a fresh directory, and programs run beside it. Every
// child dies with the test process, so no broker outlives a failed test.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brokertest {

// A directory of its own, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "uvra-broker-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A port that nothing listens on now: the kernel's pick for a socket bound to port 0.
inline int FreeLoopbackPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    throw std::runtime_error("no free loopback port");
  }
  ::close(socket);
  return ntohs(address.sin_port);
}

inline bool Accepts(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

// A program started with its standard output and error in files, killed at the latest when this object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) ::_exit(126);
      ::dup2(in, STDIN_FILENO);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::execve(args[0], args.data(), environ);
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Signal(int signal) const { ::kill(pid_, signal); }
  // The exit status once it ended by itself within `bound`; -signal when a signal ended it; nothing when it
  // did not end in time (then it is killed).
  std::optional<int> Wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// Waits at most `bound` for `condition`; its last answer.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The broker: mosquitto from the system (UVRA_MOSQUITTO names another), listening on 127.0.0.1 only.
class LocalBroker {
 public:
  // `extraConfig`: more lines of mosquitto.conf (a password file, say).
  explicit LocalBroker(const std::string& extraConfig = "allow_anonymous true\n") : port_(FreeLoopbackPort()) {
    std::ofstream config(directory_.File("mosquitto.conf"));
    config << "listener " << port_ << " 127.0.0.1\n"
           << "persistence false\n"
           << (::geteuid() == 0 ? "user root\n" : "") << extraConfig;
  }

  int Port() const { return port_; }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  std::string File(const std::string& name) const { return directory_.File(name); }

  // Starts it (again) and waits until it takes connections; false when it does not.
  bool Start() {
    const char* program = std::getenv("UVRA_MOSQUITTO");
    process_.emplace(std::vector<std::string>{program ? program : "/usr/sbin/mosquitto", "-c",
                                              directory_.File("mosquitto.conf")},
                     directory_.File("broker.out"), directory_.File("broker.log"));
    return WaitFor([this] { return Accepts(port_); }, std::chrono::seconds(5));
  }
  // Ends it at once, as a crash would.
  void Kill() {
    if (!process_) return;
    process_->Signal(SIGKILL);
    process_->Wait();
    process_.reset();
  }
  std::string Log() const { return ReadWhole(directory_.File("broker.log")); }

 private:
  TemporaryDirectory directory_;
  int port_;
  std::optional<Child> process_;
};

}  // namespace brokertest
