// uvra-cli on the simulated bus: each subcommand's output for a known
// controller, strict input that sends nothing, verified writes, --device and
// the claim on the adapter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/publish/publish_options.h"
#include "cli/run.h"
#include "cli/settings/settings_fields.h"
#include "fake_controller.h"
#include "cli_rig.h"
#include "link/usb.h"
#include "model/calibration/calibration.h"
#include "platform/clock.h"
#include "protocol/byte_fields.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "settings_rule_cases.h"

namespace {

using clitest::FakeController;
using protocol::TSettingsBlock;
using protocol::TStatusBlock;

constexpr platform::HidIds kAdapterIds{USB::AdapterVendorID, USB::AdapterProductID};
const std::string kAdapter = "sim:adapter";

// The status block of the window's own worked example.
TStatusBlock ExampleStatus() {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 13.2f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, 3.3f);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell4Raw, 811);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, 3.25f);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell3Raw, 798);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, 3.5f);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell2Raw, 860);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, 3.15f);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell1Raw, 774);
  b.bytes[TStatusBlock::kTemperature] = static_cast<std::uint8_t>(-5);
  protocol::WriteU16(b.bytes, TStatusBlock::kTemperatureRaw, 612);
  b.bytes[TStatusBlock::kHighestCell] = 2;
  protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, 3.5f);
  b.bytes[TStatusBlock::kLowestCell] = 1;
  protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, 3.15f);
  b.bytes[TStatusBlock::kBalancer1Cell] = 2;
  protocol::WriteU16(b.bytes, TStatusBlock::kBalancingDuration, 300);
  b.bytes[TStatusBlock::kStateFlags] = 0x03;
  return b;
}

// The controller's start settings, with bytes no row shows.
TSettingsBlock ExampleSettings() {
  TSettingsBlock b;
  const std::array<std::uint8_t, TSettingsBlock::kSize> bytes{
      0x55, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0,
      0x40, 0x10, 0x27, 0x64, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x00, 0x00, 0x60, 0x40, 0x66, 0x66, 0x66,
      0x40, 0x66, 0x66, 0x46, 0x40, 0xCD, 0xCC, 0x4C, 0x3D, 0x28, 0x32, 0x1E, 0x2C, 0x01, 0x55};
  b.bytes = bytes;
  return b;
}

class CliTest : public ::testing::Test, protected clitest::CliRig {
 protected:
  using clitest::CliRig::Run;  // not the test's own Run()

  CliTest() {
    controller.status = ExampleStatus();
    controller.settings = ExampleSettings();
  }

  void AddAdapter(FakeController& fake, const std::string& path = kAdapter) {
    bus.AddDevice({path, kAdapterIds, "N-ORBE", "QL5 USB Adapter", fake.Responder()});
  }

  // Nothing was sent, nor was any adapter even looked for.
  void ExpectUntouched() const {
    EXPECT_TRUE(controller.commands.empty());
    EXPECT_EQ(bus.ListCount(), 0);
  }

  std::string ErrLine() const {
    std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    return text;
  }

  FakeController controller;
};

TEST_F(CliTest, StatusTextShowsTheWindowsTwelveRows) {
  AddAdapter(controller);
  ASSERT_EQ(Run({"status"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Battery Voltage, V                     13.20\n"
            "Cell #4 Voltage, V                     3.30   [811]\n"
            "Cell #3 Voltage, V                     3.25   [798]\n"
            "Cell #2 Voltage, V                     3.50   [860]\n"
            "Cell #1 Voltage, V                     3.15   [774]\n"
            "Battery Temperature, \u00B0C                -5   [612]\n"
            "Highest Cell Voltage, V                #2  @3.50\n"
            "Lowest Cell Voltage, V                 #1  @3.15\n"
            "Balancing Cell #1 connected to Cell #  #2\n"
            "Balancing Cell #2 connected to Cell #  #0\n"
            "Balancing Cycle Duration, sec.         300\n"
            "BMS Status                             Balancing cells, WARNING\n");
  EXPECT_TRUE(err.str().empty());
  // The block shown is the one asked for in this run: request, then fetch.
  ASSERT_GE(controller.commands.size(), 2u);
  EXPECT_EQ(controller.commands[0][5], 0xAA);
  EXPECT_EQ(controller.commands[1][0], 0x03);
}

TEST_F(CliTest, StatusJsonCarriesTypedFieldsInFull) {
  AddAdapter(controller);
  ASSERT_EQ(Run({"status", "--format", "json"}), 0) << err.str();
  const auto record = nlohmann::json::parse(out.str());
  EXPECT_EQ(record["time"], "2026-12-16T03:41:08.123Z");
  // The shortest decimal that gives back the same Single.
  EXPECT_EQ(record["battery_voltage"].get<double>(), 13.2);
  EXPECT_EQ(static_cast<float>(record["cell1_voltage"].get<double>()), 3.15f);
  EXPECT_EQ(record["cell4_raw"], 811);
  EXPECT_EQ(record["temperature"], -5);
  EXPECT_EQ(record["temperature_raw"], 612);
  EXPECT_EQ(record["highest_cell"], 2);
  EXPECT_EQ(record["balancing_duration"], 300);
  EXPECT_EQ(record["state_flags"], 3);
  EXPECT_EQ(record["balancing"], true);
  EXPECT_EQ(record["warning"], true);
  EXPECT_EQ(record["fault"], false);
  EXPECT_EQ(record["state"], "Balancing cells, WARNING");
}

TEST_F(CliTest, StatusCsvHasOneHeaderAndOneLinePerBlock) {
  AddAdapter(controller);
  ASSERT_EQ(Run({"status", "--format", "csv", "--count", "3", "--interval", "0"}), 0) << err.str();
  std::istringstream lines(out.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("time,battery_voltage,cell1_voltage,cell1_raw,", 0), 0u) << rows[0];
  const auto columns = [](const std::string& row) {
    std::size_t n = 1;
    bool quoted = false;
    for (const char c : row) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++n;
    }
    return n;
  };
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(columns(rows[i]), columns(rows[0]));
    EXPECT_EQ(rows[i].rfind("2026-12-16T03:41:08.123Z,13.2,3.15,774,3.5,860,", 0), 0u) << rows[i];
    // The state holds a comma: quoted.
    EXPECT_TRUE(rows[i].ends_with(",3,true,true,false,\"Balancing cells, WARNING\"")) << rows[i];
  }
  // One request ahead of each fetch: four requests, three fetches shown.
  EXPECT_EQ(controller.Count(0xAA), 4u);
}

TEST_F(CliTest, WatchEndsAtCtrlCWithoutWaitingOutTheInterval) {
  AddAdapter(controller);
  const auto fetches = [&] {
    return std::count_if(controller.commands.begin(), controller.commands.end(),
                         [](const auto& c) { return c[0] == 0x03; });
  };
  environment.interrupted = [&] { return fetches() >= 3; };  // Ctrl-C right after the third block
  const auto before = clock.Now();
  ASSERT_EQ(Run({"status", "--watch", "--format", "csv", "--interval", "2"}), 0) << err.str();
  std::istringstream lines(out.str());
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 4u);  // the header and three blocks
  const auto waited = clock.Now() - before;
  EXPECT_GE(waited, std::chrono::seconds(6));
  EXPECT_LT(waited, std::chrono::milliseconds(6500));  // not a fourth whole interval
}

TEST_F(CliTest, ProgressBarOnlyOnATerminalAndNotWhenQuiet) {
  AddAdapter(controller);
  environment.errIsTerminal = true;
  ASSERT_EQ(Run({"settings", "set", "fault_temperature=51"}), 0);
  EXPECT_NE(err.str().find("] 48/48\n"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("] 1/48"), std::string::npos);
  ASSERT_EQ(Run({"--quiet", "settings", "set", "fault_temperature=52"}), 0);
  EXPECT_TRUE(err.str().empty());
  environment.errIsTerminal = false;
  ASSERT_EQ(Run({"settings", "set", "fault_temperature=53"}), 0);
  EXPECT_TRUE(err.str().empty());
}

TEST_F(CliTest, StatusWithoutAWholeBlockIsAFailureNotOldData) {
  AddAdapter(controller);
  controller.statusLength = 20;
  EXPECT_EQ(Run({"status"}), 1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(ErrLine(), "uvra-cli: Status not read: the controller sent 20 of 49 bytes\n");

  // The settings block's length in the status request's turn: a settings
  // block a controller kept queued, never shown as status.
  controller.statusLength = protocol::TSettingsBlock::kSize;
  EXPECT_EQ(Run({"status", "--format", "json"}), 1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(ErrLine(), "uvra-cli: Status not read: the controller sent 47 bytes, a settings block, instead of its "
                       "status\n");
}

// The status request never left, so the fetch after it brings no status
// block (here an empty reply; after a settings read it could be settings).
TEST_F(CliTest, AFetchThatNoStatusRequestWentBeforeIsNotShown) {
  AddAdapter(controller);
  bus.Faults(kAdapter).writeFails = true;
  bus.Faults(kAdapter).until = clock.Now() + std::chrono::milliseconds(1);  // the request's send alone
  EXPECT_EQ(Run({"status"}), 1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(ErrLine(), "uvra-cli: Status not read: no status request reached the controller before this fetch\n");
}

TEST_F(CliTest, SettingsReadTextAndJson) {
  AddAdapter(controller);
  ASSERT_EQ(Run({"settings", "read"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Warning Cell Voltage, V                   3.5000\n"
            "Fault Cell Voltage, V                     3.6000\n"
            "Safe Cell Voltage, V                      3.1000\n"
            "Voltage Difference for cell balancing, V  0.0500\n"
            "Warning Battery Temperature, \u00B0C           40\n"
            "Fault Battery Temperature, \u00B0C             50\n"
            "Minimal Balancing Cycle Duration, sec.    30\n"
            "Maximum Balancing Cycle Duration, sec.    300\n"
            "Fudge Factor For Cell #4                  5.0000\n"
            "Fudge Factor For Cell #3                  4.0000\n"
            "Fudge Factor For Cell #2                  3.0000\n"
            "Fudge Factor For Cell #1                  2.0000\n"
            "Raw bytes                                 55 00 00 00 40 00 00 40 40 00 00 80 40 00 00 A0 40 10 27 64 "
            "00 0A 00 01 02 00 00 60 40 66 66 66 40 66 66 46 40 CD CC 4C 3D 28 32 1E 2C 01 55\n");

  ASSERT_EQ(Run({"settings", "read", "--format", "json"}), 0) << err.str();
  const auto record = nlohmann::json::parse(out.str());
  ASSERT_EQ(record["settings"].size(), 12u);
  EXPECT_EQ(record["settings"][0]["key"], "warning_cell_voltage");
  EXPECT_EQ(record["settings"][0]["label"], "Warning Cell Voltage, V");
  EXPECT_EQ(record["settings"][0]["value"].get<double>(), 3.5);
  EXPECT_EQ(record["settings"][1]["value"].get<double>(), 3.6);  // the Single nearest 3.6, shortest
  EXPECT_TRUE(record["settings"][4]["value"].is_number_unsigned());
  EXPECT_EQ(record["settings"][7]["value"], 300);
  EXPECT_EQ(record["settings"][11]["key"], "fudge_factor_1");
  EXPECT_EQ(record["settings"][11]["value"].get<double>(), 2.0);
  EXPECT_EQ(record["raw"].get<std::string>().size(), 47u * 3 - 1);
}

TEST_F(CliTest, SettingsFileRoundTripChangesOnlyWhatTheFileChanges) {
  AddAdapter(controller);
  const auto file = std::filesystem::temp_directory_path() / ("uvra-cli-test-" + std::to_string(::getpid()) + ".json");
  ASSERT_EQ(Run({"settings", "read", "--format", "json", "-o", file.string()}), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(err.str(), "Settings saved to " + file.string() + ".\n");
  // -q: the file only, the same bytes.
  std::string saved;
  std::getline(std::ifstream(file), saved, '\0');
  ASSERT_EQ(Run({"-q", "settings", "read", "--format", "json", "-o", file.string()}), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_TRUE(err.str().empty()) << err.str();
  std::string quietlySaved;
  std::getline(std::ifstream(file), quietlySaved, '\0');
  EXPECT_EQ(quietlySaved, saved);

  nlohmann::json document;
  std::ifstream(file) >> document;
  document["settings"][0]["value"] = 3.55;       // Warning Cell Voltage
  document["settings"][5]["value"] = 55;        // Fault Battery Temperature
  document["settings"].erase(7);                // Maximum Balancing Cycle Duration: left as it is
  std::ofstream(file) << document.dump(2);

  const TSettingsBlock before = controller.settings;
  ASSERT_EQ(Run({"settings", "write", file.string()}), 0) << err.str();
  std::filesystem::remove(file);
  TSettingsBlock expected = before;
  protocol::WriteSingle(expected.bytes, TSettingsBlock::kWarningCellVoltage, 3.55f);
  expected.bytes[TSettingsBlock::kFaultTemperature] = 55;
  EXPECT_EQ(controller.settings.bytes, expected.bytes);
  EXPECT_EQ(out.str(),
            "Warning Cell Voltage, V: 3.5000 -> 3.5500\n"
            "Fault Battery Temperature, \u00B0C: 50 -> 55\n"
            "Settings written and verified.\n");
  EXPECT_EQ(controller.Count(0x55), TSettingsBlock::kSize + 1);  // 47 byte commands and the end
}

TEST_F(CliTest, SettingsWriteFromStandardInputAndSetByLabelOrFieldName) {
  AddAdapter(controller);
  in.str(R"({"settings": [{"label": "Safe Cell Voltage, V", "value": 3.05}]})");
  ASSERT_EQ(Run({"--quiet", "settings", "write", "-"}), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(controller.settings.bytes[TSettingsBlock::kSafeCellVoltage + 3], 0x40);
  EXPECT_EQ(protocol::ReadSingle(controller.settings.bytes, TSettingsBlock::kSafeCellVoltage), 3.05f);

  ASSERT_EQ(Run({"settings", "set", "MaxBalancingDuration=$1F4", "Fudge Factor For Cell #2=3.0125"}), 0)
      << err.str();
  EXPECT_EQ(protocol::ReadU16(controller.settings.bytes, TSettingsBlock::kMaxBalancingDuration), 500);
  EXPECT_EQ(controller.settings.FudgeFactor2(), 3.0125f);
}

// Every one is refused in one line that names what is wrong, before the adapter is even looked for.
TEST_F(CliTest, BadInputSendsNothing) {
  AddAdapter(controller);
  const auto file = std::filesystem::temp_directory_path() / ("uvra-cli-bad-" + std::to_string(::getpid()) + ".json");
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string named;  // what the message must name
  };
  const std::vector<Case> cases = {
      {{"settings", "set", "warning_cell_voltage=abc"}, "", "Warning Cell Voltage, V (warning_cell_voltage): \"abc\" is not a number"},
      {{"settings", "set", "warning_cell_voltage=3,9"}, "", "\"3,9\" is not a number"},
      {{"settings", "set", "warning_temperature=300"}, "", "\"300\" is outside 0 to 255"},
      {{"settings", "set", "fault_temperature=-1"}, "", "\"-1\" is outside 0 to 255"},
      {{"settings", "set", "max_balancing_duration=70000"}, "", "\"70000\" is outside 0 to 65535"},
      {{"settings", "set", "min_balancing_duration=2.5"}, "", "\"2.5\" is not a whole number"},
      {{"settings", "set", "fudge_factor_1=1e39"}, "", "\"1e39\" is too large"},
      {{"settings", "set", "fudge_factor_9=1"}, "", "unknown setting \"fudge_factor_9\""},
      {{"settings", "set", "warning_cell_voltage"}, "", "is not KEY=VALUE"},
      {{"settings", "set", "warning_cell_voltage=3.9", "WarningCellVoltage=3.8"}, "", "is given twice"},
      {{"settings", "set", "warning_cell_voltage="}, "", "\"\" is not a number"},
      {{"settings", "write", "-"}, "{\"settings\": [", "standard input: not a settings file"},
      {{"settings", "write", "-"}, "[1, 2]", "no \"settings\" list"},
      {{"settings", "write", "-"}, "{\"settings\": []}", "is empty"},
      {{"settings", "write", "-"}, "{\"settings\": [], \"extra\": 1}", "unknown field \"extra\""},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "safe_cell_voltage", "value": "3.1"}]})",
       "Safe Cell Voltage, V (safe_cell_voltage): the value \"3.1\" is a string; a number is expected"},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "safe_cell_voltage", "value": null}]})", "the value null is not a number"},
      {{"settings", "write", "-"}, "{\"settings\": [\n  {\"key\": \"safe_cell_voltage\", \"value\": 3.1x}]}",
       "standard input: not a settings file: line 2, column 44: invalid literal"},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "safe_cell_voltage"}]})", "no \"value\""},
      {{"settings", "write", "-"}, R"({"settings": [{"value": 3}]})", "names no setting"},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "safe_cell_voltage", "label": "Fault Cell Voltage, V", "value": 3}]})", "name different settings"},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "safe_cell_voltage", "value": 3, "unit": "V"}]})", "unknown field \"unit\""},
      {{"settings", "write", "-"}, R"({"settings": [{"key": "warning_temperature", "value": 40.5}]})", "\"40.5\" is not a whole number"},
      {{"settings", "write", file.string()}, "", "cannot read " + file.string() + ": No such file or directory"},
      {{"calibrate", "--measured", "3.3,6.6,9.9"}, "", "--measured takes four voltages"},
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2,1"}, "", "--measured takes four voltages"},
      {{"calibrate", "--measured", "3.3,6.6,x,13.2"}, "", "\"x\" is not a voltage"},
      {{"calibrate", "--measured", "0,6.6,9.9,13.2"}, "", "\"0\" is not a voltage"},
      {{"status", "--interval", "-1"}, "", "--interval"},
      {{"status", "--count", "0"}, "", "--count"},
      {{"settings", "read", "--format", "csv"}, "", "--format csv is for status, records and log show only"},
      {{"--format", "xml", "status"}, "", "--format"},
      {{"frobnicate"}, "", "frobnicate"},
      {{}, "", "subcommand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    in.clear();
    in.str(c.stdinText);
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty()) << out.str();
  }
  ExpectUntouched();
  EXPECT_EQ(controller.settings.bytes, ExampleSettings().bytes);
}

// Lines of `text` that start with `lead`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& lead) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.rfind(lead, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The settings rules, as the window asks about them: refused by name with
// nothing written, then written with --force, which names what it overrides.
TEST_F(CliTest, SettingsThatCanNeverBeRightAreRefusedByRuleUnlessForced) {
  AddAdapter(controller);
  for (const testsupport::SettingsRuleCase& c : testsupport::kSettingsRuleCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"settings", "set"};
    TSettingsBlock expected = ExampleSettings();
    for (const auto& [row, text] : c.rows) {
      const auto index = static_cast<std::size_t>(row);
      args.push_back(std::string(cli::kSettingsKeys[index]) + "=" + text);
      const cli::ParsedSetting parsed = cli::ParseSetting(index, text);
      ASSERT_TRUE(parsed.value) << parsed.error;
      cli::StoreSetting(expected, index, *parsed.value);
    }
    controller.settings = ExampleSettings();
    controller.commands.clear();

    if (c.broken.empty()) {
      EXPECT_EQ(Run(args), 0) << err.str();
      EXPECT_TRUE(err.str().empty()) << err.str();
      EXPECT_NE(out.str().find("Settings written and verified."), std::string::npos) << out.str();
      EXPECT_EQ(controller.settings.bytes, expected.bytes);
      continue;
    }

    EXPECT_EQ(Run(args), 2);
    EXPECT_TRUE(out.str().empty()) << out.str();
    const auto refusals = LinesStartingWith(err.str(), "uvra-cli: the settings would break the rule ");
    ASSERT_EQ(refusals.size(), c.broken.size()) << err.str();
    for (std::size_t i = 0; i < c.broken.size(); ++i) {
      EXPECT_NE(refusals[i].find("rule " + std::string(c.broken[i]) + ": "), std::string::npos) << refusals[i];
    }
    for (const std::string& said : c.said) EXPECT_NE(err.str().find(said), std::string::npos) << err.str();
    EXPECT_EQ(LinesStartingWith(err.str(), "uvra-cli: ").size(), c.broken.size() + 1) << err.str();
    EXPECT_NE(err.str().find("nothing was written; --force writes settings that break a rule"), std::string::npos);
    EXPECT_EQ(controller.Count(0x55), 0u) << "a byte of the block was sent";
    EXPECT_EQ(controller.settings.bytes, ExampleSettings().bytes);

    args.push_back("--force");
    EXPECT_EQ(Run(args), 0) << err.str();
    const auto overridden = LinesStartingWith(err.str(), "uvra-cli: --force: writing settings that break the rule ");
    ASSERT_EQ(overridden.size(), c.broken.size()) << err.str();
    for (std::size_t i = 0; i < c.broken.size(); ++i) {
      EXPECT_NE(overridden[i].find("rule " + std::string(c.broken[i]) + ": "), std::string::npos) << overridden[i];
    }
    EXPECT_NE(out.str().find("Settings written and verified."), std::string::npos) << out.str();
    EXPECT_EQ(controller.settings.bytes, expected.bytes);
  }
}

// settings write takes the same rules, from a file and from the bench log;
// a value the controller holds already counts as much as one being written.
TEST_F(CliTest, SettingsWriteFromAFileOrTheLogKeepsTheRules) {
  AddAdapter(controller);
  in.str(R"({"settings": [{"key": "fudge_factor_1", "value": 0}]})");
  EXPECT_EQ(Run({"settings", "write", "-"}), 2);
  EXPECT_NE(err.str().find("rule factor_above_zero: Fudge Factor For Cell #1 is 0.0000"), std::string::npos)
      << err.str();
  EXPECT_EQ(controller.Count(0x55), 0u);

  // A controller that already holds settings out of order: a write of
  // anything else is refused until they are put right, or forced.
  protocol::WriteSingle(controller.settings.bytes, TSettingsBlock::kSafeCellVoltage, 4.0f);
  const TSettingsBlock held = controller.settings;
  in.clear();
  in.str(R"({"settings": [{"key": "fault_temperature", "value": 55}]})");
  EXPECT_EQ(Run({"settings", "write", "-"}), 2);
  EXPECT_NE(err.str().find("rule cell_voltage_order"), std::string::npos) << err.str();
  EXPECT_EQ(controller.settings.bytes, held.bytes);
  EXPECT_EQ(Run({"settings", "set", "safe_cell_voltage=3.0", "fault_temperature=55"}), 0) << err.str();
  EXPECT_TRUE(err.str().empty()) << err.str();
}

// The parser's own complaints read as the program's: the option or
// subcommand, what it takes, the value given, and the help to read.
TEST_F(CliTest, ParserComplaintsNameTheOptionAndWhatItTakes) {
  AddAdapter(controller);
  // publish is among the subcommands only where this build has it (not where libmosquitto is missing).
  const bool canPublish = Run({"publish", "--help"}) == 0 && out.str().find("--broker") != std::string::npos;
  const std::string subcommands = canPublish ? "list, status, settings, calibrate, records, log or publish"
                                             : "list, status, settings, calibrate, records or log";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"status", "--interval", "abc"}, "--interval takes seconds, not \"abc\" (uvra-cli status --help for the usage)"},
      {{"status", "--interval"}, "--interval needs seconds after it (uvra-cli status --help for the usage)"},
      {{"status", "--count", "0"},
       "--count takes a whole number from 1 to 1000000000, not \"0\" (uvra-cli status --help for the usage)"},
      {{"status", "-n", "1.5"},
       "--count takes a whole number from 1 to 1000000000, not \"1.5\" (uvra-cli status --help for the usage)"},
      {{"status", "-n", "3", "-n", "4"}, "--count is given more than once (uvra-cli status --help for the usage)"},
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--tolerance", "0"},
       "--tolerance takes a number from 0.001 to 1000, not \"0\" (uvra-cli calibrate --help for the usage)"},
      {{"calibrate"}, "calibrate needs --measured V1,V2,V3,V4 (uvra-cli calibrate --help for the usage)"},
      {{"calibrate", "--measured"}, "--measured needs V1,V2,V3,V4 after it (uvra-cli calibrate --help for the usage)"},
      {{"log", "show", "--session", "x"},
       "--session takes an ID (a whole number), not \"x\" (uvra-cli log show --help for the usage)"},
      {{"log", "settings", "x"},
       "log settings ID takes an ID (a whole number), not \"x\" (uvra-cli log settings --help for the usage)"},
      {{"log", "prune", "--keep-samples", "0"},
       "--keep-samples takes whole days from 1 to 36500, not \"0\" (uvra-cli log prune --help for the usage)"},
      {{"log", "backup"}, "log backup needs FILE (uvra-cli log backup --help for the usage)"},
      {{"settings", "set"}, "settings set needs KEY=VALUE (uvra-cli settings set --help for the usage)"},
      {{"settings", "write", "board.json", "--from-log", "3"},
       "FILE and --from-log exclude each other (uvra-cli settings write --help for the usage)"},
      {{"--format", "xml", "status"},
       "--format takes text, json, csv, influx or prometheus, not \"xml\" (uvra-cli status --help for the usage)"},
      {{"--device"}, "--device needs PATH after it (uvra-cli --help for the usage)"},
      {{}, "a subcommand is needed: " + subcommands + " (uvra-cli --help for the usage)"},
      {{"settings"}, "settings needs a subcommand: read, write or set (uvra-cli settings --help for the usage)"},
      {{"status", "--bogus"}, "unknown subcommand or argument \"--bogus\" (uvra-cli status --help for the usage)"},
      {{"status", "mqtt://u:secret@host"},
       "unknown subcommand or argument \"mqtt://u:***@host\" (uvra-cli status --help for the usage)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_EQ(ErrLine().rfind("uvra-cli: " + c.line, 0), 0u) << err.str();
    EXPECT_TRUE(out.str().empty()) << out.str();
  }
  ExpectUntouched();
}

TEST_F(CliTest, WriteThatTheControllerDidNotStoreNamesTheRow) {
  AddAdapter(controller);
  // The controller keeps the old third byte of Warning Cell Voltage.
  controller.storesWrongly = {TSettingsBlock::kWarningCellVoltage + 2, 0x60};
  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.9", "fault_cell_voltage=4.5"}), 1);
  const std::string message = ErrLine();
  EXPECT_NE(message.find("Warning Cell Voltage, V: sent 3.9000, controller holds 3.5094"), std::string::npos)
      << message;
  EXPECT_EQ(message.find("Fault Cell Voltage"), std::string::npos) << message;
  EXPECT_EQ(out.str().find("verified"), std::string::npos);
}

bool IsByteCommand(const std::array<std::uint8_t, 6>& c, std::size_t offset) {
  return c[0] == 0x01 && c[2] == 0x55 && c[5] == 0x55 && c[3] == offset;
}

// The adapter lost for two seconds from one byte command on: the write stops
// there, sends no end command, and says so; the controller keeps its block.
TEST_F(CliTest, AWriteThatLosesTheAdapterCommitsNothingAndNamesTheByte) {
  AddAdapter(controller);
  struct Case {
    const char* name;
    std::function<void(sim::SimulatedBus&, platform::TimePoint until)> fault;
    std::string linkMessage;
  };
  const std::vector<Case> cases = {
      {"Unplugged", [](sim::SimulatedBus& b, platform::TimePoint until) { b.Unplug(kAdapter, until); },
       "No connection to N-ORBE QL5 USB Adapter to close"},
      {"ControllerSilent",
       [](sim::SimulatedBus& b, platform::TimePoint until) {
         b.Faults(kAdapter).noReply = true;
         b.Faults(kAdapter).until = until;
       },
       "No reply from N-ORBE QL5 USB Adapter within 250 ms"},
  };
  for (const Case& c : cases) {
    for (const std::size_t byte : {std::size_t{1}, std::size_t{24}, std::size_t{47}}) {
      SCOPED_TRACE(std::string(c.name) + " at byte " + std::to_string(byte));
      controller.heard = [&](const std::array<std::uint8_t, 6>& head) {
        if (IsByteCommand(head, byte - 1)) c.fault(bus, clock.Now() + std::chrono::seconds(2));
      };
      controller.commands.clear();
      EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 1);
      controller.heard = [](const std::array<std::uint8_t, 6>&) {};
      EXPECT_EQ(ErrLine(), "uvra-cli: Settings not written: the adapter was lost at byte " + std::to_string(byte) +
                               " of 47 (" + c.linkMessage + "). The controller keeps its previous settings.\n");
      EXPECT_EQ(controller.settings.bytes, ExampleSettings().bytes);
      EXPECT_EQ(controller.EndCommands(), 0u);
      EXPECT_EQ(out.str().find("verified"), std::string::npos);
      clock.Advance(std::chrono::seconds(2));
    }
  }
  // A later write sends the whole block and commits it.
  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 0) << err.str();
  EXPECT_NE(controller.settings.bytes, ExampleSettings().bytes);
}

// A second Ctrl-C during a write stops it before its end command; a Ctrl-C
// before it began keeps it from beginning.
TEST_F(CliTest, AWriteStoppedByTheUserCommitsNothing) {
  AddAdapter(controller);
  environment.errIsTerminal = true;
  environment.writeStopped = [&] { return controller.Count(0x55) >= 10; };
  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 130);
  const std::string text = err.str();
  EXPECT_NE(text.find("] 10/48\nuvra-cli: Settings not written: stopped with 10 of 47 bytes sent. The controller keeps "
                      "its previous settings.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(controller.settings.bytes, ExampleSettings().bytes);
  EXPECT_EQ(controller.EndCommands(), 0u);

  // A Ctrl-C while the controller's block was read: no byte goes out.
  controller.commands.clear();
  environment.errIsTerminal = false;
  environment.writeStopped = [] { return false; };
  environment.interrupted = [] { return true; };
  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 130);
  EXPECT_EQ(ErrLine(), "uvra-cli: Settings not written: stopped with 0 of 47 bytes sent. The controller keeps its previous "
                       "settings.\n");
  EXPECT_EQ(controller.Count(0x55), 0u);
}

TEST_F(CliTest, DeviceChoosesTheSecondOfTwoAdapters) {
  FakeController first;
  first.status = ExampleStatus();
  AddAdapter(first, "sim:first");
  protocol::WriteSingle(controller.status.bytes, TStatusBlock::kBatteryVoltage, 12.5f);
  AddAdapter(controller, "sim:second");

  ASSERT_EQ(Run({"status", "--format", "json", "--device", "sim:second"}), 0) << err.str();
  EXPECT_EQ(nlohmann::json::parse(out.str())["battery_voltage"].get<double>(), 12.5);
  EXPECT_TRUE(first.commands.empty());
  EXPECT_EQ(bus.OpenHandles("sim:first"), 0);

  // Without it, the first found, as the window does.
  ASSERT_EQ(Run({"--format", "json", "status"}), 0) << err.str();
  EXPECT_EQ(nlohmann::json::parse(out.str())["battery_voltage"].get<double>(), 13.2);

  EXPECT_EQ(Run({"status", "--device", "sim:third"}), 3);
  EXPECT_EQ(ErrLine(), "uvra-cli: N-ORBE QL5 USB Adapter not found at sim:third\n");
}

TEST_F(CliTest, AdapterHeldByAnotherProgramIsRefusedWithoutSendingAnything) {
  AddAdapter(controller);
  USB window{bus};  // the other program, with the adapter open
  ASSERT_FALSE(window.Transact());
  ASSERT_TRUE(window.AdapterConnected());

  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=3.55"}), 1);
  EXPECT_EQ(ErrLine(), "uvra-cli: N-ORBE QL5 USB Adapter in use by another program\n");
  EXPECT_TRUE(controller.commands.empty());
  EXPECT_EQ(bus.OpenHandles(kAdapter), 1);
}

TEST_F(CliTest, NoAdapterIsExitStatusThree) {
  EXPECT_EQ(Run({"status"}), 3);
  EXPECT_EQ(ErrLine(), "uvra-cli: N-ORBE QL5 USB Adapter not found\n");
  EXPECT_EQ(Run({"list"}), 3);
}

TEST_F(CliTest, ListShowsEveryAdapterOneALine) {
  AddAdapter(controller, "sim:one");
  bus.AddDevice({"sim:keyboard", {0x046D, 0xC31C}, "Logitech", "Keyboard", {}});
  AddAdapter(controller, "sim:two");
  ASSERT_EQ(Run({"list"}), 0);
  EXPECT_EQ(out.str(),
            "sim:one\t04d8:ea8e\tN-ORBE\tQL5 USB Adapter\n"
            "sim:two\t04d8:ea8e\tN-ORBE\tQL5 USB Adapter\n");
  EXPECT_TRUE(controller.commands.empty());
}

TEST_F(CliTest, CalibrateUsesTheHeldFactorsAndWritesThemVerified) {
  AddAdapter(controller);
  // A controller calibrated before: its factors are not the start values.
  controller.settings.SetFudgeFactor1(2.1f);
  controller.settings.SetFudgeFactor2(3.05f);
  controller.settings.SetFudgeFactor3(3.9f);
  controller.settings.SetFudgeFactor4(5.2f);
  const TSettingsBlock before = controller.settings;
  const std::vector<std::string> measured{"3.2", "6.7", "9.85", "13.1"};

  ASSERT_EQ(Run({"calibrate", "--measured", "3.2,6.7,9.85,13.1", "--format", "json"}), 0) << err.str();
  const auto record = nlohmann::json::parse(out.str());
  const model::FudgeFactors expected = model::CalculateFudgeFactors(ExampleStatus(), {"13.1", "9.85", "6.7", "3.2"}, '.',
                                                      model::FudgeFactorsOf(before));
  ASSERT_FALSE(expected.error);
  EXPECT_EQ(record["written"], false);
  EXPECT_EQ(static_cast<float>(record["cells"][0]["old_factor"].get<double>()), 2.1f);
  EXPECT_EQ(static_cast<float>(record["cells"][0]["new_factor"].get<double>()), expected.factor1);
  EXPECT_EQ(static_cast<float>(record["cells"][3]["new_factor"].get<double>()), expected.factor4);
  EXPECT_EQ(controller.settings.bytes, before.bytes);  // without --write nothing is written

  // The fixed readings of this controller do not follow its factors: no check.
  ASSERT_EQ(Run({"calibrate", "--measured", "3.2,6.7,9.85,13.1", "--write", "--no-check"}), 0) << err.str();
  EXPECT_EQ(controller.settings.FudgeFactor1(), expected.factor1);
  EXPECT_EQ(controller.settings.FudgeFactor2(), expected.factor2);
  EXPECT_EQ(controller.settings.FudgeFactor3(), expected.factor3);
  EXPECT_EQ(controller.settings.FudgeFactor4(), expected.factor4);
  EXPECT_NE(out.str().find("Settings written and verified."), std::string::npos);
  // Everything but the factors stays as the controller held it.
  for (std::size_t i = TSettingsBlock::kPassThroughBytes; i < TSettingsBlock::kSize; ++i)
    EXPECT_EQ(controller.settings.bytes[i], before.bytes[i]) << i;
}

// Each row is the stack of cells the meter read, as the check names it
// after a write, beside the factor of the cell that the row gives.
TEST_F(CliTest, CalibrateNamesEachRowByWhatTheMeterRead) {
  AddAdapter(controller);
  ASSERT_EQ(Run({"calibrate", "--measured", "3.2,6.7,9.85,13.1"}), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream stream(out.str());
  for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(0, 54));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Quantity   Measured, V  Reading, V  Factor of  Old fac",
                       "cell 1          3.2000      3.1500  cell 1         2.0",
                       "cells 1-2       6.7000      6.6500  cell 2         3.0",
                       "cells 1-3       9.8500      9.9000  cell 3         4.0",
                       "battery        13.1000     13.2000  cell 4         5.0",
                   }));

  ASSERT_EQ(Run({"calibrate", "--measured", "3.2,6.7,9.85,13.1", "--format", "json"}), 0) << err.str();
  const auto record = nlohmann::json::parse(out.str());
  EXPECT_EQ(record["cells"][1]["cell"], 2);
  EXPECT_EQ(record["cells"][1]["quantity"], "cells 1-2");
  EXPECT_EQ(record["cells"][3]["quantity"], "battery");
}

TEST_F(CliTest, CalibrateWithNoReadingsSaysWhy) {
  AddAdapter(controller);
  controller.status = TStatusBlock{};
  EXPECT_EQ(Run({"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--write"}), 1);
  EXPECT_EQ(ErrLine(), "uvra-cli: Calibration not possible: Floating point division by zero\n");
  EXPECT_EQ(controller.Count(0x55), 0u);  // nothing written
}

// The simulated controller's readings come out right after a calibration from what a meter reads.
TEST_F(CliTest, CalibratingTheSimulatedControllerMakesItsReadingsTrue) {
  sim::ControllerModel model;
  bus.AddDevice({kAdapter, kAdapterIds, "N-ORBE", "QL5 USB Adapter", sim::MakeResponder(model)});
  const auto& cells = model.TrueCellVoltages();
  const double s1 = cells[0], s2 = s1 + cells[1], s3 = s2 + cells[2], s4 = s3 + cells[3];
  const std::string measured =
      std::to_string(s1) + "," + std::to_string(s2) + "," + std::to_string(s3) + "," + std::to_string(s4);
  // The battery drifts while the check would run: its result is the subject of tests of its own.
  ASSERT_EQ(Run({"calibrate", "--measured", measured, "--write", "--no-check"}), 0) << err.str();

  ASSERT_EQ(Run({"status", "--format", "json"}), 0) << err.str();
  const auto record = nlohmann::json::parse(out.str());
  EXPECT_NEAR(record["cell1_voltage"].get<double>(), cells[0], 0.002);
  EXPECT_NEAR(record["battery_voltage"].get<double>(), s4, 0.005);
}

// Meter readings against the simulated controller's own: a slip is refused
// before anything is computed or written, naming the value and its likely cause.
TEST_F(CliTest, CalibrateRefusesReadingsFarFromTheControllersOwn) {
  sim::ControllerModel model;
  const sim::Responder responder = sim::MakeResponder(model);
  std::size_t writeCommands = 0;
  bus.AddDevice({kAdapter, kAdapterIds, "N-ORBE", "QL5 USB Adapter",
                 [&](std::span<const std::uint8_t, 64> command) {
                   if (command[0] == 0x01 && command[2] == 0x55) ++writeCommands;
                   return responder(command);
                 }});
  const auto& cells = model.TrueCellVoltages();
  const std::array<double, 4> stacks{cells[0], cells[0] + cells[1], cells[0] + cells[1] + cells[2],
                                     cells[0] + cells[1] + cells[2] + cells[3]};
  const auto list = [](std::array<double, 4> v) {
    std::string text;
    for (const double x : v) text += (text.empty() ? "" : ",") + std::to_string(x);
    return text;
  };
  const auto scaled = [&](double by) {
    auto v = stacks;
    for (double& x : v) x *= by;
    return list(v);
  };
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string measured;
    int exitStatus;
    std::string named;  // what the one line names
  };
  const std::vector<Case> cases = {
      // Refused while the controller still reads true; each accepted case
      // writes factors, so they come last.
      {"reversed", {}, list({stacks[3], stacks[2], stacks[1], stacks[0]}), 2, "in the wrong order?"},
      {"in millivolts", {}, scaled(1000), 2, "in millivolts? Volts are expected"},
      {"zero", {}, "0,6.6,9.9,13.2", 2, "\"0\" is not a voltage"},
      {"1e39", {}, "1e39,6.6,9.9,13.2", 2, "\"1e39\" is too large for a voltage"},
      {"20 % off", {}, scaled(1.2), 2, "a typo?"},
      {"limit not a percentage", {"--max-deviation", "0"}, list(stacks), 2, "--max-deviation"},
      {"exact", {}, list(stacks), 0, ""},
      {"3 % off", {}, scaled(1.03), 0, ""},
      {"20 % off, limit widened", {"--max-deviation", "25"}, scaled(1.2), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const protocol::TSettingsBlock before = model.Settings();
    writeCommands = 0;
    // The check after the write has tests of its own; this drifting battery would fail it.
    std::vector<std::string> args{"calibrate", "--measured", c.measured, "--write", "--no-check"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Run(args), c.exitStatus) << err.str();
    if (c.exitStatus == 0) {
      EXPECT_EQ(writeCommands, TSettingsBlock::kSize + 1);
      continue;
    }
    EXPECT_NE(ErrLine().find(c.named), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty()) << out.str();
    EXPECT_EQ(writeCommands, 0u);
    EXPECT_EQ(model.Settings().bytes, before.bytes);
  }
}

TEST_F(CliTest, RefusedCalibrationNamesValueReadingCauseAndLimit) {
  AddAdapter(controller);  // reads cell 1 3.15 V, cells 1 to 2 6.65 V, cells 1 to 3 9.9 V, battery 13.2 V
  EXPECT_EQ(Run({"calibrate", "--measured", "13.2,9.9,6.65,3.15"}), 2);
  EXPECT_EQ(ErrLine(),
            "uvra-cli: --measured: V1 13.2 V is 319 % off the controller's reading of cell 1, 3.15 V: "
            "in the wrong order? It is near the reading of the battery, 13.2 V (more than 10 % is refused; "
            "--max-deviation PERCENT changes it); also off: V2, V3, V4; nothing was written\n");
  EXPECT_EQ(controller.Count(0x55), 0u);
}

// Every file the user names that cannot be read or written: one line naming
// the file as given and the system's reason, exit status 2, nothing sent.
TEST_F(CliTest, FileErrorsAreOneLineNamingTheFileAndTheReason) {
  AddAdapter(controller);
  const auto folder = std::filesystem::temp_directory_path() / ("uvra-cli-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string line;
  };
#ifdef _WIN32
  const std::string folderToRead = "Permission denied";  // Windows opens no folder as a file
#else
  const std::string folderToRead = "Is a directory";
#endif
  std::vector<Case> cases = {
      {"a folder to read", {"settings", "write", dir}, "cannot read " + dir + ": " + folderToRead},
      {"missing", {"settings", "write", dir + "/none.json"}, "cannot read " + dir + "/none.json: No such file or directory"},
      {"no such folder", {"settings", "read", "-o", dir + "/no-such-folder/x.json"},
       "cannot write " + dir + "/no-such-folder/x.json: No such file or directory"},
      {"a folder to write", {"settings", "read", "-o", dir}, "cannot write " + dir + ": Is a directory"},
      {"status to no such folder", {"status", "--format", "prometheus", "-o", dir + "/no-such-folder/x.prom"},
       "cannot write " + dir + "/no-such-folder/x.prom: No such file or directory"},
      {"a watch's log to a folder", {"status", "--watch", "--format", "csv", "-o", dir},
       "cannot write " + dir + ": Is a directory"},
      {"a watch's log to no such folder", {"status", "--count", "2", "--format", "json", "-o", dir + "/no-such-folder/x"},
       "cannot write " + dir + "/no-such-folder/x: No such file or directory"},
      {"a settings file too large", {"settings", "write", dir + "/huge.json"},
       dir + "/huge.json is larger than 1 MiB, not read"},
      {"a record file too large", {"records", dir + "/huge.jsonl"}, dir + "/huge.jsonl is larger than 64 MiB, not read"},
  };
  // Sparse: as large as they say without taking the disk.
  std::filesystem::resize_file((std::ofstream(folder / "huge.json"), folder / "huge.json"), (1u << 20) + 1);
  std::filesystem::resize_file((std::ofstream(folder / "huge.jsonl"), folder / "huge.jsonl"), (64u << 20) + 1);
#ifndef _WIN32
  cases.push_back({"a read error", {"settings", "write", "/proc/self/mem"}, "cannot read /proc/self/mem: Input/output error"});
  if (::geteuid() != 0) {  // the superuser reads and writes whatever the modes say
    const auto locked = folder / "locked.json";
    std::ofstream(locked) << "{}";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_directories(folder / "readonly");
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    cases.push_back({"unreadable", {"settings", "write", locked.string()}, "cannot read " + locked.string() + ": Permission denied"});
    cases.push_back({"unwritable", {"settings", "read", "-o", dir + "/readonly/x.json"},
                     "cannot write " + dir + "/readonly/x.json: Permission denied"});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_EQ(ErrLine(), "uvra-cli: " + c.line + "\n");
    EXPECT_TRUE(out.str().empty());
  }
  EXPECT_TRUE(controller.commands.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "no-such-folder"));
  EXPECT_FALSE(std::filesystem::exists(dir + ".part"));
  std::error_code ignored;
  std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ignored);
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(CliTest, StatusJsonIsOneObjectALineForAnyCount) {
  AddAdapter(controller);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"status", "--format", "json"}, {"status", "--format", "json", "--count", "1"},
        {"status", "--format", "json", "--count", "3", "--interval", "0"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ASSERT_EQ(Run(args), 0) << err.str();
    std::istringstream lines(out.str());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_EQ(nlohmann::json::parse(line)["battery_voltage"].get<double>(), 13.2);
    }
    EXPECT_EQ(count, args.size() == 7 ? 3u : 1u);
  }
}

TEST_F(CliTest, EachSubcommandsHelpHasItsOwnOptionsAndNotes) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shows;
  };
  const std::vector<Case> cases = {
      {{"status", "--help"}, {"--watch", "--count", "--interval", "JSON Lines"}},
      {{"settings", "read", "--help"}, {"--output", "\"row\" counts the settings from 0 to 11"}},
      {{"settings", "write", "--help"}, {"FILE", "warning_cell_voltage"}},
      {{"calibrate", "--help"}, {"--measured", "--write", "--max-deviation", "V1 is cell 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 0);
    for (const std::string& text : c.shows) EXPECT_NE(out.str().find(text), std::string::npos) << text;
    EXPECT_EQ(out.str().find("Exit status:"), std::string::npos) << "the program's footer";
  }
  ExpectUntouched();
}

TEST_F(CliTest, HelpAndVersion) {
  // The list of subcommands names publish exactly where this build has it.
  // Without it, "publish --help" is taken as the program's own --help.
  const bool canPublish = Run({"publish", "--help"}) == 0 && out.str().find("--broker") != std::string::npos;
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("Exit status:"), std::string::npos);
  EXPECT_NE(out.str().find("3  no adapter found"), std::string::npos);
  for (const char* line : {"  uvra-cli list", "  uvra-cli status ", "  uvra-cli settings read", "  uvra-cli settings write",
                           "  uvra-cli settings set", "  uvra-cli calibrate ", "  uvra-cli records "}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line;
  }
  EXPECT_EQ(canPublish, out.str().find("  uvra-cli publish ") != std::string::npos);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("uvra-cli ", 0), 0u);
  ExpectUntouched();
}

TEST_F(CliTest, DemoUsesTheSimulatedBus) {
  sim::ControllerModel model;
  demoBus.AddDevice({kAdapter, kAdapterIds, "N-ORBE", "QL5 USB Adapter", sim::MakeResponder(model)});
  EXPECT_EQ(Run({"--demo", "status"}), 0) << err.str();
  EXPECT_EQ(Run({"status"}), 3);
}

// The controller behind --demo as uvra-cli's main sets it up: still at first,
// its settings kept between runs. A new one stands for the next run's process.
class DemoTest : public CliTest {
 protected:
  sim::ControllerModel& NextRun() {
    if (!model) {
      demoBus.AddDevice({sim::kAdapterPath, kAdapterIds, sim::kAdapterManufacturer, sim::kAdapterProduct,
                         [this](std::span<const std::uint8_t, 64> c) { return model->HandleCommand(c); }});
    }
    model.emplace();
    model->StartDemo(1);
    environment.demoSettings = {.read = [this] { return model->Settings(); },
                                .restore = [this](const TSettingsBlock& block) { model->RestoreSettings(block); }};
    return *model;
  }
  std::filesystem::path Kept() const { return state.Path() / "uvra" / "demo-controller.json"; }

  std::optional<sim::ControllerModel> model;
};

// The README's first calibration: the demo's guesses of 3.3 V a cell, written
// and checked against the still pack.
TEST_F(DemoTest, CalibrateWritePassesItsCheck) {
  NextRun();
  ASSERT_EQ(Run({"--demo", "--format", "json", "calibrate", "--measured", "3.3,6.6,9.9,13.2", "--write"}), 0)
      << err.str() << out.str();
  const auto result = nlohmann::json::parse(out.str());
  EXPECT_EQ(result["written"], true);
  EXPECT_EQ(result["check"]["passed"], true) << result.dump();
}

TEST_F(DemoTest, SettingsSetShowsInTheNextRunsRead) {
  NextRun();
  ASSERT_EQ(Run({"--demo", "--quiet", "settings", "set", "warning_cell_voltage=3.45"}), 0) << err.str();
  EXPECT_TRUE(std::filesystem::is_regular_file(Kept()));
  EXPECT_TRUE(err.str().empty()) << err.str();

  NextRun();  // a new process: its controller starts from its own settings
  ASSERT_EQ(Run({"--demo", "settings", "read", "--format", "json"}), 0) << err.str();
  const auto read = nlohmann::json::parse(out.str());
  EXPECT_NE(read.dump().find("3.45"), std::string::npos) << out.str();
  EXPECT_EQ(protocol::ReadSingle(model->Settings().bytes, TSettingsBlock::kWarningCellVoltage), 3.45f);

  // Without --demo nothing of it is read or kept.
  const auto keptBefore = std::filesystem::last_write_time(Kept());
  AddAdapter(controller);
  ASSERT_EQ(Run({"--quiet", "settings", "set", "warning_cell_voltage=3.55"}), 0) << err.str();
  EXPECT_EQ(std::filesystem::last_write_time(Kept()), keptBefore);
}

// A kept file that is not one is said once, and the run goes on from the
// controller's own settings; a read changes nothing and rewrites nothing.
TEST_F(DemoTest, AnUnreadableKeptFileIsSaidAndLeftAlone) {
  std::filesystem::create_directories(Kept().parent_path());
  std::string outOfRange = "{\"settings_block\": [300";
  for (int i = 1; i < 47; ++i) outOfRange += ", 0";
  outOfRange += "]}";
  for (const std::string& text : {std::string("{\"settings_block\": [1, 2]}"), std::string("not json"), outOfRange}) {
    std::ofstream(Kept()) << text;
    NextRun();
    ASSERT_EQ(Run({"--demo", "--quiet", "settings", "read"}), 0) << err.str();
    EXPECT_EQ(ErrLine().rfind("uvra-cli: the demo controller's settings kept in " + Kept().string() + " are not used (", 0),
              0u) << err.str();
    EXPECT_EQ(model->Settings().bytes, sim::ControllerModel().Settings().bytes);
    std::ifstream kept(Kept());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), text);
  }
}

TEST_F(DemoTest, HelpSaysWhereTheDemoKeepsItsSettings) {
  ASSERT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("its settings are kept between runs in demo-controller.json in the user's state folder"),
            std::string::npos)
      << out.str();
}

// One line of InfluxDB line protocol split by its rules: blanks, commas and
// equals signs separate only where no backslash escapes them and, in field
// values, outside double quotes.
std::vector<std::string> SplitUnescaped(const std::string& text, char separator, bool quotes) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i++, 2);
      continue;
    }
    if (quotes && c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

std::string Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && std::string(",= \"\\").find(text[i + 1]) != std::string::npos) ++i;
    plain += text[i];
  }
  return plain;
}

struct InfluxLine {
  std::string measurement;
  std::map<std::string, std::string> tags;
  std::map<std::string, std::string> fields;  // values as written: 811i, 13.2, true, "text"
  std::string time;
};

InfluxLine ParseInfluxLine(const std::string& line) {
  InfluxLine parsed;
  const auto sections = SplitUnescaped(line, ' ', true);
  EXPECT_EQ(sections.size(), 3u) << line;
  if (sections.size() != 3) return parsed;
  const auto head = SplitUnescaped(sections[0], ',', false);
  parsed.measurement = Unescape(head[0]);
  for (std::size_t i = 1; i < head.size(); ++i) {
    const auto tag = SplitUnescaped(head[i], '=', false);
    EXPECT_EQ(tag.size(), 2u) << head[i];
    if (tag.size() == 2) parsed.tags[Unescape(tag[0])] = Unescape(tag[1]);
  }
  for (const std::string& field : SplitUnescaped(sections[1], ',', true)) {
    const auto pair = SplitUnescaped(field, '=', true);
    EXPECT_EQ(pair.size(), 2u) << field;
    if (pair.size() == 2) parsed.fields[Unescape(pair[0])] = pair[1];
  }
  parsed.time = sections[2];
  return parsed;
}

TEST_F(CliTest, InfluxLineEscapesTheDeviceTagAndTypesEveryField) {
  const std::vector<std::string> paths{"/dev/hidraw0", "bench 2", "rack,3", "a=b", "left, right=x \\y"};
  for (const std::string& path : paths) AddAdapter(controller, path);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_EQ(Run({"status", "--device", path, "--format", "influx"}), 0) << err.str();
    const std::string text = out.str();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    InfluxLine line = ParseInfluxLine(text.substr(0, text.size() - 1));
    EXPECT_EQ(line.measurement, "uvra");
    EXPECT_EQ(line.tags, (std::map<std::string, std::string>{{"device", path}}));
    EXPECT_EQ(line.time, "1797392468123000000");
    EXPECT_EQ(line.fields["battery_voltage"], "13.2");
    EXPECT_EQ(line.fields["cell4_raw"], "811i");
    EXPECT_EQ(line.fields["temperature"], "-5i");
    EXPECT_EQ(line.fields["balancing"], "true");
    EXPECT_EQ(line.fields["fault"], "false");
    EXPECT_EQ(line.fields["state"], "\"Balancing cells, WARNING\"");
    EXPECT_FALSE(line.fields.contains("time"));
    EXPECT_EQ(line.fields.size(), 23u);
  }
}

TEST_F(CliTest, PrometheusFileIsReplacedWholeAndSaysWhenNoBlockWasRead) {
  const std::string device = "rack \"b\"\\1";
  AddAdapter(controller, device);
  const std::string file = ::testing::TempDir() + "uvra-status.prom";
  ASSERT_EQ(Run({"status", "--device", device, "--format", "prometheus", "-o", file}), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  const std::string label = "device=\"rack \\\"b\\\"\\\\1\"";
  for (const std::string& expected : std::vector<std::string>{
           "# HELP uvra_up ", "# TYPE uvra_up gauge\n", "uvra_up{" + label + "} 1\n",
        "uvra_status_time_seconds{" + label + "} 1797392468.123\n",
        "# TYPE uvra_battery_voltage_volts gauge\n", "uvra_battery_voltage_volts{" + label + "} 13.2\n",
        "uvra_cell_voltage_volts{" + label + ",cell=\"4\"} 3.3\n", "uvra_cell_raw{" + label + ",cell=\"1\"} 774\n",
        "uvra_temperature_celsius{" + label + "} -5\n", "uvra_warning{" + label + "} 1\n",
        "uvra_fault{" + label + "} 0\n"}) {
    EXPECT_NE(text.str().find(expected), std::string::npos) << expected << "\n" << text.str();
  }

  // No block: the file no longer holds the old values, only that none could be read.
  controller.statusLength = 12;
  EXPECT_EQ(Run({"status", "--device", device, "--format", "prometheus", "-o", file}), 1);
  std::stringstream down;
  down << std::ifstream(file).rdbuf();
  EXPECT_NE(down.str().find("uvra_up{" + label + "} 0\n"), std::string::npos) << down.str();
  EXPECT_EQ(down.str().find("uvra_battery_voltage_volts"), std::string::npos) << down.str();

  // No adapter to read: an earlier run's values are not left standing either.
  controller.statusLength.reset();
  ASSERT_EQ(Run({"status", "--device", device, "--format", "prometheus", "-o", file}), 0) << err.str();
  EXPECT_EQ(Run({"status", "--device", "no such adapter", "--format", "prometheus", "-o", file}), 3);
  std::stringstream none;
  none << std::ifstream(file).rdbuf();
  EXPECT_NE(none.str().find("uvra_up{device=\"no such adapter\"} 0\n"), std::string::npos) << none.str();
  EXPECT_EQ(none.str().find("uvra_battery_voltage_volts"), std::string::npos) << none.str();
  std::filesystem::remove(file);
}

TEST_F(CliTest, MetricFormatsAreForStatusOnly) {
  AddAdapter(controller);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"settings", "read", "--format", "influx"},
        std::vector<std::string>{"list", "--format", "prometheus"}}) {
    EXPECT_EQ(Run(args), 2) << args[0];
    EXPECT_FALSE(ErrLine().empty());
  }
  ExpectUntouched();
}

TEST(PublishOptions, BrokerAddresses) {
  struct Case {
    std::string url;
    std::optional<cli::BrokerAddress> address;
    std::string errorMentions;
  };
  const std::vector<Case> cases{
      {"mqtt://localhost", cli::BrokerAddress{false, "localhost", 1883}, ""},
      {"mqtts://broker.lab:8884", cli::BrokerAddress{true, "broker.lab", 8884}, ""},
      {"mqtts://10.0.0.2/", cli::BrokerAddress{true, "10.0.0.2", 8883}, ""},
      {"mqtt://[::1]:1884", cli::BrokerAddress{false, "::1", 1884}, ""},
      {"tcp://localhost", std::nullopt, "mqtt://HOST"},
      {"mqtt://", std::nullopt, "no host"},
      {"mqtt://host:", std::nullopt, "port"},
      {"mqtt://host:0", std::nullopt, "port"},
      {"mqtt://host:65536", std::nullopt, "port"},
      {"mqtt://host:18a3", std::nullopt, "port"},
      {"mqtt://[::1", std::nullopt, "]"},
      {"mqtt://tech:s3cret@host", std::nullopt, "--password-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string error;
    EXPECT_EQ(cli::ParseBrokerAddress(c.url, error), c.address);
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    EXPECT_EQ(error.empty(), c.address.has_value());
  }
}

TEST(PublishOptions, FaultsAreFoundBeforeAnythingIsOpened) {
  const std::string directory = ::testing::TempDir();
  std::ofstream(directory + "uvra-empty-password").close();
  struct Case {
    std::function<void(cli::PublishOptions&)> given;
    std::string errorMentions;
  };
  const std::vector<Case> cases{
      {[&](cli::PublishOptions& o) { o.passwordFile = directory + "uvra-empty-password"; }, "needs --username"},
      {[&](cli::PublishOptions& o) {
         o.username = "tech";
         o.passwordFile = directory + "uvra-empty-password";
       },
       "holds no password"},
      {[](cli::PublishOptions& o) {
         o.username = "tech";
         o.passwordFile = "/nonexistent/password";
       },
       "cannot read the password file"},
      {[](cli::PublishOptions& o) { o.cafile = "/etc/hostname"; }, "mqtts://"},
      {[](cli::PublishOptions& o) { o.topicPrefix = "uvra/#"; }, "--topic-prefix"},
      {[](cli::PublishOptions& o) { o.name = "bench/1"; }, "--name"},
      {[](cli::PublishOptions& o) { o.discoveryPrefix = "+"; }, "--homeassistant"},
  };
  for (const Case& c : cases) {
    cli::PublishOptions options;
    c.given(options);
    const auto fault = cli::CheckPublishOptions(options);
    ASSERT_TRUE(fault.has_value()) << c.errorMentions;
    EXPECT_NE(fault->find(c.errorMentions), std::string::npos) << *fault;
  }
  std::filesystem::remove(directory + "uvra-empty-password");
}

TEST(PublishOptions, DefaultNameFromHostAndAdapter) {
  EXPECT_EQ(cli::PublishName("bench1", "/dev/hidraw3"), "bench1-hidraw3");
  EXPECT_EQ(cli::PublishName("Lab PC", "sim:adapter"), "lab_pc-adapter");
}

// Standard output that refuses what is written to it after `room` bytes, the
// way a redirection to a full disk (ENOSPC) or a pipe whose reader is gone
// (EPIPE) does.
class RefusingOutput : public std::streambuf {
 public:
  RefusingOutput(int code, std::size_t room) : code_(code), room_(room) {}
  const std::string& Taken() const { return taken_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const auto n = static_cast<std::size_t>(count);
    if (taken_.size() + n > room_) {
      refused_ = true;
      errno = code_;
      return 0;
    }
    taken_.append(text, n);
    return count;
  }
  // As the C library's buffer does, what was refused is tried again with each flush.
  int sync() override {
    if (!refused_) return 0;
    errno = code_;
    return -1;
  }

 private:
  int code_;
  std::size_t room_;
  std::string taken_;
  bool refused_ = false;
};

// Every command's standard output is checked: a full disk is said in one line
// and fails the run; a reader that went away ends it quietly. A watch stops
// at the first refused block rather than polling on for nobody.
TEST_F(CliTest, StandardOutputThatFailsIsSaidOnceAndAClosedPipeEndsQuietly) {
  AddAdapter(controller);
  const std::string recordFile = (state.Path() / "records.jsonl").string();
  ASSERT_EQ(Run({"calibrate", "--measured", "3.15,6.65,9.9,13.2", "--record", recordFile}), 0) << err.str();
  struct Command {
    const char* name;
    std::vector<std::string> args;
    std::size_t room;  // bytes taken before the output refuses
  };
  const std::vector<Command> commands{
      {"status", {"status"}, 0},
      {"status as JSON", {"status", "--format", "json"}, 10},
      {"a watch", {"status", "--watch", "--interval", "0", "--format", "csv"}, 400},
      {"a counted watch", {"status", "--count", "1000", "--interval", "0"}, 0},
      {"prometheus", {"status", "--format", "prometheus"}, 0},
      {"settings read", {"settings", "read"}, 0},
      {"settings read as JSON", {"settings", "read", "--format", "json"}, 100},
      {"calibrate", {"calibrate", "--measured", "3.15,6.65,9.9,13.2"}, 0},
      {"records", {"records", recordFile}, 0},
      {"records as CSV", {"records", recordFile, "--format", "csv"}, 20},
      {"list", {"list"}, 0},
  };
  struct Failure {
    int code;
    int exitStatus;
    std::string line;  // on standard error
  };
  const std::vector<Failure> failures{
      {ENOSPC, 1, "uvra-cli: cannot write standard output: No space left on device\n"},
      {EPIPE, 0, ""},
  };
  for (const Failure& failure : failures) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(command.name) + " with errno " + std::to_string(failure.code));
      RefusingOutput refusing(failure.code, command.room);
      std::ostream refused(&refusing);
      cli::Environment broken{.adapters = bus,
                              .demo = demoBus,
                              .clock = clock,
                              .wallClock = [this] { return now; },
                              .in = in,
                              .out = refused,
                              .err = err,
                              .variables = state.Lookup()};
      err.str({});
      controller.commands.clear();
      EXPECT_EQ(cli::Run(command.args, broken), failure.exitStatus);
      EXPECT_EQ(err.str(), failure.line);
      // A watch ends with the output: a block or two, not a thousand.
      EXPECT_LT(controller.commands.size(), 40u);
    }
  }
}

// status -o FILE in every format: a single block replaces FILE whole; a
// watch in the other formats appends to it as a log, its CSV header only
// once at the start of the file.
TEST_F(CliTest, StatusOutputFileTakesEveryFormat) {
  AddAdapter(controller);
  const auto read = [](const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  };
  const auto json = (state.Path() / "status.json");
  ASSERT_EQ(Run({"status", "--format", "json", "-o", json.string()}), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(nlohmann::json::parse(read(json))["battery_voltage"].get<double>(), 13.2);
  // A block not read leaves the last file as it was.
  const std::string before = read(json);
  controller.statusLength = 12;
  EXPECT_EQ(Run({"status", "--format", "json", "-o", json.string()}), 1);
  EXPECT_EQ(read(json), before);
  controller.statusLength.reset();

  const auto csv = (state.Path() / "log.csv");
  ASSERT_EQ(Run({"status", "--count", "2", "--interval", "0", "--format", "csv", "-o", csv.string()}), 0) << err.str();
  ASSERT_EQ(Run({"status", "--count", "3", "--interval", "0", "--format", "csv", "-o", csv.string()}), 0) << err.str();
  std::istringstream lines(read(csv));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].rfind("time,battery_voltage,", 0), 0u);
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k].rfind("2026-12-16T03:41:08.123Z,13.2,", 0), 0u);

  const auto text = (state.Path() / "status.txt");
  ASSERT_EQ(Run({"status", "-o", text.string()}), 0) << err.str();
  EXPECT_EQ(read(text).rfind("Battery Voltage, V                     13.20\n", 0), 0u);
  // Nothing is left beside the files.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(state.Path())) {
    files += entry.path().extension() == ".part" ? 100 : 0;
  }
  EXPECT_EQ(files, 0u);
}

// A Prometheus watch outlives a file it cannot write for a while: it keeps
// polling, says the failure once and its end once, and on every way out
// leaves the file saying uvra_up 0, never the last values as if current.
// Its temporary file is its own: a link planted at the old fixed name is not
// followed, and nothing is left beside the file.
TEST_F(CliTest, PrometheusWatchRetriesAFailedFileAndLeavesItDownOnTheWayOut) {
  AddAdapter(controller);
  const auto folder = (state.Path() / "textfile");
  std::filesystem::create_directories(folder);
  const auto file = folder / "uvra.prom";
  auto victim = (state.Path() / "victim");
  std::ofstream(victim) << "untouched";
  std::error_code linkRefused;
  std::filesystem::create_symlink(victim, folder / "uvra.prom.part", linkRefused);
#ifdef _WIN32
  // Wine makes no symbolic links (nor does Windows without the right to): a
  // file planted at the old name must be left as it is all the same.
  if (linkRefused) {
    victim = folder / "uvra.prom.part";
    std::ofstream(victim) << "untouched";
  }
#else
  ASSERT_FALSE(linkRefused) << linkRefused.message();
#endif

  struct WayOut {
    const char* name;
    std::vector<std::string> args;
    bool interrupt;  // Ctrl-C after the fifth poll
    int exitStatus;
  };
  const std::vector<WayOut> ways{
      {"the count reached", {"--count", "6"}, false, 2},
      {"Ctrl-C", {"--watch"}, true, 2},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    int polls = 0;
    bool stop = false;
    // Polls 2 and 3 find a folder where the file goes, so the file cannot be replaced.
    environment.wallClock = [&] {
      ++polls;
      if (polls == 2) {
        std::filesystem::remove(file);
        std::filesystem::create_directories(file / "in the way");
      }
      if (polls == 4) std::filesystem::remove_all(file);
      if (polls == 5 && way.interrupt) stop = true;
      return now;
    };
    environment.interrupted = [&] { return stop; };
    // No log, so that the wall clock is read once a poll, by the watch alone.
    std::vector<std::string> args{"--no-log", "status", "--format", "prometheus", "--interval", "0", "-o", file.string()};
    args.insert(args.end(), way.args.begin(), way.args.end());
    EXPECT_EQ(Run(args), way.exitStatus);
    EXPECT_GE(polls, 5);  // polled on through the failures
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("cannot write " + file.string() + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(file.string() + " written again"), std::string::npos) << said;
    std::stringstream left;
    left << std::ifstream(file).rdbuf();
    EXPECT_NE(left.str().find("uvra_up{device=\"sim:adapter\"} 0\n"), std::string::npos) << left.str();
    EXPECT_EQ(left.str().find("uvra_battery_voltage_volts"), std::string::npos) << left.str();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"uvra.prom", "uvra.prom.part"}));
    std::stringstream untouched;
    untouched << std::ifstream(victim).rdbuf();
    EXPECT_EQ(untouched.str(), "untouched");
  }
}

// While the controller is read, nothing lies beside the file settings read
// -o FILE is to replace: a run stopped then (Ctrl-C, a kill) leaves no part
// file behind, and the old FILE stays until the new one is complete.
TEST_F(CliTest, NothingLiesBesideAnOutputFileWhileTheControllerIsRead) {
  AddAdapter(controller);
  const auto folder = state.Path() / "out";
  std::filesystem::create_directories(folder);
  const auto file = folder / "board.json";
  std::ofstream(file) << "old";
  std::size_t commandsHeard = 0;
  std::vector<std::string> seen;
  controller.heard = [&](const std::array<std::uint8_t, 6>&) {
    ++commandsHeard;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path() != file) seen.push_back(entry.path().filename().string());
    }
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    if (text.str() != "old") seen.push_back("board.json changed");
  };
  ASSERT_EQ(Run({"settings", "read", "--format", "json", "-o", file.string()}), 0) << err.str();
  EXPECT_GT(commandsHeard, 0u);
  EXPECT_EQ(seen, std::vector<std::string>{});
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_TRUE(nlohmann::json::parse(text.str()).contains("settings"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// Values quoted from a file are cut short, however long the file's value.
TEST_F(CliTest, AHugeValueIsQuotedShort) {
  AddAdapter(controller);
  const std::string huge(200000, 'x');
  const auto file = (state.Path() / "huge-value.json");
  struct Case {
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases{
      {"an unknown key", "{\"settings\":[{\"key\":\"" + huge + "\",\"value\":1}]}"},
      {"a string value", "{\"settings\":[{\"key\":\"" + std::string("warning_cell_voltage") + "\",\"value\":\"" + huge + "\"}]}"},
      {"an unknown field", "{\"" + huge + "\":1,\"settings\":[]}"},
      {"a token never closed", "{\"settings\":[{\"key\":\"" + huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::trunc) << c.content;
    EXPECT_EQ(Run({"settings", "write", file.string()}), 2);
    const std::string line = ErrLine();
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    EXPECT_NE(line.find("xxx..."), std::string::npos) << line.substr(0, 400);
  }
  // Standard input has the same bound as a file.
  in.str(std::string((1u << 20) + 1, ' '));
  in.clear();
  EXPECT_EQ(Run({"settings", "write", "-"}), 2);
  EXPECT_EQ(ErrLine(), "uvra-cli: standard input is larger than 1 MiB, not read\n");
  EXPECT_EQ(Run({"settings", "set", "warning_cell_voltage=" + huge}), 2);
  EXPECT_LT(ErrLine().size(), 400u);
  ExpectUntouched();
}

}  // namespace
