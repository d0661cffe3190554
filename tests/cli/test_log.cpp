// uvra-cli and the bench log: what a logged run leaves, read back as status
// writes it; the log subcommands' refusals; backups; settings written back
// from the log through the normal checks; logging switched off, and a log
// that cannot be written, which never changes what a command does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/run.h"
#include "fake_controller.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "protocol/byte_fields.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "cli_rig.h"

namespace {

using clitest::FakeController;
using protocol::TSettingsBlock;
using protocol::TStatusBlock;

constexpr platform::HidIds kAdapterIds{USB::AdapterVendorID, USB::AdapterProductID};

TStatusBlock WarningStatus() {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 13.2f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, 3.15f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, 3.5f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, 3.25f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, 3.3f);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell1Raw, 774);
  b.bytes[TStatusBlock::kTemperature] = 21;
  b.bytes[TStatusBlock::kHighestCell] = 2;
  b.bytes[TStatusBlock::kLowestCell] = 1;
  b.bytes[TStatusBlock::kStateFlags] = TStatusBlock::kWarningBit;
  return b;
}

TSettingsBlock StartSettings() {
  TSettingsBlock b;
  const std::array<std::uint8_t, TSettingsBlock::kSize> bytes{
      0x55, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0,
      0x40, 0x10, 0x27, 0x64, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x00, 0x00, 0x60, 0x40, 0x66, 0x66, 0x66,
      0x40, 0x66, 0x66, 0x46, 0x40, 0xCD, 0xCC, 0x4C, 0x3D, 0x28, 0x32, 0x1E, 0x2C, 0x01, 0x55};
  b.bytes = bytes;
  return b;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class LogTest : public ::testing::Test, protected clitest::CliRig {
 protected:
  using clitest::CliRig::Run;  // not the test's own Run()

  LogTest() {
    controller.status = WarningStatus();
    controller.settings = StartSettings();
    bus.AddDevice({"sim:adapter", kAdapterIds, "N-ORBE", "QL5 USB Adapter", controller.Responder()});
  }

  // One line on standard error, nothing on standard output.
  void ExpectOneLineRefusal(const std::string& named) const {
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(named), std::string::npos) << text;
    EXPECT_TRUE(out.str().empty()) << out.str();
  }

  FakeController controller;
};

TEST_F(LogTest, ShowGivesBackWhatStatusWroteInCsvAndInflux) {
  // Two watches an hour apart; what the log shows of both is what they wrote.
  std::string csv, influx;
  ASSERT_EQ(Run({"status", "--count", "2", "--interval", "0", "--format", "csv"}), 0) << err.str();
  csv = out.str();
  ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0", "--format", "influx"}), 0) << err.str();
  influx = out.str();
  now += std::chrono::hours{1};
  ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0", "--format", "csv"}), 0) << err.str();
  csv += Lines(out.str()).back() + "\n";
  ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0", "--format", "influx"}), 0) << err.str();
  influx += out.str();
  ASSERT_TRUE(std::filesystem::exists(state.DeviceLog()));

  ASSERT_EQ(Run({"log", "show", "--format", "csv"}), 0) << err.str();
  // The three polls of the CSV runs and the two of the influx runs, in the order they came.
  const auto shown = Lines(out.str());
  ASSERT_EQ(shown.size(), 6u) << out.str();
  const auto written = Lines(csv);
  EXPECT_EQ(shown[0], written[0]);  // status --format csv's own header
  EXPECT_EQ(shown[1], written[1]);
  EXPECT_EQ(shown[2], written[2]);
  EXPECT_EQ(shown[4], written[3]);

  ASSERT_EQ(Run({"log", "show", "--format", "influx"}), 0) << err.str();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 5u);
  const auto influxWritten = Lines(influx);
  // Each line carries the poll's own time stamp, in nanoseconds.
  EXPECT_EQ(lines[2], influxWritten[0]);
  EXPECT_EQ(lines[4], influxWritten[1]);
  EXPECT_TRUE(lines[0].ends_with(" 1797392468123000000")) << lines[0];
  EXPECT_TRUE(lines[3].ends_with(" 1797396068123000000")) << lines[3];
  EXPECT_EQ(lines[0].rfind("uvra,device=sim:adapter ", 0), 0u) << lines[0];
}

TEST_F(LogTest, SpanAndSessionChooseWhatIsShown) {
  for (const auto ago : {std::chrono::minutes{120}, std::chrono::minutes{30}, std::chrono::minutes{0}}) {
    const auto saved = now;
    now -= ago;
    ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0"}), 0) << err.str();
    now = saved;
  }
  const auto count = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"log", "show"});
    EXPECT_EQ(Run(args), 0) << err.str();
    return Lines(out.str()).size();
  };
  EXPECT_EQ(count({}), 3u);
  EXPECT_EQ(count({"--from", "-1h"}), 2u);
  EXPECT_EQ(count({"--from", "-31m", "--to", "-1m"}), 1u);
  EXPECT_EQ(count({"--from", "2026-12-16T03:00:00Z"}), 2u);
  EXPECT_EQ(count({"--to", "2026-12-16T03:00:00Z"}), 1u);
  EXPECT_EQ(count({"--from", "2026-12-16T04:00:00+01:00", "--to", "2026-12-16T04:00:00+01:00"}), 0u);
  EXPECT_EQ(count({"--session", "2"}), 1u);

  ASSERT_EQ(Run({"log", "sessions", "--format", "json"}), 0);
  const auto sessions = Lines(out.str());
  ASSERT_EQ(sessions.size(), 3u);
  const auto first = nlohmann::json::parse(sessions[0]);
  EXPECT_EQ(first["program"], "uvra-cli");
  EXPECT_EQ(first["adapter_path"], "sim:adapter");
  EXPECT_EQ(first["adapter_strings"], "N-ORBE, QL5 USB Adapter");
  EXPECT_EQ(first["end_reason"], "closed");
}

TEST_F(LogTest, RefusalsAreOneLineWithExitStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // No log yet.
  for (const Case& c : std::vector<Case>{
           {{"log", "sessions"}, "no bench log at " + state.DeviceLog().string()},
           {{"log", "show"}, "no bench log at"},
           {{"--log", (state.Path() / "elsewhere.sqlite3").string(), "log", "stats"}, "elsewhere.sqlite3"},
           {{"--no-log", "log", "events"}, "logging is off (--no-log)"},
           {{"settings", "write", "--from-log", "1"}, "no bench log at"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 2);
    ExpectOneLineRefusal(c.named);
  }
  ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0"}), 0) << err.str();
  const std::size_t commandsBefore = controller.commands.size();
  for (const Case& c : std::vector<Case>{
           {{"log", "show", "--session", "99"}, "no session 99 in the bench log"},
           {{"log", "events", "--session", "99"}, "no session 99"},
           {{"log", "show", "--from", "yesterday"}, "--from: \"yesterday\" is not a time"},
           {{"log", "show", "--to", "2026-13-01"}, "--to: \"2026-13-01\" is not a time"},
           {{"log", "show", "--from", "-1h", "--to", "-2h"}, "--to is before --from"},
           {{"log", "settings", "7"}, "no settings block 7"},
           {{"settings", "write", "--from-log", "7"}, "no settings block 7 in the bench log"},
           {{"settings", "write"}, "settings write needs FILE"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 2);
    ExpectOneLineRefusal(c.named);
  }
  // Nothing was sent for any of them.
  EXPECT_EQ(controller.commands.size(), commandsBefore);
  // UVRA_LOG=off reads no log either.
  state.variables["UVRA_LOG"] = "off";
  EXPECT_EQ(Run({"log", "sessions"}), 2);
  ExpectOneLineRefusal("logging is off (UVRA_LOG=off)");
}

TEST_F(LogTest, EventsTellStartStopGapsAndWarnings) {
  ASSERT_EQ(Run({"status", "--count", "2", "--interval", "0"}), 0) << err.str();
  controller.statusLength = 10;  // part of a block: no status
  EXPECT_EQ(Run({"status", "--count", "2", "--interval", "0", "--format", "csv"}), 1);
  ASSERT_EQ(Run({"log", "events", "--format", "json"}), 0) << err.str();
  std::vector<std::string> kinds;
  for (const std::string& line : Lines(out.str())) kinds.push_back(nlohmann::json::parse(line)["kind"]);
  const std::vector<std::string> expected{"program_started", "adapter_found", "warning_began", "program_stopped",
                                          "program_started", "adapter_found", "no_reply_began", "program_stopped"};
  EXPECT_EQ(kinds, expected);
  // A poll without a reply is kept: a JSON line with its time and nothing
  // else, and left out of the CSV, as the window's saved history leaves it.
  ASSERT_EQ(Run({"log", "show", "--format", "json", "--session", "2"}), 0) << err.str();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["time"], "2026-12-16T03:41:08.123Z");
  EXPECT_TRUE(nlohmann::json::parse(lines[0])["battery_voltage"].is_null());
  ASSERT_EQ(Run({"log", "show", "--format", "csv", "--session", "2"}), 0) << err.str();
  EXPECT_EQ(Lines(out.str()).size(), 1u);  // the header alone
}

TEST_F(LogTest, AnAdapterUnpluggedDuringAWatchIsLostAndFoundAgain) {
  // Unplugged at the second fetch, plugged in again some polls later (the waits count 100 ms steps).
  std::size_t fetches = 0;
  controller.heard = [&](const std::array<std::uint8_t, 6>& head) {
    if (head[0] != 0x03) return;
    ++fetches;
    if (fetches == 2) bus.Unplug("sim:adapter");
  };
  std::size_t waits = 0;
  environment.interrupted = [&] {
    if (++waits == 20) bus.PlugIn("sim:adapter");
    return false;
  };
  EXPECT_EQ(Run({"status", "--count", "8", "--interval", "0.5", "--format", "csv"}), 1);
  ASSERT_EQ(Run({"log", "events"}), 0) << err.str();
  std::vector<std::string> kinds;
  for (const std::string& line : Lines(out.str())) kinds.push_back(line.substr(line.find("session 1  ") + 11));
  std::vector<std::string> names;
  for (const std::string& kind : kinds) names.push_back(kind.substr(0, kind.find(' ')));
  const std::vector<std::string> expected{"program_started", "adapter_found",  "warning_began", "adapter_lost",
                                          "no_reply_began",  "adapter_found",  "no_reply_ended", "program_stopped"};
  EXPECT_EQ(names, expected) << out.str();
  ASSERT_EQ(Run({"log", "show"}), 0);
  const auto polls = Lines(out.str());
  EXPECT_EQ(polls.size(), 8u);
  EXPECT_NE(std::count_if(polls.begin(), polls.end(), [](const std::string& p) { return p.ends_with("no reply"); }), 0);
}

TEST_F(LogTest, BackupIsAConsistentCopyThatPassesTheCheckAndNeverOverwrites) {
  ASSERT_EQ(Run({"status", "--count", "3", "--interval", "0"}), 0) << err.str();
  const auto copy = state.Path() / "copy.sqlite3";
  ASSERT_EQ(Run({"log", "backup", copy.string()}), 0) << err.str();
  ASSERT_TRUE(std::filesystem::exists(copy));
  ASSERT_EQ(Run({"--log", copy.string(), "log", "check"}), 0) << err.str();
  EXPECT_EQ(out.str(), "ok\n");
  ASSERT_EQ(Run({"--log", copy.string(), "log", "show"}), 0) << err.str();
  EXPECT_EQ(Lines(out.str()).size(), 3u);

  const auto size = std::filesystem::file_size(copy);
  EXPECT_EQ(Run({"log", "backup", copy.string()}), 2);
  ExpectOneLineRefusal("exists");
  EXPECT_EQ(std::filesystem::file_size(copy), size);

  // A file that is not a log fails the check.
  const auto junk = state.Path() / "junk.sqlite3";
  std::ofstream(junk) << std::string(8192, 'x');
  EXPECT_EQ(Run({"--log", junk.string(), "log", "check"}), 1);
  EXPECT_FALSE(err.str().empty());
}

TEST_F(LogTest, SettingsWriteFromLogGoesThroughTheNormalWriteAndVerification) {
  ASSERT_EQ(Run({"settings", "read"}), 0) << err.str();
  ASSERT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 0) << err.str();
  ASSERT_NE(controller.settings.bytes, StartSettings().bytes);

  ASSERT_EQ(Run({"log", "settings"}), 0) << err.str();
  const auto listed = Lines(out.str());
  ASSERT_EQ(listed.size(), 3u) << out.str();
  EXPECT_NE(listed[0].find("read  complete"), std::string::npos) << listed[0];
  EXPECT_NE(listed[2].find("written  verified"), std::string::npos) << listed[2];
  ASSERT_EQ(listed[0].rfind("1  ", 0), 0u) << listed[0];

  // Block 1, as read first, written back: the change is shown, then verified.
  ASSERT_EQ(Run({"settings", "write", "--from-log", "1"}), 0) << err.str();
  EXPECT_NE(out.str().find("Warning Cell Voltage, V: 3.5500 -> "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Settings written and verified."), std::string::npos) << out.str();
  EXPECT_EQ(controller.settings.bytes, StartSettings().bytes);

  // A controller that keeps a byte wrongly is caught as in any write.
  controller.settings.bytes[TSettingsBlock::kWarningCellVoltage + 3] = 0x41;
  controller.storesWrongly = {TSettingsBlock::kWarningCellVoltage + 3, 0x41};
  EXPECT_EQ(Run({"settings", "write", "--from-log", "1"}), 1);
  EXPECT_NE(err.str().find("Warning Cell Voltage, V"), std::string::npos) << err.str();
  ASSERT_EQ(Run({"log", "settings", "--format", "json"}), 0);
  const auto last = nlohmann::json::parse(Lines(out.str()).back());
  EXPECT_EQ(last["direction"], "written");
  EXPECT_NE(last["outcome"].get<std::string>().find("Warning Cell Voltage"), std::string::npos) << last;
}

// A logged block that breaks a settings rule goes back only with --force.
TEST_F(LogTest, SettingsWriteFromLogKeepsTheSettingsRules) {
  ASSERT_EQ(Run({"settings", "set", "fudge_factor_2=-3", "--force"}), 0) << err.str();
  EXPECT_NE(err.str().find("--force: writing settings that break the rule factor_above_zero"), std::string::npos)
      << err.str();
  ASSERT_EQ(Run({"settings", "set", "fudge_factor_2=3"}), 0) << err.str();
  ASSERT_EQ(Run({"log", "settings"}), 0) << err.str();
  const auto listed = Lines(out.str());
  ASSERT_EQ(listed.size(), 4u) << out.str();
  ASSERT_EQ(listed[1].rfind("2  ", 0), 0u) << listed[1];
  EXPECT_NE(listed[1].find("written  verified"), std::string::npos) << listed[1];

  const TSettingsBlock before = controller.settings;
  controller.commands.clear();
  EXPECT_EQ(Run({"settings", "write", "--from-log", "2"}), 2);
  EXPECT_NE(err.str().find("rule factor_above_zero: Fudge Factor For Cell #2 is -3.0000"), std::string::npos)
      << err.str();
  EXPECT_EQ(controller.Count(0x55), 0u);
  EXPECT_EQ(controller.settings.bytes, before.bytes);

  ASSERT_EQ(Run({"settings", "write", "--from-log", "2", "--force"}), 0) << err.str();
  EXPECT_EQ(controller.settings.FudgeFactor2(), -3.0f);
}

TEST_F(LogTest, NoLogAndUvraLogOffKeepNoFileAndUvraLogNamesOne) {
  ASSERT_EQ(Run({"--no-log", "status", "--count", "2", "--interval", "0"}), 0) << err.str();
  state.variables["UVRA_LOG"] = "off";
  ASSERT_EQ(Run({"status", "--count", "2", "--interval", "0"}), 0) << err.str();
  ASSERT_EQ(Run({"settings", "read"}), 0) << err.str();
  EXPECT_FALSE(std::filesystem::exists(state.Path() / "uvra"));

  const auto named = state.Path() / "bench" / "named.sqlite3";
  state.variables["UVRA_LOG"] = named.string();
  ASSERT_EQ(Run({"status", "--count", "1", "--interval", "0"}), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_FALSE(std::filesystem::exists(state.Path() / "uvra"));

  // The simulated controller logs beside the real log, never into it.
  state.variables.erase("UVRA_LOG");
  sim::ControllerModel model;
  demoBus.AddDevice({"sim:adapter", kAdapterIds, "N-ORBE", "QL5 USB Adapter", sim::MakeResponder(model)});
  ASSERT_EQ(Run({"--demo", "status", "--count", "1", "--interval", "0"}), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(state.DemoLog()));
  EXPECT_FALSE(std::filesystem::exists(state.DeviceLog()));
  // A one-shot status is a glance: it keeps nothing.
  ASSERT_EQ(Run({"status"}), 0) << err.str();
  EXPECT_FALSE(std::filesystem::exists(state.DeviceLog()));
}

// The failure is said once when it begins, and at the end what waited in
// memory for it and is lost; a run that ends before the first was said says
// only the last, which names the failure too.
TEST_F(LogTest, ALogThatCannotBeWrittenChangesNothingButItsLines) {
  ASSERT_EQ(Run({"--no-log", "status", "--count", "3", "--interval", "0", "--format", "csv"}), 0) << err.str();
  const std::string unlogged = out.str();
  // Its folder would have to be made inside a file: no log can be opened there.
  const auto blocker = state.Path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  std::vector<std::string> files{(blocker / "log.sqlite3").string()};
#ifndef _WIN32
  // A read-only folder (root writes into it all the same).
  const auto readOnly = state.Path() / "read-only";
  std::filesystem::create_directories(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) files.push_back((readOnly / "log.sqlite3").string());
#endif
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Run({"--log", file, "status", "--count", "3", "--interval", "0", "--format", "csv"}), 0);
    EXPECT_EQ(out.str(), unlogged);
    const std::string said = err.str();
    const auto lines = Lines(said);
    ASSERT_GE(lines.size(), 1u);
    ASSERT_LE(lines.size(), 2u) << said;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("uvra-cli: The bench log cannot be written", 0), 0u) << line;
      EXPECT_NE(line.find(file), std::string::npos) << line;
    }
    EXPECT_NE(lines.back().find("are lost as the program ends."), std::string::npos) << said;
  }
#ifndef _WIN32
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
#endif
}

TEST_F(LogTest, RecordsListTheLogsCalibrationsOnceBesideTheRecordFile) {
  const std::string recordFile = (state.Path() / "records.jsonl").string();
  ASSERT_EQ(Run({"calibrate", "--measured", "3.16,6.66,9.91,13.21", "--record", recordFile}), 0) << err.str();
  ASSERT_EQ(Run({"calibrate", "--measured", "3.14,6.64,9.89,13.19"}), 0) << err.str();
  ASSERT_EQ(Run({"records", recordFile, "--with-log"}), 0) << err.str();
  const auto both = Lines(out.str());
  ASSERT_EQ(both.size(), 2u) << out.str();  // the one in the file and the log is listed once
  ASSERT_EQ(Run({"records"}), 0) << err.str();
  EXPECT_EQ(Lines(out.str()), both);
  ASSERT_EQ(Run({"records", recordFile}), 0) << err.str();
  EXPECT_EQ(Lines(out.str()), std::vector<std::string>{both[0]});
  // Without a log the file alone is listed, even when the log is asked for too.
  ASSERT_EQ(Run({"--no-log", "records", recordFile, "--with-log"}), 0) << err.str();
  EXPECT_EQ(Lines(out.str()).size(), 1u);
  EXPECT_EQ(Run({"--no-log", "records"}), 2);

  ASSERT_EQ(Run({"log", "events", "--format", "json"}), 0);
  bool calibrated = false;
  for (const std::string& line : Lines(out.str())) {
    const auto event = nlohmann::json::parse(line);
    if (event["kind"] != "calibrated") continue;
    calibrated = true;
    EXPECT_EQ(event["detail"]["before"].size(), 4u);
    EXPECT_EQ(event["detail"]["after"].size(), 4u);
  }
  EXPECT_TRUE(calibrated);
}

TEST_F(LogTest, StatsAndPrune) {
  ASSERT_EQ(Run({"status", "--count", "2", "--interval", "0"}), 0) << err.str();
  ASSERT_EQ(Run({"log", "stats", "--format", "json"}), 0) << err.str();
  const auto stats = nlohmann::json::parse(out.str());
  EXPECT_EQ(stats["samples"], 2);
  EXPECT_EQ(stats["sessions"], 1);
  EXPECT_EQ(stats["days"][0]["day"], "2026-12-16");
  EXPECT_GT(stats["bytes"].get<long long>(), 0);

  // Forty days on, the polls are past the thirty kept at full resolution; the events are not.
  now += std::chrono::days{40};
  ASSERT_EQ(Run({"log", "prune", "--keep-samples", "50"}), 0) << err.str();
  EXPECT_EQ(out.str().rfind("0 rows pruned", 0), 0u) << out.str();
  ASSERT_EQ(Run({"log", "prune"}), 0) << err.str();
  ASSERT_EQ(Run({"log", "show"}), 0) << err.str();
  EXPECT_TRUE(out.str().empty()) << out.str();
  ASSERT_EQ(Run({"log", "events"}), 0) << err.str();
  EXPECT_FALSE(out.str().empty());
  EXPECT_EQ(Run({"log", "prune", "--keep-samples", "40", "--keep-minutes", "10"}), 2);
}

TEST_F(LogTest, EveryLogSubcommandHasItsHelp) {
  for (const char* sub : {"sessions", "show", "events", "settings", "stats", "prune", "check", "backup"}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(Run({"log", sub, "--help"}), 0);
    EXPECT_NE(out.str().find("Usage"), std::string::npos) << out.str();
  }
  EXPECT_EQ(Run({"log", "show", "--help"}), 0);
  EXPECT_NE(out.str().find("--from"), std::string::npos);
}

}  // namespace
