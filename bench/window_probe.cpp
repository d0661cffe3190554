// Measures a window program from outside, on an X display (Xvfb in
// bench/window_costs.sh), as the user's desktop sees it:
//   window_probe map-time -- PROGRAM [ARGS...]
//     the milliseconds from starting PROGRAM until its window is mapped, and
//     the CPU milliseconds that PROGRAM used until then
//   window_probe idle-cpu SECONDS [--maximize] -- PROGRAM [ARGS...]
//     the CPU milliseconds that PROGRAM (all its threads) uses in SECONDS of
//     idling once its window is up (maximized first if asked), after a
//     settling time
// The program is ended with SIGTERM afterwards. Plain xcb, so that the probe
// itself adds no toolkit start-up to what it measures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kMapTimeout = std::chrono::seconds(20);

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

pid_t Start(char** argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], argv);
    std::perror(argv[0]);
    std::_Exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Waits for the first window mapped on the root (the program's own window, or
// the frame a window manager puts around it). Returns the program's window.
std::optional<xcb_window_t> WaitForMap(xcb_connection_t* x, pid_t pid) {
  xcb_window_t client = XCB_WINDOW_NONE;
  const auto deadline = Clock::now() + kMapTimeout;
  while (Clock::now() < deadline) {
    Reply<xcb_generic_event_t> event(xcb_poll_for_event(x));
    if (!event) {
      if (xcb_connection_has_error(x) != 0) return std::nullopt;
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    switch (event->response_type & 0x7F) {
      case XCB_REPARENT_NOTIFY:  // a window manager takes the window into its frame
        client = reinterpret_cast<xcb_reparent_notify_event_t*>(event.get())->window;
        break;
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
        if (map->override_redirect != 0) break;
        return client != XCB_WINDOW_NONE ? client : map->window;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

void Maximize(xcb_connection_t* x, xcb_window_t root, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(x, "_NET_WM_STATE");
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = Atom(x, "_NET_WM_STATE_MAXIMIZED_VERT");
  message.data.data32[2] = Atom(x, "_NET_WM_STATE_MAXIMIZED_HORZ");
  message.data.data32[3] = 1;  // from an application
  xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
}

// On-CPU time of every thread of `pid`, in nanoseconds (the scheduler's
// account, finer than the clock ticks of /proc/PID/stat).
long long CpuNanoseconds(pid_t pid) {
  long long total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    long long onCpu = 0;
    if (in >> onCpu) total += onCpu;
  }
  return total;
}

// Clock ticks (utime + stime) of the whole process, dead threads included.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Fields from the state on: utime is the 12th, stime the 13th.
  return fields.size() > 12 ? std::stoll(fields[11]) + std::stoll(fields[12]) : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_probe map-time -- PROGRAM [ARGS...]\n"
               "       window_probe idle-cpu SECONDS [--maximize] -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  int next = 2;
  double seconds = 0;
  bool maximize = false;
  if (mode == "idle-cpu") {
    seconds = std::atof(argv[next++]);
    if (next < argc && std::strcmp(argv[next], "--maximize") == 0) {
      maximize = true;
      ++next;
    }
  } else if (mode != "map-time") {
    return Usage();
  }
  if (next >= argc || std::strcmp(argv[next], "--") != 0 || next + 1 >= argc) return Usage();
  char** program = argv + next + 1;

  int screenNumber = 0;
  xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(x) != 0) {
    std::fprintf(stderr, "window_probe: no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  Reply<xcb_generic_error_t> error(
      xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask)));
  if (error) {
    std::fprintf(stderr, "window_probe: cannot watch the root window\n");
    return 1;
  }

  const auto start = Clock::now();
  const pid_t pid = Start(program);
  const auto window = WaitForMap(x, pid);
  const auto mapped = Clock::now();
  const long long nsToMap = CpuNanoseconds(pid);
  if (!window) {
    std::fprintf(stderr, "window_probe: %s mapped no window\n", program[0]);
    Stop(pid);
    return 1;
  }
  if (mode == "map-time") {
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(mapped - start).count(),
                static_cast<double>(nsToMap) / 1e6);
    Stop(pid);
    return 0;
  }

  if (maximize) Maximize(x, root, *window);
  std::this_thread::sleep_for(kSettle);
  const long long nsBefore = CpuNanoseconds(pid);
  const long long ticksBefore = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long long ns = CpuNanoseconds(pid) - nsBefore;
  const long long ticks = CpuTicks(pid) - ticksBefore;
  std::printf("%.1f ms %lld ticks\n", static_cast<double>(ns) / 1e6, ticks);
  Stop(pid);
  xcb_disconnect(x);
  return 0;
}
