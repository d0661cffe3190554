/*
 * Writes content to a ".part" file in the target's directory, then renames it over the target,
 * removing the temporary file if a later step fails.
 */
#include "cli/output_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace cli {

bool WriteFileWhole(const std::string& path, const std::string& content, std::string& error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot write " + temporary;
      return false;
    }
    file << content;
    // Buffered output can fail late, so it is flushed before the stream's state is tested.
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = "cannot replace " + path + ": " + code.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace cli
