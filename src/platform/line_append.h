#pragma once
// Appending one line to a file that several programs may append to at once,
// on a local disk or a shared folder, so that a crash or a second writer
// never leaves a line torn or two lines mixed.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Appends `line` and a line break to the file at `path` (created when
// missing) with one write, under an exclusive advisory lock on the file, and
// forces it to disk before the lock is given up. A last line that a crash
// left without its line break is closed first, so that the new line stands
// alone. Nothing on success; otherwise the system's reason.
std::optional<std::string> AppendLine(const std::string& path, std::string_view line);

// Whether the file can be opened for appending (it is created when missing,
// and left as it was otherwise). Nothing, or the system's reason.
std::optional<std::string> CheckAppendable(const std::string& path);

}  // namespace platform
