// uvra-cli calibrate --write and its check against the meter on the simulated
// controller, the record it appends, and records reading it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/run.h"
#include "fake_controller.h"
#include "cli_rig.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "protocol/byte_fields.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

constexpr platform::HidIds kAdapterIds{USB::AdapterVendorID, USB::AdapterProductID};

class CalibrateCheckTest : public ::testing::Test, protected clitest::CliRig {
 protected:
  using clitest::CliRig::Run;  // not the test's own Run()

  CalibrateCheckTest() {
    model.drifting = false;  // a battery at rest, as on a bench
    bus.AddDevice({sim::kAdapterPath, kAdapterIds, sim::kAdapterManufacturer, sim::kAdapterProduct,
                   sim::MakeResponder(model)});
  }
  ~CalibrateCheckTest() override { std::filesystem::remove_all(folder); }

  // An empty folder of this test's own.
  static std::filesystem::path FreshFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("uvra-calcheck-") + test->test_suite_name() + "-" + test->name();
    // Parameterised tests have slashes in their names, as in
    // "Cases/CheckOnTheSimulatedController", which would turn the name into nested folders.
    std::replace(name.begin(), name.end(), '/', '-');
    const auto folder = std::filesystem::temp_directory_path() / name;
    // Clears what an interrupted earlier run may have left, as records are appended and old lines
    // would upset the counts.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
  }

  // The four quantities of the meter, from the simulated battery's true cells.
  std::string TrueStacks() const {
    // The meter measures from the bottom of the stack, so each value is a running sum: cells of
    // 3.301, 3.296, 3.305 and 3.299 V give about 3.301, 6.597, 9.902 and 13.201. Offsets set on
    // the model don't enter, because the sums use the true cells.
    const auto& cells = model.TrueCellVoltages();
    double stack = 0;
    std::string list;
    for (const float cell : cells) {
      stack += cell;
      list += (list.empty() ? "" : ",") + std::to_string(stack);
    }
    return list;
  }

  std::vector<std::string> Lines(const std::string& text) const {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }

  sim::ControllerModel model{7};
  const std::filesystem::path folder = FreshFolder();
  const std::string recordFile = (folder / "records.jsonl").string();
};

// The cells lie at most 9 mV apart (3.305 against 3.296), well under the 0.05 V balancing
// difference, so they start no cycle by themselves.
constexpr std::array<float, 4> kEven{3.301f, 3.296f, 3.305f, 3.299f};
// Cell 1 above the others by more than the balancing difference (0.05 V): its cycle bleeds it.
constexpr std::array<float, 4> kCell1High{3.40f, 3.30f, 3.30f, 3.30f};

// One row of the table below: the state of the simulated controller and the outcome expected from
// the check.
struct CheckCase {
  const char* name;
  std::array<double, 4> stackOffset;   // volts, of channels cell 1, cells 1-2, cells 1-3, battery
  std::array<float, 4> cells;          // true cell voltages; a spread starts a balancing cycle
  std::array<const char*, 4> results;  // per quantity
  const char* said;                    // in the failure line; empty when it passes
};

class CheckOnTheSimulatedController : public CalibrateCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckOnTheSimulatedController, PassesOrNamesWhatFailed) {
  const CheckCase& c = GetParam();
  model.stackOffset = c.stackOffset;
  model.SetTrueCellVoltages(c.cells);
  // An offset makes the readings of neighbouring cells differ, and the
  // controller would balance them; only the balancing case lets it.
  if (c.cells != kCell1High) {
    // An offset of 0.25 V on channel cells 1-2 lifts cell 2 and lowers cell 3 by about that much,
    // a gap near 0.5 V. That is beyond 0.05 V but below the 1 V set here, so no cycle disturbs the
    // readings.
    ASSERT_EQ(Run({"settings", "set", "balance_voltage_difference=1"}), 0) << err.str();
  }
  // An empty text stands for a passing case, and this one flag then sets the expected exit code,
  // the JSON verdict and what must appear on the error stream.
  const bool passes = std::string(c.said).empty();
  ASSERT_EQ(Run({"--format", "json", "calibrate", "--measured", TrueStacks(), "--write"}), passes ? 0 : 1)
      << err.str();
  const auto result = nlohmann::json::parse(out.str());
  EXPECT_EQ(result["written"], true);  // the factors stay written either way
  const auto& check = result["check"];
  EXPECT_EQ(check["passed"], passes);
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& quantity = check["quantities"][k];
    EXPECT_EQ(quantity["result"], c.results[k]) << quantity;
    // What the factors can correct, they correct to within a millivolt.
    if (c.stackOffset[k] == 0 && std::string(c.results[k]) == "pass") {
      EXPECT_LT(std::abs(quantity["error_mv"].get<double>()), 1.0) << quantity;
    }
  }
  if (passes) {
    EXPECT_TRUE(err.str().empty()) << err.str();
  } else {
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("The new factors stay written; measure again"), std::string::npos) << err.str();
  }
}


// The case names become part of the test names, and through them of the folder names, so they must
// be unique and hold letters, digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOnTheSimulatedController,
    ::testing::Values(
        CheckCase{"true_voltages", {0, 0, 0, 0}, kEven, {"pass", "pass", "pass", "pass"}, ""},
        // A factor scales a reading; the offset of a channel is left over.
        CheckCase{"offset_cells_1_2", {0, 0.25, 0, 0}, kEven, {"pass", "off", "pass", "pass"}, "cells 1-2 off by"},
        CheckCase{"offset_cell_1_and_battery", {0.2, 0, 0, 0.5}, kEven, {"off", "pass", "pass", "off"},
                  "cell 1 off by"},
        CheckCase{"balancing", {0, 0, 0, 0}, kCell1High, {"unstable", "unstable", "unstable", "unstable"},
                  "cell 1 unstable (readings spread over"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrateCheckTest, TextTableAndSamplesAndToleranceAsGiven) {
  // Values other than the defaults show up again in the expected text, "mean of 3" and "within 0.5
  // mV", which proves that both options reach the check and its report.
  ASSERT_EQ(Run({"calibrate", "--measured", TrueStacks(), "--write", "--samples", "3", "--tolerance", "0.5"}), 0)
      << err.str();
  EXPECT_NE(out.str().find("Check: mean of 3 status blocks read after the write\n"
                           "Quantity   Meter, V  Reading, V  Error, mV  Spread, mV  Result\n"
                           "cell 1 "),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Check passed: every reading within 0.5 mV of the meter.\n"), std::string::npos);

  // Without the check, no status block follows the write's read-back.
  ASSERT_EQ(Run({"calibrate", "--measured", TrueStacks(), "--write", "--no-check"}), 0) << err.str();
  // The word must be absent altogether, which covers the heading, the table and the closing
  // verdict at once.
  EXPECT_EQ(out.str().find("Check"), std::string::npos) << out.str();
}

// Three calibrate runs append one record each to the same file: a passed check, a failed check,
// and factors computed but not written. The file is then examined as JSON, as the text listing and
// as CSV.
TEST_F(CalibrateCheckTest, RecordsReadBackWhatCalibrateRecorded) {
  // Taken once and used for all three runs; the offset set later changes what the controller
  // reads, not the true voltages.
  const std::string measured = TrueStacks();
  // The comma in the meter's name is there for the CSV listing further down, where it must not
  // split the field.
  ASSERT_EQ(Run({"calibrate", "--measured", measured, "--write", "--record", recordFile, "--operator", "A. Tech",
                 "--meter", "Fluke 87V, SN 1234"}),
            0)
      << err.str();
  model.stackOffset = {0, 0.25, 0, 0};
  ASSERT_EQ(Run({"settings", "set", "balance_voltage_difference=1"}), 0) << err.str();  // no cycle from the offset
  // The exit code is 1 because the check fails, but the record must be appended all the same, as
  // the count of three below confirms.
  ASSERT_EQ(Run({"calibrate", "--measured", measured, "--write", "--record", recordFile}), 1);
  // The offset is still in place, yet this run succeeds: without --write there is no check that
  // could fail.
  ASSERT_EQ(Run({"calibrate", "--measured", measured, "--record", recordFile}), 0);  // computed, not written

  std::ifstream file(recordFile);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(file, line);) records.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(records.size(), 3u);
  const auto& first = records[0];
  EXPECT_EQ(first["time"], "2026-12-16T03:41:08.123Z");
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // text begins with this prefix.
  EXPECT_EQ(first["tool"].get<std::string>().rfind("uvra-cli ", 0), 0u);
  EXPECT_EQ(first["adapter"]["path"], sim::kAdapterPath);
  EXPECT_EQ(first["adapter"]["product"], sim::kAdapterProduct);
  EXPECT_EQ(first["operator"], "A. Tech");
  EXPECT_EQ(first["meter"], "Fluke 87V, SN 1234");
  EXPECT_EQ(first["factors_before"], nlohmann::json::parse("[2.0, 3.0, 4.0, 5.0]"));
  // The JSON number is cut back to float to compare it with the stored value exactly. The model
  // holds the second run's factors by now; channel cell 1 had no offset in that run, so its factor
  // is the one that can still be compared with the first record.
  EXPECT_EQ(static_cast<float>(first["factors"][0].get<double>()), model.Settings().FudgeFactor1());
  EXPECT_EQ(first["write"]["verified"], true);
  // No --samples was given, so this is the default count.
  EXPECT_EQ(first["check"]["samples"].size(), 10u);
  EXPECT_EQ(first["check"]["passed"], true);
  EXPECT_EQ(records[1]["check"]["passed"], false);
  EXPECT_EQ(records[2]["write"]["asked"], false);
  // A check that did not run is null, which keeps it apart from one that failed.
  EXPECT_TRUE(records[2]["check"].is_null());

  ASSERT_EQ(Run({"records", recordFile}), 0) << err.str();
  const auto lines = Lines(out.str());
  // The text listing has no heading, so three records make three lines, in the order of the file.
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[0].rfind("2026-12-16T03:41:08.123Z\tsim:adapter\tA. Tech\tFluke 87V, SN 1234\tcheck passed\t", 0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find("\tcheck FAILED\t"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("cells 1-2 off by"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\tnot written\t"), std::string::npos) << lines[2];

  ASSERT_EQ(Run({"records", recordFile, "--format", "csv"}), 0) << err.str();
  const auto rows = Lines(out.str());
  // CSV adds a heading row, so the first record is at index 1 here.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("time,tool,adapter_path,", 0), 0u);
  EXPECT_NE(rows[1].find(",\"Fluke 87V, SN 1234\",check passed,"), std::string::npos) << rows[1];
}

TEST_F(CalibrateCheckTest, RecordsNamesALineThatIsNotARecordAndListsTheRest) {
  ASSERT_EQ(Run({"calibrate", "--measured", TrueStacks(), "--record", recordFile}), 0) << err.str();
  {
    std::ofstream torn(recordFile, std::ios::app);
    // There is no newline at the end, so the next calibrate has to begin a line of its own. If it
    // appended directly, its record would merge with the torn one and the listing would show one
    // record instead of two.
    torn << "{\"time\":\"2026-12-16T03:41";  // a line cut short
  }
  ASSERT_EQ(Run({"calibrate", "--measured", TrueStacks(), "--record", recordFile}), 0) << err.str();
  // Exit code 2 reports the skipped line even though the other records are listed.
  EXPECT_EQ(Run({"records", recordFile}), 2);
  EXPECT_EQ(Lines(out.str()).size(), 2u) << out.str();
  EXPECT_EQ(err.str(), "uvra-cli: " + recordFile + " line 2 is not a calibration record, skipped\n");
}

TEST_F(CalibrateCheckTest, RecordsSaysOnceThatAFileIsNoRecordFile) {
  // The settings as settings read saves them, and a JSON file of another kind.
  ASSERT_EQ(Run({"settings", "read", "-o", (folder / "settings.txt").string()}), 0) << err.str();
  ASSERT_EQ(Run({"--format", "json", "settings", "read", "-o", (folder / "settings.json").string()}), 0) << err.str();
  {
    std::ofstream other(folder / "other.jsonl");
    other << "\n{\"name\":\"no record\"}\n" << "{\"time\":\"2026-12-16T03:41:00Z\"}\n";
  }
  const struct {
    const char* file;
    const char* line;
    std::size_t listed;  // the records it holds after all, listed as before
  } cases[] = {{"settings.txt", "1", 0}, {"settings.json", "1", 0}, {"other.jsonl", "2", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = (folder / c.file).string();
    for (const char* format : {"text", "csv", "json"}) {
      SCOPED_TRACE(format);
      EXPECT_EQ(Run({"--format", format, "records", file}), 2);
      EXPECT_EQ(err.str(), "uvra-cli: " + file + " is not a records file: its line " + c.line +
                               " is not a calibration record\n");
    }
    EXPECT_EQ(Run({"records", file}), 2);
    EXPECT_EQ(Lines(out.str()).size(), c.listed) << out.str();
  }
}

TEST_F(CalibrateCheckTest, BadOptionsSendNothing) {
  // The parent folder is never created, so the same path serves both as a record file that cannot
  // be written and as one that cannot be read.
  const std::string missing = (folder / "no-such-folder" / "r.jsonl").string();
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--operator", "A"}, "give --record FILE too"},
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--record", missing}, "cannot write the record file"},
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--write", "--samples", "0"}, "--samples"},
      {{"calibrate", "--measured", "3.3,6.6,9.9,13.2", "--write", "--tolerance", "-1"}, "--tolerance"},
      {{"records", missing}, "cannot read"},
  };
  for (const auto& c : cases) {
    // Adds the arguments to a failure message, which would otherwise not tell which case of the
    // loop it came from.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
  }
  // Checked once after the loop, it covers all the cases: none of them got as far as listing the
  // adapters, let alone sending a command.
  EXPECT_EQ(bus.ListCount(), 0);
}

// In JSON the outcome of the write is printed once the write has run.
TEST_F(CalibrateCheckTest, JsonSaysWrittenOnlyAfterAVerifiedWrite) {
  // A controller that stores one byte of cell 1's factor wrongly, behind --demo.
  clitest::FakeController controller;
  // The battery value is four cells of 3.3 V. The meter values passed below are multiples of 3.31
  // V, so each cell reads 10 mV low and the factors have to change.
  for (const auto& [offset, volts] : {std::pair{protocol::TStatusBlock::kCell1Voltage, 3.3f},
                                      std::pair{protocol::TStatusBlock::kCell2Voltage, 3.3f},
                                      std::pair{protocol::TStatusBlock::kCell3Voltage, 3.3f},
                                      std::pair{protocol::TStatusBlock::kBatteryVoltage, 13.2f}}) {
    protocol::WriteSingle(controller.status.bytes, offset, volts);
  }
  controller.settings.SetFudgeFactor1(2.0f);
  controller.settings.SetFudgeFactor2(3.0f);
  controller.settings.SetFudgeFactor3(4.0f);
  controller.settings.SetFudgeFactor4(5.0f);
  // The byte at this offset is stored as 0x99 whatever is written there, so the read-back after
  // the write cannot match what was sent.
  controller.storesWrongly = std::make_pair(protocol::TSettingsBlock::kFudgeFactor1, std::uint8_t{0x99});
  // Added to the demo bus, so the run below needs --demo to reach it and leaves the model on `bus`
  // alone.
  demoBus.AddDevice({sim::kAdapterPath, kAdapterIds, "N-ORBE", "QL5 USB Adapter", controller.Responder()});
  EXPECT_EQ(Run({"--demo", "--format", "json", "calibrate", "--measured", "3.31,6.62,9.93,13.24", "--write"}), 1);
  const auto result = nlohmann::json::parse(out.str());
  EXPECT_EQ(result["written"], false);
  EXPECT_NE(result["write_failure"].get<std::string>().find("Fudge Factor For Cell #1"), std::string::npos);
  EXPECT_TRUE(result["check"].is_null());  // nothing to check on a write that failed
}

}  // namespace
