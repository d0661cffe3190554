#include "cli/output/file_io.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace cli {
namespace {

// The system's text for the last C library error, or `fallback` when the
// library left none.
std::string Reason(int code, const char* fallback) {
  return code != 0 ? std::generic_category().message(code) : fallback;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  errno = 0;
  FilePointer file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path + ": " + Reason(errno, "cannot open it");
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, got);
    if (got == sizeof buffer) continue;
    if (std::ferror(file.get())) {
      error = "cannot read " + path + ": " + Reason(errno, "read error");
      return std::nullopt;
    }
    return content;
  }
}

bool WholeFileWriter::Open(const std::string& path, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot write " + path + ": " + std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  path_ = path;
  temporary_ = path + ".part";
  errno = 0;
  file_.reset(std::fopen(temporary_.c_str(), "wb"));
  if (!file_) {
    error = "cannot write " + path + ": " + Reason(errno, "cannot create it");
    return false;
  }
  return true;
}

bool WholeFileWriter::Commit(const std::string& content, std::string& error) {
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), file_.get()) == content.size() &&
                       std::fflush(file_.get()) == 0;
  const int writeError = errno;
  std::FILE* file = file_.release();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path_ + ": " + Reason(written ? errno : writeError, "write error");
    Discard();
    return false;
  }
  std::error_code code;
  std::filesystem::rename(temporary_, path_, code);
  if (code) {
    error = "cannot write " + path_ + ": " + code.message();
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void WholeFileWriter::Discard() {
  file_.reset();
  if (temporary_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  temporary_.clear();
}

WholeFileWriter::~WholeFileWriter() { Discard(); }

bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error) {
  WholeFileWriter writer;
  return writer.Open(path, error) && writer.Commit(content, error);
}

}  // namespace cli
