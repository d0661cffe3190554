/*
 * Reads whole files and streams up to a byte limit, and replaces files in one step. The readers
 * count bytes as they arrive, so the limit also holds where no size is known beforehand.
 * WholeFileWriter's Open tries the folder with a throwaway file and remembers the path; Commit,
 * which needs that path, fills a new temporary file beside the target and renames it into place.
 * Failures pass their cause through errno or an error_code into a one-line message.
 */
#include "cli/output/file_io.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <istream>
#include <random>
#include <system_error>

namespace cli {
namespace {

// The system's text for the last C library error, or `fallback` when the
// library left none.
std::string Reason(int code, const char* fallback) {
  return code != 0 ? std::generic_category().message(code) : fallback;
}

std::string LimitText(std::size_t limit) {
  // Whole multiples of 1 MiB are named as such: 1048576 gives "1 MiB", 1000 gives "1000 bytes".
  return limit % (std::size_t{1} << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
}

std::string TooLarge(const std::string& name, std::size_t limit) {
  return name + " is larger than " + LimitText(limit) + ", not read";
}

// A new file, created with O_CREAT|O_EXCL: that fails on any name that
// exists, a link included, so that nothing planted there is written through.
std::FILE* CreateExclusive(const std::string& name) {
#ifdef _WIN32
  const int fd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    // Closing and removing can change errno, so the cause is saved first and put back for the
    // caller. The file was already created and must not stay behind.
    const int code = errno;
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    errno = code;
  }
  return file;
}

// A file beside `path` under a name no other file has. Nothing, with errno
// set, when the folder takes no new file.
struct Temporary {
  std::string name;
  FilePointer file;
};

std::optional<Temporary> CreateBeside(const std::string& path) {
  const std::filesystem::path target(path);
  // The temporary sits in the target's own folder, which keeps the later rename within one
  // directory. For out/a.json the name looks like out/.a.json.k3x9q0ab.part.
  const std::string stem = "." + target.filename().string() + ".";
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(8, ' ');
    // The array's size counts its closing zero byte, so one is taken off to draw from the 36
    // letters and digits only.
    for (char& letter : suffix) letter = kLetters[random() % (sizeof kLetters - 1)];
    const std::string name = (target.parent_path() / (stem + suffix + ".part")).string();
    errno = 0;
    FilePointer file(CreateExclusive(name));
    if (file) return Temporary{name, std::move(file)};
    // Only a name already taken is worth another try; any other error, such as a missing folder,
    // would come back with each new name.
    if (errno != EEXIST) return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit, std::string& error) {
  errno = 0;
  FilePointer file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path + ": " + Reason(errno, "cannot open it");
    return std::nullopt;
  }
  std::error_code code;
  // An early refusal that saves reading a large file. When file_size fails it returns the largest
  // possible value, so the error code is tested too before the size is believed.
  if (std::filesystem::is_regular_file(path, code) && std::filesystem::file_size(path, code) > limit && !code) {
    error = TooLarge(path, limit);
    return std::nullopt;
  }
  // Counted as well while reading: a pipe or a file that grows has no size up front.
  std::string content;
  char buffer[4096];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    // Tested before appending, so the content never grows past the limit; a file of exactly
    // `limit` bytes is still accepted.
    if (content.size() + got > limit) {
      error = TooLarge(path, limit);
      return std::nullopt;
    }
    content.append(buffer, got);
    // A full buffer means there may be more. A short one is either the end or an error, which
    // ferror tells apart: 5000 bytes come as 4096 and then 904.
    if (got == sizeof buffer) continue;
    if (std::ferror(file.get())) {
      error = "cannot read " + path + ": " + Reason(errno, "read error");
      return std::nullopt;
    }
    return content;
  }
}

std::optional<std::string> ReadWholeStream(std::istream& in, const std::string& name, std::size_t limit,
                                           std::string& error) {
  std::string content;
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually falls short and sets the fail bit, but gcount still gives the bytes
    // that arrived, so they are kept before the loop ends.
    const auto got = static_cast<std::size_t>(in.gcount());
    if (content.size() + got > limit) {
      error = TooLarge(name, limit);
      return std::nullopt;
    }
    content.append(buffer, got);
  }
  if (in.bad()) {
    error = "cannot read " + name;
    return std::nullopt;
  }
  return content;
}

bool WholeFileWriter::Open(const std::string& path, std::string& error) {
  std::error_code code;
  // A directory has to be refused here: the probe is created beside it and would succeed, and the
  // failure would only show at the rename.
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot write " + path + ": " + std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  // The folder takes a new file: tried with the very kind of file a commit makes.
  auto probe = CreateBeside(path);
  if (!probe) {
    error = "cannot write " + path + ": " + Reason(errno, "cannot create it");
    return false;
  }
  // Closed before it is removed, because Windows does not normally delete a file that is still
  // open.
  probe->file.reset();
  std::filesystem::remove(probe->name, code);
  path_ = path;
  return true;
}

bool WholeFileWriter::Commit(const std::string& content, std::string& error) {
  auto temporary = CreateBeside(path_);
  if (!temporary) {
    error = "cannot write " + path_ + ": " + Reason(errno, "cannot create it");
    return false;
  }
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), temporary->file.get()) == content.size() &&
                       std::fflush(temporary->file.get()) == 0;
  // Kept now because the close below resets and may set errno; the message then names the error of
  // the step that failed first.
  const int writeError = errno;
  errno = 0;
  // Buffered data can still fail to reach the file at close, so the result counts. release() gives
  // up ownership, otherwise the file would be closed twice.
  const bool closed = std::fclose(temporary->file.release()) == 0;
  std::error_code code;
  if (!written || !closed) {
    error = "cannot write " + path_ + ": " + Reason(written ? errno : writeError, "write error");
    std::filesystem::remove(temporary->name, code);
    return false;
  }
  // Reached only with the content written and the file closed. Until this succeeds the old file at
  // the path is untouched, and on failure the temporary is removed.
  std::filesystem::rename(temporary->name, path_, code);
  if (code) {
    error = "cannot write " + path_ + ": " + code.message();
    std::error_code ignored;
    std::filesystem::remove(temporary->name, ignored);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error) {
  WholeFileWriter writer;
  return writer.Open(path, error) && writer.Commit(content, error);
}

}  // namespace cli
