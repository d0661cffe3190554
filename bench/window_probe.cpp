// Measures a window program from outside, on an X display (Xvfb in
// bench/window_costs.sh), as the user's desktop sees it:
//   window_probe map-time -- PROGRAM [ARGS...]
//     the milliseconds from starting PROGRAM until its window is mapped, and
//     the CPU milliseconds that PROGRAM used until then
//   window_probe paint-time -- PROGRAM [ARGS...]
//     the milliseconds from starting PROGRAM until its window is mapped and
//     until it first shows the complete window, and the CPU milliseconds that
//     PROGRAM used until then. Complete is the picture that the window still
//     shows once it has settled (half a second after the map, before the
//     first poll), active or not, up to slight shades. Paints are seen through the X DAMAGE
//     extension; each one's picture is read back at once and compared.
//   window_probe idle-cpu SECONDS [--maximize] -- PROGRAM [ARGS...]
//     the CPU milliseconds that PROGRAM (all its threads) uses in SECONDS of
//     idling once its window is up (maximized first if asked), after a
//     settling time
// The program is ended with SIGTERM afterwards. Plain xcb, so that the probe
// itself adds no toolkit start-up to what it measures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kMapTimeout = std::chrono::seconds(20);
// How long after the map the window counts as settled: its frame and place
// are done, and the first poll (0.8 s after start) has not yet changed a text.
constexpr auto kPaintSettle = std::chrono::milliseconds(500);
// How long the window takes to repaint after losing the focus.
constexpr auto kRefocusSettle = std::chrono::milliseconds(600);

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
// `other` sees every event that is not about the map.
template <typename OtherEvent>
std::optional<xcb_window_t> WaitForMap(xcb_connection_t* x, pid_t pid, OtherEvent&& other) {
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
    other(*event);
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

// Asks for the window to be maximized until it is as wide as most of the
// screen: a window manager busy framing the new window may drop the first
// request, and the idle span must not include the maximized window's first
// repaint.
bool MaximizeAndWait(xcb_connection_t* x, xcb_window_t root, xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, root), nullptr));
  if (!rootGeometry) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  auto nextRequest = Clock::now();
  while (Clock::now() < deadline) {
    if (Clock::now() >= nextRequest) {
      Maximize(x, root, window);
      nextRequest = Clock::now() + std::chrono::milliseconds(500);
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    if (geometry && geometry->width * 10 >= rootGeometry->width * 9) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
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

// Whether two pictures of a window (32 bits a pixel) look the same: no
// colour channel differs by more than a shade. A missing text, line or
// control differs by far more.
bool SamePicture(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  constexpr int kShade = 16;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 != 3 && std::abs(int{a[i]} - int{b[i]}) > kShade) return false;
  }
  return true;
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

// The paints of the program's windows, as the DAMAGE extension reports them:
// each one's time, the picture that it left and the program's CPU time then.
class PaintWatch {
 public:
  struct Paint {
    Clock::time_point at;
    std::vector<uint8_t> picture;
    long long cpuNs = 0;
  };

  explicit PaintWatch(xcb_connection_t* x) : x_(x) {
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) return;
    Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        x_, xcb_damage_query_version(x_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    if (version) damageNotify_ = static_cast<uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
  }

  bool Available() const { return damageNotify_ != 0; }
  // The program whose CPU time each paint notes.
  void Of(pid_t pid) { pid_ = pid; }

  // Every window made on the root is watched from its start: the program's
  // window may paint as soon as it is mapped.
  void See(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
      const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
      const xcb_damage_damage_t damage = xcb_generate_id(x_);
      xcb_damage_create(x_, damage, create.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      windows_[damage] = create.window;
      xcb_flush(x_);
    } else if (type == damageNotify_) {
      const auto& notify = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
      xcb_damage_subtract(x_, notify.damage, XCB_NONE, XCB_NONE);  // report the next paint too
      const auto window = windows_.find(notify.damage);
      if (window != windows_.end() && (client_ == XCB_WINDOW_NONE || window->second == client_)) {
        paints_[window->second].push_back({Clock::now(), Picture(window->second), CpuNanoseconds(pid_)});
      }
    }
  }

  // Watches `client` until `until`.
  void Follow(xcb_window_t client, Clock::time_point until) {
    client_ = client;
    while (Clock::now() < until) {
      Reply<xcb_generic_event_t> event(xcb_poll_for_event(x_));
      if (event) {
        See(*event);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  }

  const std::vector<Paint>& Paints() const {
    static const std::vector<Paint> none;
    const auto found = paints_.find(client_);
    return found != paints_.end() ? found->second : none;
  }

  // What the client window shows now.
  std::vector<uint8_t> Picture(xcb_window_t window) const {
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x_, xcb_get_geometry(x_, window), nullptr));
    if (!geometry) return {};
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        x_, xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0U),
        nullptr));
    if (!image) return {};
    const uint8_t* data = xcb_get_image_data(image.get());
    return {data, data + xcb_get_image_data_length(image.get())};
  }

 private:
  xcb_connection_t* x_;
  pid_t pid_ = 0;
  uint8_t damageNotify_ = 0;
  xcb_window_t client_ = XCB_WINDOW_NONE;
  std::map<xcb_damage_damage_t, xcb_window_t> windows_;
  std::map<xcb_window_t, std::vector<Paint>> paints_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: window_probe map-time -- PROGRAM [ARGS...]\n"
               "       window_probe paint-time -- PROGRAM [ARGS...]\n"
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
  } else if (mode != "map-time" && mode != "paint-time") {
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

  std::optional<PaintWatch> paints;
  if (mode == "paint-time") {
    paints.emplace(x);
    if (!paints->Available()) {
      std::fprintf(stderr, "window_probe: the X server has no DAMAGE extension\n");
      return 1;
    }
  }

  const auto start = Clock::now();
  const pid_t pid = Start(program);
  if (paints) paints->Of(pid);
  const auto window = WaitForMap(x, pid, [&](const xcb_generic_event_t& event) {
    if (paints) paints->See(event);
  });
  const auto mapped = Clock::now();
  const long long nsToMap = CpuNanoseconds(pid);
  if (!window) {
    std::fprintf(stderr, "window_probe: %s mapped no window\n", program[0]);
    Stop(pid);
    return 1;
  }
  if (paints) {
    paints->Follow(*window, mapped + kPaintSettle);
    const std::size_t paintsBeforeSettled = paints->Paints().size();
    // The window manager activates the window at some moment after its
    // first paint, and the current cell then changes its shade: the complete
    // picture is the settled one in either state, active and inactive, up to
    // such shades.
    std::vector<std::vector<uint8_t>> settled{paints->Picture(*window)};
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_flush(x);
    paints->Follow(*window, Clock::now() + kRefocusSettle);
    settled.push_back(paints->Picture(*window));
    const auto& seen = paints->Paints();
    const PaintWatch::Paint* complete = nullptr;
    for (std::size_t i = 0; i < paintsBeforeSettled && complete == nullptr; ++i) {
      for (const auto& picture : settled) {
        if (SamePicture(seen[i].picture, picture)) complete = &seen[i];
      }
    }
    if (complete == nullptr) {
      std::fprintf(stderr, "window_probe: %s painted no picture that it still showed when settled\n", program[0]);
      Stop(pid);
      return 1;
    }
    std::printf("%.1f %.1f %.1f\n", std::chrono::duration<double, std::milli>(mapped - start).count(),
                std::chrono::duration<double, std::milli>(complete->at - start).count(),
                static_cast<double>(complete->cpuNs) / 1e6);
    Stop(pid);
    return 0;
  }
  if (mode == "map-time") {
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(mapped - start).count(),
                static_cast<double>(nsToMap) / 1e6);
    Stop(pid);
    return 0;
  }

  if (maximize && !MaximizeAndWait(x, root, *window)) {
    std::fprintf(stderr, "window_probe: %s was not maximized by the window manager\n", program[0]);
    Stop(pid);
    return 1;
  }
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
