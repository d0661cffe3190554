#include "adapter_claim.h"

#include <windows.h>

#include "windows_error_text.h"

namespace platform {
namespace {

// A lock file opened with no sharing: while this handle is open, nobody else
// can open the file. The system closes the handle with the process.
class LockFileClaim final : public AdapterClaim {
 public:
  explicit LockFileClaim(HANDLE handle) : handle_(handle) {}
  ~LockFileClaim() override { CloseHandle(handle_); }
  LockFileClaim(const LockFileClaim&) = delete;
  LockFileClaim& operator=(const LockFileClaim&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

ClaimResult LockFileClaims::Claim(const std::string& devicePath) const {
  const std::wstring file = LockFileFor(devicePath).wstring();
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return {ClaimResult::Kind::InUse, nullptr, {}};
    return {ClaimResult::Kind::Failed, nullptr, WindowsErrorText(code)};
  }
  return {ClaimResult::Kind::Held, std::make_unique<LockFileClaim>(handle), {}};
}

std::filesystem::path DefaultLockDirectory() {
  std::error_code error;
  const auto temporary = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path(".") : temporary;
}

}  // namespace platform
