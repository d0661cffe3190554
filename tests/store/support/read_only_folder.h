#pragma once
// Makes a folder refuse new files, as a read-only folder does: by its mode
// for a plain user, by the immutable flag for root (whom modes do not stop).
// False where neither works (then the test is skipped), and on Windows,
// whose read-only attribute does not stop new files in a folder.

#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store_test {

#ifdef _WIN32
inline bool SetFolderReadOnly(const std::filesystem::path&, bool) { return false; }
#else
inline bool SetFolderReadOnly(const std::filesystem::path& folder, bool readOnly) {
  if (::geteuid() != 0) return ::chmod(folder.c_str(), readOnly ? 0555 : 0755) == 0;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}
#endif

}  // namespace store_test
