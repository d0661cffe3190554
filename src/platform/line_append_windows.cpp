#include "line_append.h"

#include <windows.h>

#include <array>

#include "hid_backend.h"
#include "wide_text.h"

namespace platform {
namespace {

// The system's own text for an error code.
std::string SystemErrorText(DWORD code) {
  std::array<wchar_t, 512> text{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text.data(), static_cast<DWORD>(text.size()), nullptr);
  if (length == 0) return "Error " + std::to_string(code);
  return TrimSystemMessage(WideToUtf8(std::wstring_view(text.data(), length)));
}

std::wstring WidePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return wide;
}

// Closes the handle on every way out; closing also gives up its locks.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Appending only: every write lands at the end, whoever else appends.
HANDLE OpenForAppend(const std::string& path) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows locks are mandatory for the bytes they cover: the lock is taken on
// one byte far beyond any data, so that readers of the file are never held up.
OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.Offset = 0xFFFFFFFEu;
  place.OffsetHigh = 0x7FFFFFFFu;
  return place;
}

}  // namespace

std::optional<std::string> CheckAppendable(const std::string& path) {
  const FileHandle file(OpenForAppend(path));
  if (file.get() == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());
  return std::nullopt;
}

std::optional<std::string> AppendLine(const std::string& path, std::string_view line) {
  const FileHandle file(OpenForAppend(path));
  if (file.get() == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());

  OVERLAPPED place = LockPlace();
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place)) return SystemErrorText(GetLastError());

  std::string text;
  std::optional<std::string> failure;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    failure = SystemErrorText(GetLastError());
  } else if (size.QuadPart > 0) {
    OVERLAPPED at{};
    const ULONGLONG lastByte = static_cast<ULONGLONG>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(lastByte & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(lastByte >> 32);
    char last = '\n';
    DWORD read = 0;
    if (!ReadFile(file.get(), &last, 1, &read, &at) || read != 1) {
      failure = SystemErrorText(GetLastError());
    } else if (last != '\n') {
      text += '\n';
    }
  }
  if (!failure) {
    text.append(line);
    text += '\n';
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      failure = SystemErrorText(GetLastError());
    } else if (!FlushFileBuffers(file.get())) {
      failure = SystemErrorText(GetLastError());
    }
  }
  OVERLAPPED unlockPlace = LockPlace();
  UnlockFileEx(file.get(), 0, 1, 0, &unlockPlace);
  return failure;
}

}  // namespace platform
