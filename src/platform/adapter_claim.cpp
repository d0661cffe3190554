#include "adapter_claim.h"

namespace platform {

std::filesystem::path LockFileClaims::LockFileFor(const std::string& devicePath) const {
  // One flat name per path: "/dev/hidraw3" becomes "uvra-adapter-_dev_hidraw3.lock".
  std::string name = "uvra-adapter-";
  for (const char c : devicePath) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.';
    name += plain ? c : '_';
  }
  return directory_ / (name + ".lock");
}

}  // namespace platform
