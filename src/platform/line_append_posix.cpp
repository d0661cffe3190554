#include "line_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "hid_backend.h"

namespace platform {
namespace {

std::string ErrorText(int code) { return TrimSystemMessage(std::generic_category().message(code)); }

// Closes the file on every way out; closing also gives up its locks.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenForAppend(const std::string& path) {
  // Opened for reading too, because AppendLine reads back the last byte.
  return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

// A failed append (a full disk, a quota) may have written part of the line:
// the file is cut back to the length it had before, still under the lock, so
// that no reader ever meets a torn line. The append's own reason is the one
// told.
std::string CutBack(int fd, off_t oldLength, int code) {
  while (::ftruncate(fd, oldLength) != 0 && errno == EINTR) {
  }
  ::fsync(fd);
  return ErrorText(code);
}

}  // namespace

std::optional<std::string> CheckAppendable(const std::string& path) {
  const FileDescriptor file(OpenForAppend(path));
  // The message is built before the destructor's close can change errno.
  if (file.get() < 0) return ErrorText(errno);
  return std::nullopt;
}

std::optional<std::string> AppendLine(const std::string& path, std::string_view line) {
  const FileDescriptor file(OpenForAppend(path));
  if (file.get() < 0) return ErrorText(errno);

  // A record lock rather than flock: it holds on network file systems too.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (::fcntl(file.get(), F_SETLKW, &lock) != 0) {
    if (errno != EINTR) return ErrorText(errno);
  }

  std::string text;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return ErrorText(errno);
  if (status.st_size > 0) {
    char last = '\n';
    if (::pread(file.get(), &last, 1, status.st_size - 1) != 1) return ErrorText(errno);
    if (last != '\n') text += '\n';
  }
  text.append(line);
  text += '\n';

  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(file.get(), text.data() + written, text.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return CutBack(file.get(), status.st_size, errno);
    }
    written += static_cast<std::size_t>(count);
  }
  if (::fsync(file.get()) != 0) return CutBack(file.get(), status.st_size, errno);
  return std::nullopt;
}

}  // namespace platform
