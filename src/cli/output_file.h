#pragma once
// Output files that are either whole or not there: written beside FILE and
// renamed over it, so a reader (or a crash) never sees half a file.

#include <string>

namespace cli {

// Replaces `path` with `content`; on failure the message in `error`.
bool WriteFileWhole(const std::string& path, const std::string& content, std::string& error);

}  // namespace cli
