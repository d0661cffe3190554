#pragma once
// The file size limit of this process lowered, so that no file written grows
// past `bytes` and the write past it fails as on a full disk (EFBIG, with its
// signal ignored); restored at the end. POSIX only.

#ifndef _WIN32
#include <csignal>

#include <sys/resource.h>

namespace uitest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = before_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

}  // namespace uitest
#endif
