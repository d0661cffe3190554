#pragma once
// The files uvra-cli reads and writes for the user. Every failure is one
// line that names the file as the user gave it and the system's reason.

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace cli {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// The most uvra-cli reads of a file: a settings file is a few kB, a record
// file one line of about 1 kB per calibration. Anything larger is not what
// the user meant to give, and reading it whole would only fill the memory.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{1} << 20;   // 1 MiB
inline constexpr std::size_t kRecordFileLimit = std::size_t{64} << 20;    // 64 MiB

// The whole content of `path`, at most `limit` bytes, or nothing with
// `error` set: "cannot read PATH: Is a directory", "PATH is larger than
// 1 MiB, not read" and the like.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit, std::string& error);
// The same for a stream (standard input), named `name` in the message.
std::optional<std::string> ReadWholeStream(std::istream& in, const std::string& name, std::size_t limit,
                                           std::string& error);

// A file written whole or not at all: the content goes to a new file beside
// it that replaces it only once complete, so a failed run never leaves half
// a file behind. That file has a name of its own, created exclusively (a
// link planted under it is never followed, a second writer never shares it),
// and lives only while the content is written: a run stopped before, during
// its work on the controller, leaves nothing behind.
class WholeFileWriter {
 public:
  // Whether a file can be written there, false with `error` set when not:
  // asked before the work whose result it takes, so that a path it cannot
  // write is said before anything is sent to the controller.
  bool Open(const std::string& path, std::string& error);
  // Writes `content` and puts it in place; false with `error` set. May be
  // called again with new content (each call replaces the file whole).
  bool Commit(const std::string& content, std::string& error);

 private:
  std::string path_;
};

// Opens and commits a WholeFileWriter in one step, for content that is ready.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error);

}  // namespace cli
