// Takes the README's screenshot of a restart: the demo's window, maximized,
// started on a bench log that holds yesterday's two sessions of the demo
// battery (an adapter pulled out for a few minutes in the first, a stretch
// without a reply in the second, warnings as the charges go high, a settings
// read), the hours between and after them not running, and a few polls of
// this run. The chart shows the last 24 hours with the logged events marked;
// the event list lies over the window's right top corner with an event
// selected, its status snapshot filled. The log is written first, by the
// store's own writer on stamps laid out on the wall clock, into a folder of
// its own that is removed at the end. Run by scripts/screenshot under Xvfb
// with a window manager; writes the PNG given.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "link/usb.h"
#include "link/usb_texts.h"
#include "model/journal/journal.h"
#include "platform/clock.h"
#include "protocol/status_block.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "store/writer/log_writer.h"
#include "ui/chart/history_chart.h"
#include "ui/events/event_list_dialog.h"
#include "ui/shell/logged_events.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/shell/window_log.h"
#include "ui/shell/window_past.h"
#include "ui/version.h"
#include "ui/window/main_form.h"

namespace {

using namespace std::chrono_literals;
using model::JournalEvent;
using Ms = std::chrono::milliseconds;

// A stretch of a session, from its start.
struct Stretch {
  Ms from{0};
  Ms to{0};
  bool Holds(Ms since) const { return since >= from && since < to; }
};

// One of yesterday's runs of the demo, as the window would have logged it.
struct PastSession {
  Ms beganBeforeNow{0};
  Ms length{0};
  std::optional<Stretch> adapterOut;  // pulled out, put back in
  std::optional<Stretch> noReply;     // the controller silent
  Ms settingsReadAt{0};
};

class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("uvra-restart-screenshot-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

model::WallTime WallNow() {
  return std::chrono::time_point_cast<Ms>(std::chrono::system_clock::now());
}

nlohmann::json AdapterDetail() {
  return {{"path", sim::kAdapterPath}, {"manufacturer", sim::kAdapterManufacturer}, {"product", sim::kAdapterProduct}};
}

// Logs `session` into `writer` as the window's journal would: the polls
// every 800 ms of the battery `controller` runs, and the events the window
// tells of as they happen.
void LogSession(store::LogWriter& writer, sim::ControllerModel& controller, model::WallTime now,
                const PastSession& session) {
  const model::WallTime began = now - session.beganBeforeNow;
  std::uint64_t seq = 0;
  const auto stamp = [&](Ms since) { return model::JournalStamp{began + since, seq++, since}; };
  const auto event = [&](Ms since, JournalEvent kind, const nlohmann::json& detail = nlohmann::json::object()) {
    writer.Event(stamp(since), kind, detail);
  };
  writer.BeginSession(stamp(0ms), {"uvra-demo", ui::kVersion, sim::kAdapterPath,
                                   std::string(sim::kAdapterManufacturer) + ", " + sim::kAdapterProduct});
  event(0ms, JournalEvent::ProgramStarted);
  event(0ms, JournalEvent::AdapterFound, AdapterDetail());

  bool adapterIn = true;
  bool answering = true;
  bool warning = false;
  bool settingsRead = false;
  Ms since = ui::TMainForm::kPollInterval;
  for (std::uint64_t polls = 1; since < session.length; since += ui::TMainForm::kPollInterval, ++polls) {
    controller.Step();
    const bool in = !(session.adapterOut && session.adapterOut->Holds(since));
    if (in != adapterIn) {
      if (in) {
        event(since, JournalEvent::AdapterFound, AdapterDetail());
      } else {
        event(since, JournalEvent::AdapterLost, {{"message", usb_texts::kNotFound}});
      }
      adapterIn = in;
    }
    const bool replies = in && !(session.noReply && session.noReply->Holds(since));
    const protocol::TStatusBlock block = controller.CurrentStatus();
    writer.Poll(stamp(since), replies ? &block : nullptr);
    if (!replies) {
      // Without the adapter no reply was awaited: its own events tell of that.
      if (in && answering) {
        event(since, JournalEvent::NoReplyBegan, {{"message", usb_texts::NoReplyWithin(USB::kReceiveBound)}});
        answering = false;
      }
      continue;
    }
    if (!answering) event(since, JournalEvent::NoReplyEnded);
    answering = true;
    const std::uint8_t flags = block.StateFlags();
    const bool warns = (flags & protocol::TStatusBlock::kWarningBit) != 0;
    if (warns != warning) {
      event(since, warns ? JournalEvent::WarningBegan : JournalEvent::WarningEnded, {{"state_flags", flags}});
      warning = warns;
    }
    if (!settingsRead && since >= session.settingsReadAt) {
      writer.Settings(stamp(since), model::SettingsDirection::Read, controller.Settings(), "read");
      event(since, JournalEvent::SettingsRead, {{"outcome", "read"}});
      settingsRead = true;
    }
    // Within what the writer queues before it drops polls.
    if (polls % 50'000 == 0) writer.Flush();
  }
  event(since, JournalEvent::ProgramStopped);
  writer.EndSession(stamp(since), "closed");
}

// Yesterday at the bench: six hours from 23 hours ago, the adapter out for
// five minutes in the second hour; not running for three hours; eight hours
// from 14 hours ago with ten minutes without a reply in the fourth; not
// running for the last five hours.
void LogYesterday(const std::filesystem::path& file, model::WallTime now) {
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 50ms;
  store::LogWriter writer(options);
  sim::ControllerModel controller;
  controller.StartChargeCycle(1);
  LogSession(writer, controller, now,
             {.beganBeforeNow = 23h, .length = 6h, .adapterOut = Stretch{80min, 85min}, .noReply = std::nullopt,
              .settingsReadAt = 2min});
  LogSession(writer, controller, now,
             {.beganBeforeNow = 14h, .length = 9h, .adapterOut = std::nullopt, .noReply = Stretch{190min, 200min},
              .settingsReadAt = 5h});
  writer.Flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uvra-restart-screenshot OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "demo.sqlite3";
  LogYesterday(file, WallNow());

  platform::SteadyClock clock;
  sim::SimulatedBus bus(clock);
  sim::ControllerModel controller;
  controller.StartChargeCycle(1);
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = sim::MakeResponder(controller)});
  USB usb(bus);
  ui::QtMessagePump pump;
  // As the demo starts on its log: the window logs this run to the file,
  // its past and the log's events read from before this run.
  ui::WindowLog bench(store::LogKind::Demo, [&file](const char* name) -> std::optional<std::filesystem::path> {
    if (std::string_view(name) == "UVRA_LOG") return file;
    return std::nullopt;
  });
  const model::WallTime runBegan = WallNow();
  ui::TMainForm form({.usb = usb,
                      .clock = clock,
                      .pump = pump,
                      .journal = bench.Journal(),
                      .program = ui::ProgramName(store::LogKind::Demo)});
  bench.ShowNoticesWith([&form](const QString& text) { form.ShowLogNotice(text); });
  ui::WindowPast past(form, {.file = bench.File(),
                             .before = runBegan,
                             .adapterPath = [&usb] { return usb.AdapterConnected() ? usb.OpenedAdapter().path : ""; },
                             .vfs = {}});
  if (!bench.File()) return 1;
  ui::LoggedEvents pastEvents(*bench.File(), runBegan - ui::kLoggedEventsReach, runBegan, *form.Chart);
  form.showMaximized();

  // Once the past is in and this run has polled a little: the last 24 hours
  // in view, as the span's button sets them. The chart is then drawn afresh;
  // with the span set before the past came in, the poll that followed it
  // left the hours not running since yesterday's last poll unhatched.
  const auto after = [&form](int ms, auto step) { QTimer::singleShot(ms, &form, step); };
  past.WhenDone([&] { after(1500, [&] { form.Chart->SetSpan(24h); }); });
  // The list with the last warning logged yesterday selected.
  after(4000, [&] {
    ui::EventListDialog* list = form.OpenEventList();
    const std::vector<ui::ChartEvent>& events = form.Chart->Events().All();
    for (std::size_t row = 0; row < list->Listed().size(); ++row) {
      if (events[list->Listed()[row]].kind == JournalEvent::WarningBegan) {
        list->Table->setCurrentCell(static_cast<int>(row), 0);
      }
    }
  });
  // Once the window manager has framed it, the list over the window's right
  // top corner, down to the chart's top, so that all of the chart stays in
  // view.
  std::function<void(int)> place = [&](int triesLeft) {
    ui::EventListDialog* list = form.OpenEventList();
    const QSize border = list->frameGeometry().size() - list->size();
    if (border.height() <= 0 && triesLeft > 0) {
      after(100, [&place, triesLeft] { place(triesLeft - 1); });
      return;
    }
    const QRect screen = form.screen()->availableGeometry();
    const int chartTop = form.Chart->mapToGlobal(QPoint(0, 0)).y();
    list->resize(660, chartTop - screen.top() - border.height() - 2);
    list->move(screen.right() - list->frameGeometry().width() - 2, screen.top());
    if (QTableWidgetItem* current = list->Table->currentItem()) {
      list->Table->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    }
  };
  after(4300, [&place] { place(15); });
  after(6500, [&] {
    const QPixmap shot = form.screen()->grabWindow(0);
    const bool saved = shot.save(output, "PNG");
    if (!saved) std::fprintf(stderr, "uvra-restart-screenshot: cannot write %s\n", argv[1]);
    if (past.CurrentState() != ui::WindowPast::State::Filled) {
      std::fprintf(stderr, "uvra-restart-screenshot: the log's past did not reach the chart\n");
    }
    QApplication::exit(saved && past.CurrentState() == ui::WindowPast::State::Filled ? 0 : 1);
  });
  return QApplication::exec();
}
