#pragma once
// One program at a time per adapter. Two programs that interleave commands on
// one adapter take each other's replies, so a program claims the adapter's
// device path before it opens it and keeps the claim while it has it open.

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// Held while it lives; destroying it gives the adapter free.
class AdapterClaim {
 public:
  virtual ~AdapterClaim() = default;
};

struct ClaimResult {
  enum class Kind { Held, InUse, Failed };
  Kind kind = Kind::Failed;
  std::unique_ptr<AdapterClaim> claim;  // when Held
  std::string error;                    // when Failed: the platform's reason
};

// Advisory lock files, one per device path, in `directory`. The operating
// system drops a lock with the process that held it, so a crash leaves no
// stale claim behind.
class LockFileClaims {
 public:
  explicit LockFileClaims(std::filesystem::path directory) : directory_(std::move(directory)) {}
  ClaimResult Claim(const std::string& devicePath) const;
  // The lock file that stands for `devicePath`.
  std::filesystem::path LockFileFor(const std::string& devicePath) const;

 private:
  std::filesystem::path directory_;
};

// Where programs of every user on this machine meet: /run/lock when the
// system has it, else the temporary directory.
std::filesystem::path DefaultLockDirectory();

}  // namespace platform
