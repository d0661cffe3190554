/*
 * Reads a password from the first line of a regular file. Each platform branch loads a bounded
 * number of bytes into content and hands them to FirstLine, which cuts out the line and applies
 * the limits. A failure returns nothing and puts the reason in error, which success leaves
 * untouched. Outside Windows, a file that other users can read still yields its password, with a
 * warning beside it.
 */
#include "cli/publish/password_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

// MQTT carries a password of at most this many bytes.
constexpr std::size_t kLongestPassword = 65535;

std::string Reason(int code) { return std::generic_category().message(code); }

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "cannot read the password file " + path + ": " + reason;
}

// The first line without its line break; `content` may stop before its end.
std::optional<PasswordRead> FirstLine(const std::string& path, std::string content, std::string& error) {
  PasswordRead read;
  // Without a line break find returns npos and substr takes the whole content. "secret\r\nnote"
  // gives "secret" once the line below has dropped the carriage return.
  read.password = content.substr(0, content.find('\n'));
  if (!read.password.empty() && read.password.back() == '\r') read.password.pop_back();
  // Only the first line counts: a file that starts with a blank line fails here even if text
  // follows.
  if (read.password.empty()) {
    error = "the password file " + path + " holds no password";
    return std::nullopt;
  }
  // A longer line arrives cut to 65538 bytes, which is still over the limit, so it is refused and
  // not silently shortened.
  if (read.password.size() > kLongestPassword) {
    error = "the password in " + path + " is longer than the " + std::to_string(kLongestPassword) +
            " bytes MQTT takes";
    return std::nullopt;
  }
  return read;
}

#ifndef _WIN32
// Owns the descriptor and closes it on each return path; a copy would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};
#endif

}  // namespace

std::optional<PasswordRead> ReadPasswordFile(const std::string& path, std::string& error) {
  // One byte past the longest password and its line break is enough to tell a password too long.
  constexpr std::size_t kEnough = kLongestPassword + 3;
  std::string content;
#ifdef _WIN32
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  if (code) {
    error = CannotRead(path, code.message());
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = CannotRead(path, std::filesystem::is_directory(status) ? Reason(EISDIR) : "it is not a regular file");
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  content.resize(kEnough);
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
  // badbit counts as an error.
  if (file.bad()) {
    error = CannotRead(path, "read error");
    return std::nullopt;
  }
  content.resize(static_cast<std::size_t>(file.gcount()));
  return FirstLine(path, std::move(content), error);
#else
  // Without O_NONBLOCK a FIFO nobody writes to would hold the open forever; it is refused below.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    error = CannotRead(path, Reason(errno));
    return std::nullopt;
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so type and mode belong to the very file that is read,
  // even if the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) {
    error = CannotRead(path, Reason(errno));
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = CannotRead(path, S_ISDIR(info.st_mode) ? Reason(EISDIR) : "it is not a regular file");
    return std::nullopt;
  }
  content.resize(kEnough);
  std::size_t got = 0;
  // One read may return fewer bytes than asked, so it repeats until the buffer is full or the file
  // ends; a call interrupted by a signal is tried again.
  while (got < content.size()) {
    const ssize_t n = ::read(file.get(), content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = CannotRead(path, Reason(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  content.resize(got);
  auto read = FirstLine(path, std::move(content), error);
  // Only the read bit for others matters: mode 0644 warns, 0640 does not.
  if (read && (info.st_mode & S_IROTH) != 0) {
    char mode[8];
    // The mask leaves at most four octal digits, which fit the buffer with their terminator.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    read->warning = "warning: every user of this computer can read the password file " + path + " (mode " + mode +
                    "); make it readable by its owner only: chmod 600 " + path;
  }
  return read;
#endif
}

}  // namespace cli
