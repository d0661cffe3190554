/*
 * Maps a Windows error code to an errno through a fixed switch and words that errno with the C
 * library's message; a code outside the switch goes on unchanged to WindowsErrorText. No state is
 * kept between calls.
 */
#include "windows_file_error.h"

#include <windows.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "hid_backend.h"
#include "windows_error_text.h"

namespace platform {
namespace {

// The errno the C library sets when one of its file calls meets the code.
std::optional<int> FileErrno(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    // These causes share one errno, so a file locked by another process reads the same as missing
    // rights.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_DRIVE_LOCKED:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOMEM;
    // Empty rather than 0, because 0 would itself be worded as an errno.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string WindowsFileErrorText(unsigned long code) {
  // The generic category reads its number as an errno, so it must get the mapped value:
  // ERROR_SHARING_VIOLATION is 32, which passed directly would read as EPIPE instead of EACCES.
  if (const auto number = FileErrno(code)) return TrimSystemMessage(std::generic_category().message(*number));
  return WindowsErrorText(code);
}

}  // namespace platform
