#include "vadapter/hidg_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "vadapter/virtual_adapter.h"

namespace vadapter {
namespace {

// How long an answer waits for the host to take the one before it: the host's
// own wait for an answer is shorter.
constexpr int kSendBoundMs = 250;

std::string ErrnoText(int code) { return std::generic_category().message(code); }

UniqueFd OpenNode(const std::string& path) { return UniqueFd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)); }

// The errors of a gadget whose host went away or does not collect its reports.
bool HostGone(int code) {
  return code == EAGAIN || code == ESHUTDOWN || code == ENODEV || code == EIO || code == EPIPE ||
         code == ECONNRESET;
}

}  // namespace

std::optional<HidgDevice> HidgDevice::Open(std::string path, std::ostream& log, int& errorCode) {
  UniqueFd fd = OpenNode(path);
  if (!fd.Valid()) {
    errorCode = errno;
    return std::nullopt;
  }
  return HidgDevice(std::move(path), log, std::move(fd));
}

bool HidgDevice::Receive(VirtualAdapter& adapter) {
  // A report longer than the function's report length would be cut, and then ignored as not the adapter's.
  std::array<std::uint8_t, 2 * kReportPayloadSize> report{};
  ssize_t count = 0;
  do {
    count = ::read(fd_.Get(), report.data(), report.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    if (HostGone(errno)) return true;
    lastError_ = "reading from " + path_ + ": " + ErrnoText(errno);
    return false;
  }
  return adapter.Answer(std::span<const std::uint8_t>(report.data(), static_cast<std::size_t>(count)));
}

bool HidgDevice::SendInput(std::span<const std::uint8_t> report) {
  if (!fd_.Valid()) {
    *log_ << "Answer lost: the adapter is unplugged" << std::endl;
    return true;
  }
  for (int attempt = 0;; ++attempt) {
    const ssize_t written = ::write(fd_.Get(), report.data(), report.size());
    if (written == static_cast<ssize_t>(report.size())) return true;
    if (written >= 0) {
      lastError_ = "short write to " + path_;
      return false;
    }
    const int code = errno;
    if (code == EINTR) continue;
    if (code == EAGAIN && attempt == 0) {
      // The host has not yet taken the previous report: wait for it a moment.
      pollfd watch{fd_.Get(), POLLOUT, 0};
      ::poll(&watch, 1, kSendBoundMs);
      continue;
    }
    if (!HostGone(code)) {
      lastError_ = "writing to " + path_ + ": " + ErrnoText(code);
      return false;
    }
    *log_ << "Answer lost: no USB host collects it (" << ErrnoText(code) << ")" << std::endl;
    return true;
  }
}

bool HidgDevice::Refresh() {
  if (fd_.Valid()) {
    struct stat node {};
    // The kernel removes the node at an unbind; the descriptor then points at nothing that the host can reach.
    if (::fstat(fd_.Get(), &node) == 0 && node.st_nlink > 0) return true;
    fd_.Reset();
    *log_ << "Adapter unplugged: the gadget is unbound from its USB controller" << std::endl;
  }
  UniqueFd fd = OpenNode(path_);
  if (!fd.Valid()) {
    if (errno == ENOENT || errno == ENODEV || errno == ENXIO) return true;  // still unplugged
    lastError_ = "cannot open " + path_ + ": " + ErrnoText(errno);
    return false;
  }
  fd_ = std::move(fd);
  *log_ << "Adapter plugged in again: serving " << path_ << std::endl;
  return true;
}

}  // namespace vadapter
