#pragma once
// Bench logs written for tests and benchmarks: sessions laid out on the wall
// clock, each a run of polls every 800 ms, some stretches without a reply,
// written by the store's own writer on stamps the caller chose.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/journal/journal.h"
#include "sim/controller_model.h"
#include "store/writer/log_writer.h"

namespace test_support {

struct LoggedSession {
  std::int64_t startMs = 0;  // wall clock, UTC ms
  std::chrono::milliseconds length{0};
  std::string adapterPath = "/dev/hidraw3";
  // Polls without a reply within [from, to), ms after the start.
  std::vector<std::pair<std::int64_t, std::int64_t>> noReply;
  // No polls within [from, to), ms after the start, while the settings were
  // read (or written and read back), logged as the window logs them at the end.
  struct SettingsPause {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool write = false;
  };
  std::vector<SettingsPause> settingsPauses;
};

inline constexpr std::chrono::milliseconds kLoggedPoll{800};

// Every session into `file` in turn, each ended cleanly.
inline void WriteLoggedSessions(const std::filesystem::path& file, const std::vector<LoggedSession>& sessions) {
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = std::chrono::milliseconds{50};
  store::LogWriter writer(options);
  sim::ControllerModel controller(7);
  for (const LoggedSession& s : sessions) {
    std::uint64_t seq = 0;
    auto stamp = [&](std::int64_t since) {
      return model::JournalStamp{model::WallTime{std::chrono::milliseconds{s.startMs + since}}, seq++,
                                 std::chrono::milliseconds{since}};
    };
    writer.BeginSession(stamp(0), {"uvra-test", "1.0", s.adapterPath, "N-ORBE QL5 USB Adapter"});
    std::int64_t since = 0;
    for (; since < s.length.count(); since += kLoggedPoll.count()) {
      bool paused = false;
      for (const LoggedSession::SettingsPause& p : s.settingsPauses) {
        if (since < p.from || since >= p.to) continue;
        paused = true;
        if (since + kLoggedPoll.count() < p.to) continue;
        writer.Event(stamp(since), model::JournalEvent::SettingsRead, {{"outcome", "read"}});
        if (p.write) writer.Event(stamp(since), model::JournalEvent::SettingsWritten, {{"verification", "verified"}});
      }
      if (paused) continue;
      bool replied = true;
      for (const auto& [from, to] : s.noReply) replied = replied && (since < from || since >= to);
      controller.Step();
      const protocol::TStatusBlock block = controller.CurrentStatus();
      writer.Poll(stamp(since), replied ? &block : nullptr);
      // Within what the writer queues before it drops polls.
      if (seq % 50'000 == 0) writer.Flush();
    }
    writer.EndSession(stamp(since), "closed");
  }
  writer.Flush();
}

}  // namespace test_support
