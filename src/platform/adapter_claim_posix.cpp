/*
 * Claims an adapter by taking an exclusive flock on its lock file without waiting. The open
 * descriptor is the claim: on success it passes to a LockFileClaim, whose destructor closes it,
 * and on failure it is closed here. The file itself stays on disk, since only the lock counts.
 */
#include "adapter_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

class LockFileClaim final : public AdapterClaim {
 public:
  explicit LockFileClaim(int fd) : fd_(fd) {}
  ~LockFileClaim() override { ::close(fd_); }  // closing drops the lock
  // A copy would close the same descriptor twice.
  LockFileClaim(const LockFileClaim&) = delete;
  LockFileClaim& operator=(const LockFileClaim&) = delete;

 private:
  int fd_;
};

std::string ErrorText(int code) { return std::generic_category().message(code); }

}  // namespace

ClaimResult LockFileClaims::Claim(const std::string& devicePath) const {
  const std::string file = LockFileFor(devicePath).string();
  // Readable and writable by everyone, so that another user's program can
  // take the same lock after this one; the lock needs no write access.
  const mode_t oldMask = ::umask(0);
  // O_CLOEXEC keeps the descriptor, and with it the lock, from living on in a program started by
  // this process.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  ::umask(oldMask);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {ClaimResult::Kind::Failed, nullptr, ErrorText(errno)};

  // The lock belongs to this open of the file, so a second claim within the same process is also
  // refused as InUse.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) return {ClaimResult::Kind::InUse, nullptr, {}};
    return {ClaimResult::Kind::Failed, nullptr, ErrorText(code)};
  }
  return {ClaimResult::Kind::Held, std::make_unique<LockFileClaim>(fd), {}};
}

std::filesystem::path DefaultLockDirectory() {
  std::error_code error;
  if (std::filesystem::is_directory("/run/lock", error) && ::access("/run/lock", W_OK) == 0) return "/run/lock";
  // Sets or clears error itself, so a failure left by is_directory does not count below.
  const auto temporary = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temporary;
}

}  // namespace platform
