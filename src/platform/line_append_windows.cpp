#include "line_append.h"

#include <windows.h>

#include <filesystem>

#include "windows_file_error.h"

namespace platform {
namespace {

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
  // Named as the program's other file names are: std::filesystem's reading of the text.
  const std::wstring name = std::filesystem::path(path).wstring();
  return CreateFileW(name.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows locks are mandatory for the bytes they cover: the lock is taken on
// one byte far beyond any data, so that readers of the file are never held up.
OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.Offset = 0xFFFFFFFEu;
  place.OffsetHigh = 0x7FFFFFFFu;
  return place;
}

// A failed append (a full disk, a quota) may have written part of the line:
// the file is cut back to the length it had before, still under the lock, so
// that no reader ever meets a torn line. The appending handle may only add,
// so a second one, opened for writing, sets the end.
void CutBack(const std::string& path, LARGE_INTEGER oldLength) {
  const std::wstring name = std::filesystem::path(path).wstring();
  const FileHandle writer(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (writer.get() == INVALID_HANDLE_VALUE) return;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile = oldLength;
  if (SetFileInformationByHandle(writer.get(), FileEndOfFileInfo, &end, sizeof end)) FlushFileBuffers(writer.get());
}

}  // namespace

std::optional<std::string> CheckAppendable(const std::string& path) {
  const FileHandle file(OpenForAppend(path));
  if (file.get() == INVALID_HANDLE_VALUE) return WindowsFileErrorText(GetLastError());
  return std::nullopt;
}

std::optional<std::string> AppendLine(const std::string& path, std::string_view line) {
  const FileHandle file(OpenForAppend(path));
  if (file.get() == INVALID_HANDLE_VALUE) return WindowsFileErrorText(GetLastError());

  OVERLAPPED place = LockPlace();
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place)) return WindowsFileErrorText(GetLastError());

  std::string text;
  std::optional<std::string> failure;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    failure = WindowsFileErrorText(GetLastError());
  } else if (size.QuadPart > 0) {
    OVERLAPPED at{};
    const ULONGLONG lastByte = static_cast<ULONGLONG>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(lastByte & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(lastByte >> 32);
    char last = '\n';
    DWORD read = 0;
    if (!ReadFile(file.get(), &last, 1, &read, &at) || read != 1) {
      failure = WindowsFileErrorText(GetLastError());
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
      failure = WindowsFileErrorText(GetLastError());
      CutBack(path, size);
    } else if (!FlushFileBuffers(file.get())) {
      failure = WindowsFileErrorText(GetLastError());
      CutBack(path, size);
    }
  }
  OVERLAPPED unlockPlace = LockPlace();
  UnlockFileEx(file.get(), 0, 1, 0, &unlockPlace);
  return failure;
}

}  // namespace platform
