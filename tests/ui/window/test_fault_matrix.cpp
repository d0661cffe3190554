// A fault at each place of a poll, a settings read and a settings write, on
// the controller model: whatever goes wrong, the window gives timer, cursor
// and buttons back, says what failed, shows nothing stale or foreign as fresh,
// and a write either reached the controller whole or a box says what did not.
// A fault held for two seconds during a write stops it uncommitted.
// Also: a late reply while polling, the question before writing unread
// defaults, and a second calibration after the first was written.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "link/usb.h"
#include "model/device/write_check.h"
#include "model/settings/settings_texts.h"
#include "model/status/status_texts.h"
#include "platform/clock.h"
#include "platform/number_text.h"
#include "protocol/commands.h"
#include "scripted_pump.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "transaction_counter.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/window/main_form.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using protocol::TSettingsBlock;
using protocol::TStatusBlock;
using Rows = std::vector<std::string>;

bool IsRequestStatus(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[1] == 0x04 && c[2] == 0xAA && c[3] == 0xFF && c[4] == 0xFF && c[5] == 0xAA;
}

Rows Column(const QTableWidget& grid, int first, int last) {
  Rows texts;
  for (int row = first; row <= last; ++row) texts.push_back(ui::CellString(grid, 1, row));
  return texts;
}

Rows StatusRows(const TStatusBlock& block) {
  const auto texts = model::StatusTexts(block, '.');
  return {texts.begin(), texts.end()};
}

Rows SettingsRows(const TSettingsBlock& block) {
  const auto texts = model::SettingsTexts(block, '.');
  return {texts.begin(), texts.end()};
}

// The window on the controller model, with a counter between the bus and
// the link that tells the test where each transaction starts.
struct WireRig {
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::On};
  sim::ControllerModel controller;
  testsupport::TransactionCounter counter{bus};
  USB usb{counter};
  ScriptedPump pump{clock};
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  bool answerYes = false;
  std::function<void()> whileErrorShown;
  ui::TMainForm form{{.usb = usb,
                      .clock = clock,
                      .pump = pump,
                      .reportError =
                          [this](std::string_view message) {
                            errors.emplace_back(message);
                            if (whileErrorShown) whileErrorShown();
                          },
                      .showMessage = [](std::string_view) {},
                      .askQuestion =
                          [this](std::string_view question) {
                            questions.emplace_back(question);
                            return answerYes;
                          }}};

  // Every status block the controller has made ready, in order, and the
  // true cell voltages when it was made.
  std::vector<TStatusBlock> statusBlocks;
  std::vector<std::array<float, 4>> trueVoltages;
  // While set, a fetch is answered with a length of 0: the controller had nothing.
  bool emptyFetch = false;
  // Changes each command before the controller acts on it.
  std::function<void(sim::Payload&)> alterCommand = [](sim::Payload&) {};

  WireRig() {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = [this](std::span<const std::uint8_t, 64> sent) {
                     sim::Payload c;
                     std::copy(sent.begin(), sent.end(), c.begin());
                     alterCommand(c);
                     auto reply = controller.HandleCommand(c);
                     if (IsRequestStatus(c) && reply) {
                       statusBlocks.push_back(controller.CurrentStatus());
                       trueVoltages.push_back(controller.TrueCellVoltages());
                     }
                     if (reply && emptyFetch && c[0] == protocol::kFetchCode) {
                       reply->fill(0);
                       (*reply)[0] = protocol::kFetchCode;
                     }
                     return reply;
                   }});
  }

  sim::FaultKnobs& Faults() { return bus.Faults(sim::kAdapterPath); }

  // One tick of the timer, a poll period after the last.
  void Tick() {
    clock.Advance(ui::TMainForm::kPollInterval);
    form.USBTimerTimer();
  }

  void ExpectHandedBack() {
    EXPECT_EQ(form.Screen.Cursor(), ui::TCursor::crDefault);
    EXPECT_TRUE(form.USBTimerEnabled());
    EXPECT_TRUE(form.ReadSettingsButton->isEnabled());
    EXPECT_TRUE(form.WriteSettingsButton->isEnabled());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(form.WriteProgress->isHidden());
  }

  // The status block shown is one the controller made, or none yet: never an
  // acknowledgement or a settings block taken for one.
  void ExpectStatusFromTheController() {
    const bool fromController =
        form.StatusBlock.bytes == TStatusBlock{}.bytes ||
        std::any_of(statusBlocks.begin(), statusBlocks.end(),
                    [&](const TStatusBlock& b) { return b.bytes == form.StatusBlock.bytes; });
    EXPECT_TRUE(fromController) << "the status table shows a block the controller never sent as status";
  }
};

// A row typed into, marked as not written as the cell editor marks it.
void TypeRow(WireRig& rig, int row, const std::string& text) {
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, row, text);
  rig.form.Feedback().ShowUnwritten(row);
}

enum class Sequence { Poll, Read, Write };

struct Fault {
  const char* name;
  std::function<void(WireRig&)> on;
  std::function<void(WireRig&)> off;
  int span;  // transactions it lasts; 0: until the sequence has ended
  // It lasts its span even past the sequence's end, into the polls after.
  bool outlastsSequence = false;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"Unplug", [](WireRig& r) { r.bus.Unplug(sim::kAdapterPath); },
       [](WireRig& r) { r.bus.PlugIn(sim::kAdapterPath); }, 3},
      {"WriteFailsOnce", [](WireRig& r) { r.Faults().writeFails = true; },
       [](WireRig& r) { r.Faults().writeFails = false; }, 1},
      {"WriteFailsUntilCleared", [](WireRig& r) { r.Faults().writeFails = true; },
       [](WireRig& r) { r.Faults().writeFails = false; }, 0},
      {"ReadFails", [](WireRig& r) { r.Faults().readFails = true; },
       [](WireRig& r) { r.Faults().readFails = false; }, 1},
      {"NoReply", [](WireRig& r) { r.Faults().noReply = true; }, [](WireRig& r) { r.Faults().noReply = false; }, 1},
      {"LateReply", [](WireRig& r) { r.Faults().lateReply = true; },
       [](WireRig& r) { r.Faults().lateReply = false; }, 1},
      {"ShortRead5", [](WireRig& r) { r.Faults().shortRead = 5; },
       [](WireRig& r) { r.Faults().shortRead.reset(); }, 1},
      {"Length0Reply", [](WireRig& r) { r.emptyFetch = true; }, [](WireRig& r) { r.emptyFetch = false; }, 1},
      // The controller hears nothing of three commands: after a settings
      // read's lost final fetch (or a write's read-back), the next poll's
      // fetch and status request are lost too, and the settings block is
      // still queued when the poll after fetches in the status request's turn.
      {"ControllerSilentFor3", [](WireRig& r) { r.controller.answering = false; },
       [](WireRig& r) { r.controller.answering = true; }, 3, true},
  };
  return faults;
}

struct Cell {
  Sequence sequence;
  int at;  // the sequence's transaction before which the fault starts
  std::size_t fault;
};

std::string NameOf(const Cell& cell) {
  const char* sequence = cell.sequence == Sequence::Poll   ? "Poll"
                         : cell.sequence == Sequence::Read ? "Read"
                                                           : "Write";
  return std::string(sequence) + "At" + std::to_string(cell.at) + "_" + Faults()[cell.fault].name;
}
std::string CellName(const ::testing::TestParamInfo<Cell>& info) { return NameOf(info.param); }
// ctest lists a cell by its name, not by its bytes.
void PrintTo(const Cell& cell, std::ostream* os) { *os << NameOf(cell); }

// Transactions of each sequence: a poll's fetch and request; a read's opening
// fetch, request and final fetch; a write's opening fetch, 47 byte commands,
// end command and the read-back's three.
std::vector<Cell> AllCells() {
  std::vector<Cell> cells;
  const std::vector<std::pair<Sequence, std::vector<int>>> places = {
      {Sequence::Poll, {0, 1}},
      {Sequence::Read, {0, 1, 2}},
      {Sequence::Write, {0, 1, 24, 47, 48, 49, 50, 51}},
  };
  for (const auto& [sequence, ats] : places) {
    for (const int at : ats) {
      for (std::size_t f = 0; f < Faults().size(); ++f) cells.push_back({sequence, at, f});
    }
  }
  return cells;
}

// What the write in the matrix changes: a threshold and a calibration factor.
const Rows kTyped = {"3.9", "4.2", "3.1", "0.05", "40", "50", "30", "300", "5.05", "4", "3", "2"};

class FaultMatrix : public ::testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, NothingFailedPassesForFreshAndEveryFailureIsSaid) {
  const Cell& cell = GetParam();
  const Fault& fault = Faults()[cell.fault];
  WireRig rig;
  // Connected, polling, settings read: the window as a technician has it.
  rig.Tick();
  rig.Tick();
  rig.Tick();
  rig.form.ReadSettingsButtonClick();
  ASSERT_TRUE(rig.errors.empty());
  rig.Tick();
  const TSettingsBlock before = rig.controller.Settings();
  const Rows rowsBefore = SettingsRows(before);
  ASSERT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), rowsBefore);

  // The 47 bytes the write means to store.
  TSettingsBlock intended = before;
  if (cell.sequence == Sequence::Write) {
    for (int row = 0; row < 12; ++row) TypeRow(rig, row, kTyped[row]);
    model::SettingsRowTexts texts;
    std::copy(kTyped.begin(), kTyped.end(), texts.begin());
    model::ParseSettingsRows(intended, texts, '.');
  }

  const int start = rig.counter.Count();
  bool on = false;
  rig.counter.onTransaction = [&](int k) {
    const int at = start + cell.at;
    if (k == at) {
      fault.on(rig);
      on = true;
    } else if (on && fault.span > 0 && k == at + fault.span) {
      fault.off(rig);
      on = false;
    }
  };
  switch (cell.sequence) {
    case Sequence::Poll:
      rig.Tick();
      break;
    case Sequence::Read:
      rig.form.ReadSettingsButtonClick();
      break;
    case Sequence::Write:
      rig.form.WriteSettingsButtonClick();
      break;
  }
  if (!fault.outlastsSequence) rig.counter.onTransaction = [](int) {};
  ASSERT_TRUE(rig.counter.Count() > start + cell.at) << "the fault's transaction never came";
  if (on && !fault.outlastsSequence) {
    fault.off(rig);
    on = false;
  }
  if (cell.sequence != Sequence::Poll) rig.ExpectHandedBack();

  switch (cell.sequence) {
    case Sequence::Poll:
      EXPECT_TRUE(rig.errors.empty());
      break;
    case Sequence::Read: {
      const bool mustFail = cell.at == 2 || (cell.at == 1 && std::string(fault.name) != "Length0Reply");
      if (rig.errors.empty()) {
        EXPECT_FALSE(mustFail) << "a read whose request or final fetch failed passed for good";
        EXPECT_EQ(rig.form.SettingsBlock.bytes, before.bytes);
      } else {
        ASSERT_EQ(rig.errors.size(), 1u);
        EXPECT_EQ(rig.errors[0].rfind("Settings not read: ", 0), 0u) << rig.errors[0];
        EXPECT_EQ(rig.form.SettingsBlock.bytes, before.bytes);
      }
      EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), rowsBefore);
      break;
    }
    case Sequence::Write: {
      const auto& held = rig.controller.Settings().bytes;
      const bool writeCommand = cell.at >= 1 && cell.at <= 48;  // the bytes and the end
      if (writeCommand && std::string(fault.name) == "WriteFailsOnce") {
        EXPECT_TRUE(rig.errors.empty()) << "a write command lost to a reconnect was not sent again";
      }
      EXPECT_TRUE(held == intended.bytes || held == before.bytes) << "the controller holds part old, part new settings";
      if (rig.errors.empty()) {
        EXPECT_EQ(held, intended.bytes) << "the controller holds other settings than sent, and nothing said so";
        EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), SettingsRows(intended));
      } else {
        ASSERT_EQ(rig.errors.size(), 1u);
        const std::string& box = rig.errors[0];
        if (box.rfind("Settings not written: ", 0) == 0) {
          EXPECT_EQ(held, before.bytes) << "a write that stopped changed the controller";
          EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), kTyped) << "the typed rows are kept";
          EXPECT_EQ(rig.form.Feedback().UnwrittenRows().size(), 12u) << "typed rows pass for written";
        } else if (box.rfind("Settings could not be read back after writing: ", 0) == 0) {
          EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), kTyped) << "the typed rows are kept";
        } else {
          model::SettingsReadOutcome readBack;
          readBack.fetched = true;
          readBack.length = TSettingsBlock::kSize;
          EXPECT_EQ(box, model::CheckSettingsWrite(intended.bytes, readBack, rig.controller.Settings(), '.'))
              << "the box names other rows than differ";
          EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), SettingsRows(rig.controller.Settings()));
        }
      }
      break;
    }
  }

  // No poll after the fault shows anything but a status block, and within
  // two polls after it has cleared the newest one shows.
  while (on) {
    rig.Tick();
    rig.ExpectStatusFromTheController();
  }
  rig.counter.onTransaction = [](int) {};
  rig.Tick();
  rig.ExpectStatusFromTheController();
  rig.Tick();
  rig.ExpectStatusFromTheController();
  ASSERT_GE(rig.statusBlocks.size(), 2u);
  const TStatusBlock& newest = rig.statusBlocks[rig.statusBlocks.size() - 2];
  EXPECT_EQ(rig.form.StatusBlock.bytes, newest.bytes);
  EXPECT_EQ(Column(*rig.form.StateStringGrid, 0, 11), StatusRows(newest));
}

INSTANTIATE_TEST_SUITE_P(Wire, FaultMatrix, ::testing::ValuesIn(AllCells()), CellName);

bool IsEndSettingsWrite(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[1] == 0x04 && c[2] == 0x55 && c[3] == 0xFF && c[4] == 0xFF && c[5] == 0x55;
}

// A fault that lasts two seconds, from the start of one byte command: the
// command and its resend fail, and the write stops there without its end
// command, however soon the fault would have cleared.
struct HeldFault {
  const char* name;
  std::function<void(WireRig&, platform::TimePoint until)> on;
  std::string linkMessage;
};
struct HeldCell {
  std::size_t fault;
  int byte;  // 1 to 47
};

const std::vector<HeldFault>& HeldFaults() {
  static const std::vector<HeldFault> faults = {
      {"Unplugged", [](WireRig& r, platform::TimePoint until) { r.bus.Unplug(sim::kAdapterPath, until); },
       "No connection to N-ORBE QL5 USB Adapter to close"},
      {"WritesFail",
       [](WireRig& r, platform::TimePoint until) {
         r.Faults().writeFails = true;
         r.Faults().until = until;
       },
       "N-ORBE QL5 USB Adapter found: VID=N-ORBE PID=QL5 USB Adapter"},
      {"ControllerSilent",
       [](WireRig& r, platform::TimePoint until) {
         r.Faults().noReply = true;
         r.Faults().until = until;
       },
       "No reply from N-ORBE QL5 USB Adapter within 250 ms"},
  };
  return faults;
}

std::string NameOf(const HeldCell& cell) {
  return std::string(HeldFaults()[cell.fault].name) + "AtByte" + std::to_string(cell.byte);
}
std::string HeldCellName(const ::testing::TestParamInfo<HeldCell>& info) { return NameOf(info.param); }
void PrintTo(const HeldCell& cell, std::ostream* os) { *os << NameOf(cell); }

class HeldFaultDuringWrite : public ::testing::TestWithParam<HeldCell> {};

TEST_P(HeldFaultDuringWrite, TheControllerKeepsItsOldBlockAndTheBoxNamesTheByte) {
  const HeldFault& fault = HeldFaults()[GetParam().fault];
  const int byte = GetParam().byte;
  WireRig rig;
  for (int i = 0; i < 3; ++i) rig.Tick();
  rig.form.ReadSettingsButtonClick();
  ASSERT_TRUE(rig.errors.empty());
  const TSettingsBlock before = rig.controller.Settings();
  for (int row = 0; row < 12; ++row) TypeRow(rig, row, kTyped[row]);

  const int at = rig.counter.Count() + byte;  // after the write's opening fetch
  rig.counter.onTransaction = [&](int k) {
    if (k == at) fault.on(rig, rig.clock.Now() + 2s);
  };
  rig.bus.ClearTrace();
  rig.form.WriteSettingsButtonClick();
  rig.counter.onTransaction = [](int) {};

  EXPECT_EQ(rig.errors, std::vector<std::string>{"Settings not written: the adapter was lost at byte " +
                                                 std::to_string(byte) + " of 47 (" + fault.linkMessage +
                                                 "). The controller keeps its previous settings."});
  EXPECT_EQ(rig.controller.Settings().bytes, before.bytes);
  EXPECT_TRUE(std::none_of(rig.bus.Trace().begin(), rig.bus.Trace().end(),
                           [](const sim::TraceEntry& e) { return IsEndSettingsWrite(e.Payload()); }))
      << "the end command reached the controller";
  EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 11), kTyped);
  EXPECT_EQ(rig.form.Feedback().UnwrittenRows().size(), 12u) << "typed rows pass for written";
  rig.ExpectHandedBack();

  // Once the fault has cleared, the next write sends the whole block again.
  rig.clock.Advance(2s);
  rig.Tick();
  rig.bus.ClearTrace();
  rig.form.WriteSettingsButtonClick();
  EXPECT_EQ(rig.errors.size(), 1u) << rig.errors.back();
  TSettingsBlock intended = before;
  model::SettingsRowTexts texts;
  std::copy(kTyped.begin(), kTyped.end(), texts.begin());
  model::ParseSettingsRows(intended, texts, '.');
  EXPECT_EQ(rig.controller.Settings().bytes, intended.bytes);
  std::vector<int> offsets;
  for (const auto& entry : rig.bus.Trace()) {
    const auto c = entry.Payload();
    if (c[0] == 0x01 && c[2] == 0x55 && c[5] == 0x55 && c[3] < TSettingsBlock::kSize) offsets.push_back(c[3]);
  }
  std::vector<int> all(TSettingsBlock::kSize);
  for (int i = 0; i < static_cast<int>(all.size()); ++i) all[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(offsets, all);
}

INSTANTIATE_TEST_SUITE_P(Wire, HeldFaultDuringWrite,
                         ::testing::ValuesIn([] {
                           std::vector<HeldCell> cells;
                           for (std::size_t f = 0; f < HeldFaults().size(); ++f) {
                             for (const int byte : {1, 24, 47}) cells.push_back({f, byte});
                           }
                           return cells;
                         }()),
                         HeldCellName);

// The fetch's reply comes after the bound and is taken by the request that
// follows it, whose reply is not read; the next tick is back in step.
TEST(LateReply, WhilePollingTheNextPollShowsTheRightBlock) {
  WireRig rig;
  for (int i = 0; i < 4; ++i) rig.Tick();
  const TStatusBlock shownBefore = rig.form.StatusBlock;
  const int fetch = rig.counter.Count();
  rig.counter.onTransaction = [&](int k) { rig.Faults().lateReply = k == fetch; };
  rig.Tick();  // its fetch's reply comes late
  rig.counter.onTransaction = [](int) {};
  EXPECT_EQ(rig.form.StatusBlock.bytes, shownBefore.bytes) << "nothing new came in time";
  const TStatusBlock requested = rig.statusBlocks.back();

  rig.Tick();
  EXPECT_EQ(rig.form.StatusBlock.bytes, requested.bytes);
  EXPECT_EQ(Column(*rig.form.StateStringGrid, 0, 11), StatusRows(requested));
  rig.Tick();
  EXPECT_EQ(rig.form.StatusBlock.bytes, rig.statusBlocks[rig.statusBlocks.size() - 2].bytes);
}

const std::string kDefaultsQuestion =
    "No settings have been read from the controller. Write the default settings, calibration factors included?";

TEST(UnreadDefaults, AnsweredNoNothingIsSentAndNothingChanges) {
  WireRig rig;
  rig.Tick();
  rig.Tick();
  rig.bus.ClearTrace();
  const Rows rows = Column(*rig.form.SettingsStringGrid, 0, 15);
  rig.answerYes = false;

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.questions, std::vector<std::string>{kDefaultsQuestion});
  EXPECT_TRUE(rig.bus.Trace().empty());
  EXPECT_EQ(Column(*rig.form.SettingsStringGrid, 0, 15), rows);
  EXPECT_EQ(rig.form.SettingsBlock.bytes, TSettingsBlock{}.bytes);
  EXPECT_EQ(rig.controller.Settings().bytes, sim::ControllerModel().Settings().bytes);
  EXPECT_TRUE(rig.errors.empty());
}

TEST(UnreadDefaults, AnsweredYesTheDefaultsAreWritten) {
  WireRig rig;
  rig.Tick();
  rig.Tick();
  rig.answerYes = true;

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.questions, std::vector<std::string>{kDefaultsQuestion});
  TSettingsBlock defaults;
  model::SettingsRowTexts dashes;
  dashes.fill("-");
  model::ParseSettingsRows(defaults, dashes, '.');
  defaults.SetLeadMarker(0x55);
  defaults.SetTailMarker(0x55);
  EXPECT_EQ(rig.controller.Settings().bytes, defaults.bytes);
  EXPECT_TRUE(rig.errors.empty());

  // Read back, so the next write is not asked about.
  rig.form.WriteSettingsButton->click();
  EXPECT_EQ(rig.questions.size(), 1u);
}

TEST(UnreadDefaults, AfterAFailedReadTheQuestionIsStillAsked) {
  WireRig rig;
  rig.Tick();
  rig.Faults().readFails = true;
  rig.form.ReadSettingsButtonClick();
  rig.Faults().readFails = false;
  ASSERT_EQ(rig.errors.size(), 1u);
  rig.bus.ClearTrace();

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.questions.size(), 1u);
  EXPECT_TRUE(rig.bus.Trace().empty());
}

// A byte command that the controller acknowledged but did not store cannot
// be sent again, as nothing tells it was lost; the read-back shows it, and
// the box names the row with the values the table shows, after the timer and
// cursor are given back.
TEST(WriteCheck, ALostByteIsNamedWithTheValuesTheTableShows) {
  WireRig rig;
  rig.Tick();
  rig.Tick();
  rig.form.ReadSettingsButtonClick();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.9");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 1, "4.2");  // the fault voltage stays above the warning
  // Offset 27 lies in WarningCellVoltage; the controller keeps its old byte there.
  const std::uint8_t kept = rig.controller.Settings().bytes[27];
  rig.alterCommand = [kept](sim::Payload& c) {
    if (c[0] == 0x01 && c[2] == 0x55 && c[3] == 27 && c[5] == 0x55) c[4] = kept;
  };
  rig.whileErrorShown = [&] {
    EXPECT_TRUE(rig.form.USBTimerEnabled());
    EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
    EXPECT_TRUE(rig.form.WriteSettingsButton->isEnabled());
  };

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.errors, std::vector<std::string>{"Settings not stored as sent: Warning Cell Voltage, V: sent 3.9000, "
                                                 "controller holds 3.5094."});
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.5094");
  EXPECT_EQ(rig.form.StatusText().toStdString(), "65 bytes received");
}

// The bench of a calibration: a meter that reads the stacks as they truly
// were when the block shown was made, and "Cal Calc" pressed with its readings.
struct CalibrationBench {
  WireRig& rig;

  std::array<double, 4> TrueStacks() const {
    const auto shown = std::find_if(rig.statusBlocks.begin(), rig.statusBlocks.end(),
                                    [&](const TStatusBlock& b) { return b.bytes == rig.form.StatusBlock.bytes; });
    EXPECT_NE(shown, rig.statusBlocks.end());
    if (shown == rig.statusBlocks.end()) return {};
    const auto& v = rig.trueVoltages[static_cast<std::size_t>(shown - rig.statusBlocks.begin())];
    const double s1 = v[0], s2 = s1 + v[1], s3 = s2 + v[2], s4 = s3 + v[3];
    return {s4, s3, s2, s1};  // measured #4 to #1
  }
  std::array<double, 4> Readings() const {
    const TStatusBlock& b = rig.form.StatusBlock;
    const double c1 = b.Cell1Voltage(), c2 = b.Cell2Voltage(), c3 = b.Cell3Voltage();
    return {b.BatteryVoltage(), c1 + c2 + c3, c1 + c2, c1};
  }
  // The factors of cells 4 to 1 that "Cal Calc" proposes.
  std::array<double, 4> Calibrate() const {
    const auto stacks = TrueStacks();
    for (int k = 0; k < 4; ++k) {
      ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12 + k,
                        platform::FormatFixed(stacks[static_cast<std::size_t>(k)], 12, 6, '.'));
    }
    rig.form.Button1->click();
    std::array<double, 4> factors{};
    for (int k = 0; k < 4; ++k) {
      factors[static_cast<std::size_t>(k)] = std::stod(ui::CellString(*rig.form.SettingsStringGrid, 1, 8 + k));
    }
    return factors;
  }
  void ExpectReadingsTrue(const char* when) const {
    SCOPED_TRACE(when);
    const auto stacks = TrueStacks();
    const auto read = Readings();
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(read[k], stacks[k], 0.0005) << "stack #" << 4 - k;
  }
};

void ExpectSameFactors(const std::array<double, 4>& a, const std::array<double, 4>& b, double tolerance) {
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << "factor of cell " << 4 - k;
}

// The markers and the pass-through bytes are the controller's own: one that
// stores its own values there has still stored every row as sent.
TEST(WriteCheck, AControllerKeepingItsOwnMarkersAndPassThroughBytesGivesNoBox) {
  WireRig rig;
  rig.Tick();
  rig.Tick();
  rig.form.ReadSettingsButtonClick();
  rig.alterCommand = [](sim::Payload& c) {
    const bool byteCommand = c[0] == 0x01 && c[2] == 0x55 && c[5] == 0x55 && c[3] < TSettingsBlock::kSize;
    if (!byteCommand) return;
    const std::size_t offset = c[3];
    if (offset == 0 || offset == TSettingsBlock::kSize - 1) c[4] = 0xAA;
    if (offset >= TSettingsBlock::kPassThroughBytes && offset < TSettingsBlock::kPassThroughBytes + 8) c[4] ^= 0xFF;
  };
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.9");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 1, "4.2");  // the fault voltage stays above the warning

  rig.form.WriteSettingsButtonClick();

  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
  EXPECT_EQ(rig.controller.Settings().bytes[0], 0xAA) << "the controller did not keep its own marker";
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.9000");
}

// After a calibration was written, the readings are right, and calibrating
// again with the same meter readings keeps both the factors and the readings.
TEST(Calibration, ASecondCalibrationAfterWritingTheFirstKeepsFactorsAndReadings) {
  WireRig rig;
  const CalibrationBench bench{rig};
  for (int i = 0; i < 3; ++i) rig.Tick();
  rig.form.ReadSettingsButtonClick();
  rig.Tick();
  rig.Tick();

  const auto first = bench.Calibrate();
  rig.form.WriteSettingsButtonClick();
  ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();

  // Right after the write the readings shown are still the old factors'
  // (the next poll brings nothing new); Cal Calc knows and proposes the same.
  ExpectSameFactors(bench.Calibrate(), first, 1e-9);
  rig.Tick();
  ExpectSameFactors(bench.Calibrate(), first, 1e-9);
  rig.Tick();
  bench.ExpectReadingsTrue("after the first calibration");

  ExpectSameFactors(bench.Calibrate(), first, 0.0002);
  rig.form.WriteSettingsButtonClick();
  ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
  rig.Tick();
  rig.Tick();
  bench.ExpectReadingsTrue("after the second calibration");
}

// The readings shown before a read were made with the factors the read
// brings (nothing has changed them): "Cal Calc" pressed at once proposes what
// it proposes polls later.
TEST(Calibration, RightAfterAReadTheReadFactorsAreUsed) {
  WireRig rig;
  const CalibrationBench bench{rig};
  // A controller calibrated with factors other than the start values.
  TSettingsBlock calibrated = rig.controller.Settings();
  calibrated.SetFudgeFactor4(5.5f);
  calibrated.SetFudgeFactor3(4.4f);
  calibrated.SetFudgeFactor2(3.3f);
  calibrated.SetFudgeFactor1(2.2f);
  sim::Payload command{};
  for (std::size_t offset = 0; offset < TSettingsBlock::kSize; ++offset) {
    protocol::WriteSettingsByte(command, static_cast<std::uint8_t>(offset), calibrated.bytes[offset]);
    rig.controller.HandleCommand(command);
  }
  protocol::EndSettingsWrite(command);
  rig.controller.HandleCommand(command);

  for (int i = 0; i < 3; ++i) rig.Tick();
  rig.form.ReadSettingsButtonClick();
  ASSERT_TRUE(rig.errors.empty());
  const auto atOnce = bench.Calibrate();
  rig.Tick();
  rig.Tick();
  ExpectSameFactors(atOnce, bench.Calibrate(), 0.0002);
}

}  // namespace
}  // namespace uitest
