#pragma once
// A bench log with one event of every kind, a minute apart, each after a
// poll with a reply (its block known to the test), and a settings read at
// the start; and a chart holding those polls, sized as a maximized window's.

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <vector>

#include "model/journal/journal.h"
#include "protocol/byte_fields.h"
#include "sim/controller_model.h"
#include "store/writer/log_writer.h"
#include "ui/chart/history_chart.h"
#include "ui/shell/logged_events.h"

namespace uitest {

struct EventLog {
  static constexpr std::chrono::milliseconds kApart{60'000};
  QTemporaryDir folder;
  std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "log.sqlite3";
  model::WallTime start{std::chrono::milliseconds{1'798'761'600'000}};
  protocol::TSettingsBlock settings{};
  std::vector<protocol::TStatusBlock> before;  // the block polled before each event
  std::vector<model::WallTime> polledAt, eventAt;

  EventLog() {
    protocol::WriteSingle(settings.bytes, protocol::TSettingsBlock::kWarningCellVoltage, 3.5f);
    protocol::WriteSingle(settings.bytes, protocol::TSettingsBlock::kFaultCellVoltage, 3.6f);
    settings.bytes[protocol::TSettingsBlock::kWarningTemperature] = 40;
    settings.bytes[protocol::TSettingsBlock::kFaultTemperature] = 50;
    sim::ControllerModel controller{11};
    store::WriterOptions options;
    options.file = file;
    store::LogWriter writer(options);
    std::uint64_t seq = 0;
    auto stamp = [&](model::WallTime t) {
      return model::JournalStamp{t, seq++, std::chrono::duration_cast<std::chrono::milliseconds>(t - start)};
    };
    writer.BeginSession(stamp(start), {"uvra-test", "1.0", "/dev/hidraw3", "adapter"});
    writer.Settings(stamp(start), model::SettingsDirection::Read, settings, "read");
    for (int k = 0; k < model::kJournalEventCount; ++k) {
      const model::WallTime at = start + kApart * (k + 1);
      controller.Step();
      before.push_back(controller.CurrentStatus());
      polledAt.push_back(at - std::chrono::seconds{10});
      writer.Poll(stamp(polledAt.back()), &before.back());
      writer.Poll(stamp(at - std::chrono::seconds{5}), nullptr);  // passed over: no reply
      eventAt.push_back(at);
      writer.Event(stamp(at), static_cast<model::JournalEvent>(k), {{"message", "event " + std::to_string(k)}});
    }
    writer.EndSession(stamp(start + kApart * (model::kJournalEventCount + 1)), "closed");
  }

  std::vector<ui::ChartEvent> Read() const {
    return ui::ReadLoggedEvents(file, start, start + kApart * (model::kJournalEventCount + 2));
  }
};

inline ui::HistoryChart::Services ChartServices() {
  return {.separator = [] { return '.'; },
          .now = [] { return model::PollTime{}; },
          .askQuestion = [](std::string_view) { return true; },
          .showMessage = [](std::string_view) {}};
}

}  // namespace uitest
