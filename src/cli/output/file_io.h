#pragma once
// The files uvra-cli reads and writes for the user. Every failure is one
// line that names the file as the user gave it and the system's reason.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace cli {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// The whole content of `path`, or nothing with `error` set: "cannot read
// PATH: Is a directory" and the like.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// A file written whole or not at all: the content goes to a file beside it
// that replaces it only once complete, so a failed run never leaves half a
// file behind. Opened before the work whose result it takes, so that a path
// it cannot write is said before anything is sent to the controller.
class WholeFileWriter {
 public:
  // False with `error` set when the file cannot be written there.
  bool Open(const std::string& path, std::string& error);
  // Writes `content` and puts it in place; false with `error` set.
  bool Commit(const std::string& content, std::string& error);
  // A file opened and not committed is removed.
  ~WholeFileWriter();

 private:
  void Discard();

  std::string path_;
  std::string temporary_;
  FilePointer file_;
};

// Opens and commits a WholeFileWriter in one step, for content that is ready.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error);

}  // namespace cli
