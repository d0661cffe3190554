#pragma once
// The password of --password-file: the first line of a regular file, read
// without waiting on a FIFO or a device that has nothing to give.

#include <optional>
#include <string>

namespace cli {

struct PasswordRead {
  std::string password;
  std::optional<std::string> warning;  // the file is readable by every user
};

// The password, or nothing with the reason in `error` ("cannot read the
// password file PATH: No such file or directory" and the like).
std::optional<PasswordRead> ReadPasswordFile(const std::string& path, std::string& error);

}  // namespace cli
