// The window's bench log as the programs open it: where its file goes, that
// `off` keeps none, and that a failing file is said in the chart area and
// never in the status bar, while the window goes on.

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "link/usb.h"
#include "platform/clock.h"
#include "scripted_pump.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "store/query/log_reader.h"
#include "store/writer/log_writer.h"
#include "ui/chart/history_chart.h"
#include "ui/shell/window_log.h"
#include "ui/window/main_form.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

class WindowLogTest : public ::testing::Test {
 protected:
  WindowLogTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("uvra-window-log-") + test->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The state folder of each platform, so that nothing reaches the real one.
    variables["HOME"] = folder / "home";
    variables["LOCALAPPDATA"] = folder / "home";
  }
  ~WindowLogTest() override { fs::remove_all(folder); }

  store::EnvironmentLookup Environment() const {
    return [this](const char* name) -> std::optional<fs::path> {
      const auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
  }

  static bool HasFiles(const fs::path& under) {
    for (const auto& entry : fs::recursive_directory_iterator(under)) {
      if (entry.is_regular_file()) return true;
    }
    return false;
  }

  fs::path folder;
  std::map<std::string, fs::path> variables;
};

// A window on the simulated controller that logs into `journal`.
struct LoggedWindow {
  explicit LoggedWindow(model::Journal& journal)
      : form({.usb = usb, .clock = clock, .pump = pump, .journal = journal, .program = "uvra-demo"}) {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) form.USBTimerTimer();
  }

  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::ControllerModel controller;
  USB usb{bus};
  ScriptedPump pump{clock};
  ui::TMainForm form;
};

void Flush(ui::WindowLog& log) {
  auto* writer = dynamic_cast<store::LogWriter*>(&log.Journal());
  ASSERT_NE(writer, nullptr);
  writer->Flush();
  // The writer's word reaches the window through its event queue.
  QCoreApplication::processEvents();
}

TEST_F(WindowLogTest, OffKeepsNoFile) {
  variables["UVRA_LOG"] = "off";
  {
    ui::WindowLog log(store::LogKind::Demo, Environment());
    EXPECT_FALSE(log.File());
    EXPECT_EQ(dynamic_cast<store::LogWriter*>(&log.Journal()), nullptr);
    LoggedWindow window(log.Journal());
    window.Ticks(3);
  }
  EXPECT_FALSE(HasFiles(folder));
}

TEST_F(WindowLogTest, TheDemoLogsBesideTheBenchAndItsSessionEndsClosed) {
  variables["XDG_STATE_HOME"] = folder / "state";  // Linux
  variables["LOCALAPPDATA"] = folder / "state";    // Windows
  const fs::path demo = folder / "state" / "uvra" / "demo.sqlite3";
  {
    ui::WindowLog log(store::LogKind::Demo, Environment());
    ASSERT_EQ(log.File(), demo);
    LoggedWindow window(log.Journal());
    window.Ticks(4);
  }
  EXPECT_FALSE(fs::exists(folder / "state" / "uvra" / "log.sqlite3"));
  store::LogReader reader(demo);
  const auto sessions = reader.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].program, "uvra-demo");
  EXPECT_EQ(sessions[0].adapterPath, sim::kAdapterPath);
  EXPECT_EQ(sessions[0].endReason, "closed");
  EXPECT_EQ(reader.Stats().samples, 4);
}

TEST_F(WindowLogTest, AFailureIsSaidInTheChartAreaNeverInTheStatusBar) {
  // A file where the log's folder should be: nothing can be created there.
  std::ofstream(folder / "blocker") << "x";
  variables["UVRA_LOG"] = folder / "blocker" / "log.sqlite3";
  store::WriterOptions quickRetry;
  quickRetry.retryEvery = std::chrono::milliseconds{0};
  ui::WindowLog log(store::LogKind::Device, Environment(), quickRetry);
  LoggedWindow window(log.Journal());
  log.ShowNoticesWith([&window](const QString& text) { window.form.ShowLogNotice(text); });

  window.Ticks(3);
  const QString statusText = window.form.StatusText();
  EXPECT_EQ(statusText, QStringLiteral("65 bytes received"));
  Flush(log);
  const QString notice = window.form.Chart->Notice();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("The bench log cannot be written: "))) << notice.toStdString();
  EXPECT_TRUE(notice.contains(QString::fromStdString((folder / "blocker").string()))) << notice.toStdString();
  EXPECT_EQ(window.form.StatusText(), statusText);

  // Polling goes on as before.
  window.Ticks(2);
  EXPECT_EQ(window.form.StatusText(), statusText);
  EXPECT_EQ(window.form.Chart->History().FullSamples(), 5u);

  // Once the file can be made, the rows kept meanwhile reach it and the notice goes.
  fs::remove(folder / "blocker");
  window.Ticks(1);
  Flush(log);
  EXPECT_TRUE(window.form.Chart->Notice().isEmpty()) << window.form.Chart->Notice().toStdString();
  EXPECT_EQ(window.form.StatusText(), statusText);
}

TEST(LogNotice, AFailureStaysUntilTheFileIsWrittenAgain) {
  using State = store::LogStatus::State;
  struct Case {
    State state;
    const char* message;
    bool wasFailing;
    const char* notice;
  };
  const Case cases[] = {
      {State::Failing, "cannot be written", false, "cannot be written"},
      {State::ReadOnly, "a newer program's file", false, "a newer program's file"},
      {State::Logging, "written again", true, ""},
      {State::Logging, "the damaged file was moved aside", false, "the damaged file was moved aside"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::LogNoticeText({c.state, c.message}, c.wasFailing).toStdString(), c.notice) << c.message;
  }
}

}  // namespace
}  // namespace uitest
