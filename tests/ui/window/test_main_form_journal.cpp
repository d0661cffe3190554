// What the window tells the bench log, on the simulated bus and a recording
// journal: the session, one sample per poll, the events as they change, and
// the settings blocks with their direction and outcome.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "model/text/json_number.h"
#include "protocol/byte_fields.h"
#include "recording_journal.h"
#include "settings_exchange_rig.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

using Kind = JournalRow::Kind;

// Plays polls, faults, settings exchanges and a calibration through the window and reads back the
// rows a recording journal collected. The usual path is to set up a rig, let ticks or a button run
// the handlers, then pick rows by kind with Of or event names with Events. Rows carry a running
// sequence number, so order across kinds can be checked too. EventsAmong keeps order and repeats
// and drops names not asked for, so an exact comparison catches a doubled or swapped event while
// unrelated ones do not matter.
std::vector<std::string> EventsAmong(const RecordingJournal& journal, const std::vector<std::string>& kinds) {
  std::vector<std::string> found;
  for (const std::string& name : journal.Events()) {
    if (std::find(kinds.begin(), kinds.end(), name) != kinds.end()) found.push_back(name);
  }
  return found;
}

TEST(WindowJournal, SessionNamesTheAdapterAndEveryPollIsASample) {
  FormRig rig;
  // The adapter is plugged in after the rig is built, yet the Begin row below names it, so the
  // session must begin late enough to see it.
  rig.AddAdapter();
  for (int tick = 0; tick < 3; ++tick) {
    // The clock is moved by hand, by exactly one interval a poll, which lets the stamps of two
    // samples be compared for equality below.
    rig.clock.Advance(rig.form.kPollInterval);
    rig.form.USBTimerTimer();
  }

  ASSERT_FALSE(rig.journal.rows.empty());
  const JournalRow& begin = rig.journal.rows.front();
  ASSERT_EQ(begin.kind, Kind::Begin);
  EXPECT_EQ(begin.session.program, "uvra");
  EXPECT_FALSE(begin.session.version.empty());
  EXPECT_EQ(begin.session.adapterPath, sim::kAdapterPath);
  EXPECT_NE(begin.session.adapterStrings.find(sim::kAdapterProduct), std::string::npos);
  EXPECT_EQ(begin.stamp.seq, 0u);
  EXPECT_EQ(rig.journal.Events(), (std::vector<std::string>{"program_started", "adapter_found"}));

  // The first tick only opens the adapter; the next ones bring blocks.
  const auto polls = rig.journal.Of(Kind::Poll);
  ASSERT_EQ(polls.size(), 3u);
  EXPECT_FALSE(polls[0]->block);
  ASSERT_TRUE(polls[1]->block);
  ASSERT_TRUE(polls[2]->block);
  EXPECT_EQ(polls[2]->block->bytes, rig.form.StatusBlock.bytes);
  EXPECT_EQ(polls[2]->stamp.steady - polls[1]->stamp.steady, rig.form.kPollInterval);

  // Every row in the order it happened.
  for (std::size_t i = 1; i < rig.journal.rows.size(); ++i) {
    // A lost, doubled or reordered row breaks the step of one.
    EXPECT_EQ(rig.journal.rows[i].stamp.seq, rig.journal.rows[i - 1].stamp.seq + 1) << "row " << i;
  }
}

TEST(WindowJournal, PollsWithoutAReplyAreGapsWithOneEventEachWay) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(3);
  // Starts from a working link, so the rows below belong to the silence and the recovery only.
  rig.journal.Clear();

  rig.bus.Faults(sim::kAdapterPath).noReply = true;
  rig.Ticks(4);
  const auto gaps = rig.journal.Of(Kind::Poll);
  ASSERT_EQ(gaps.size(), 4u);
  EXPECT_TRUE(std::none_of(gaps.begin(), gaps.end(), [](const JournalRow* row) { return row->block.has_value(); }));

  rig.bus.Faults(sim::kAdapterPath).noReply = false;
  rig.Ticks(4);
  EXPECT_TRUE(rig.journal.rows.back().kind == Kind::Poll && rig.journal.rows.back().block);

  // The adapter events are in the filter to show that silence is not taken for an unplugged
  // adapter.
  EXPECT_EQ(EventsAmong(rig.journal, {"no_reply_began", "no_reply_ended", "adapter_lost", "adapter_found"}),
            (std::vector<std::string>{"no_reply_began", "no_reply_ended"}));
  const auto events = rig.journal.Of(Kind::Event);
  const auto began = std::find_if(events.begin(), events.end(), [](const JournalRow* r) { return r->name == "no_reply_began"; });
  EXPECT_EQ((*began)->detail.value("message", ""), "No reply from N-ORBE QL5 USB Adapter within 250 ms");
}

TEST(WindowJournal, NoAdapterIsNoNoReplyAndPullingItOutIsALossOnce) {
  FormRig rig;
  rig.Ticks(3);  // nothing plugged in
  // Three ticks without an adapter add no event, neither a loss nor a missing reply.
  EXPECT_EQ(rig.journal.Events(), std::vector<std::string>{"program_started"});
  EXPECT_TRUE(rig.journal.rows.front().session.adapterPath.empty());

  rig.AddAdapter();
  rig.Ticks(3);
  rig.bus.Unplug(sim::kAdapterPath);
  rig.Ticks(3);
  rig.bus.PlugIn(sim::kAdapterPath);
  rig.Ticks(3);

  // The loss is logged before the missing replies it causes, and the new adapter before the
  // silence ends. Three ticks in each state still give a single event per change.
  EXPECT_EQ(EventsAmong(rig.journal, {"adapter_found", "adapter_lost", "no_reply_began", "no_reply_ended"}),
            (std::vector<std::string>{"adapter_found", "adapter_lost", "no_reply_began", "adapter_found",
                                      "no_reply_ended"}));
}

TEST(WindowJournal, WarningAndFaultEdgesGiveOneEventEach) {
  FormRig rig;
  rig.AddAdapter();
  // The controller warns from 40 degrees and faults from 50.
  for (const float degrees : {25.0f, 45.0f, 55.0f, 45.0f, 25.0f}) {
    rig.controller.SetTrueTemperature(degrees);
    // Several polls per temperature show that a lasting state is not logged again.
    rig.Ticks(3);
  }
  // 45 begins the warning and 55 the fault, while the warning goes on; back at 45 the fault ends,
  // and at 25 the warning.
  EXPECT_EQ(EventsAmong(rig.journal, {"warning_began", "warning_ended", "fault_began", "fault_ended"}),
            (std::vector<std::string>{"warning_began", "fault_began", "fault_ended", "warning_ended"}));
}

TEST(WindowJournal, SettingsReadLogsTheBlockOnlyWhenItCameWhole) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  rig.form.ReadSettingsButtonClick();
  auto blocks = rig.journal.Of(Kind::Settings);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->name, "read");
  EXPECT_EQ(blocks[0]->outcome, "read");
  EXPECT_EQ(blocks[0]->settings.bytes, rig.controller.Settings().bytes);

  rig.journal.Clear();
  rig.settingsReply = SettingsReply(20, {0x55});  // a block cut short
  rig.form.ReadSettingsButtonClick();
  ASSERT_EQ(rig.reportedErrors.size(), 1u);
  // A partial block must not look like settings the controller holds; the failure is logged as an
  // event only, with the text that was reported.
  EXPECT_TRUE(rig.journal.Of(Kind::Settings).empty());
  const auto events = rig.journal.Of(Kind::Event);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->name, "settings_read");
  EXPECT_EQ(events[0]->detail.value("outcome", ""), rig.reportedErrors[0]);
}

TEST(WindowJournal, SettingsWriteLogsWhatWasSentWithItsVerification) {
  struct Case {
    const char* name;
    std::function<void(ExchangeRig&)> arrange;
    bool verified;
  };
  const std::vector<Case> cases = {
      {"verified", [](ExchangeRig&) {}, true},
      {"lost on the way",
       [](ExchangeRig& rig) {
         // The controller stays silent for writes with 10 in c[3], so the exchange fails there.
         rig.silentFor = [](std::span<const std::uint8_t, 64> c) { return IsWriteSettingsByte(c) && c[3] == 10; };
       },
       false},
      {"read back different",
       [](ExchangeRig& rig) {
         // Only the reply is altered, not the controller, so the bytes go out normally and the
         // comparison with the read-back fails.
         auto other = rig.controller.Settings().bytes;
         other[protocol::TSettingsBlock::kWarningTemperature] = 33;
         rig.settingsReply = SettingsReply(47, other);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeRig rig;
    rig.AddSteeredAdapter();
    rig.Connect();
    // Arranged after connecting, so the steering meets only the write.
    c.arrange(rig);
    // BytesWritten reads this trace, so traffic from before the write must go.
    rig.bus.ClearTrace();
    rig.form.WriteSettingsButtonClick();

    const auto blocks = rig.journal.Of(Kind::Settings);
    const auto written = std::find_if(blocks.begin(), blocks.end(), [](const JournalRow* r) { return r->name == "written"; });
    ASSERT_NE(written, blocks.end());
    // The block as it went out, whatever the controller made of it.
    std::array<std::optional<std::uint8_t>, protocol::TSettingsBlock::kSize> sent = BytesWritten(rig.bus.Trace());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      // A write that broke off can leave bytes unsent; those have nothing to compare with.
      if (sent[i]) {
        EXPECT_EQ((*written)->settings.bytes[i], *sent[i]) << "byte " << i;
      }
    }
    if (c.verified) {
      EXPECT_TRUE(rig.reportedErrors.empty());
      EXPECT_EQ((*written)->outcome, "verified");
    } else {
      ASSERT_EQ(rig.reportedErrors.size(), 1u);
      EXPECT_EQ((*written)->outcome, rig.reportedErrors[0]);
    }
    const auto events = rig.journal.Of(Kind::Event);
    const auto event = std::find_if(events.begin(), events.end(), [](const JournalRow* r) { return r->name == "settings_written"; });
    ASSERT_NE(event, events.end());
    EXPECT_EQ((*event)->detail.value("verification", ""), (*written)->outcome);
  }
}

TEST(WindowJournal, CalCalcLogsARecordWithTheFactorsBeforeAndAfter) {
  FormRig rig;
  protocol::WriteSingle(rig.form.StatusBlock.bytes, protocol::TStatusBlock::kBatteryVoltage, 13.0f);
  protocol::WriteSingle(rig.form.StatusBlock.bytes, protocol::TStatusBlock::kCell3Voltage, 3.2f);
  protocol::WriteSingle(rig.form.StatusBlock.bytes, protocol::TStatusBlock::kCell2Voltage, 3.3f);
  protocol::WriteSingle(rig.form.StatusBlock.bytes, protocol::TStatusBlock::kCell1Voltage, 3.25f);
  rig.form.Button1Click();

  const auto records = rig.journal.Of(Kind::Calibration);
  ASSERT_EQ(records.size(), 1u);
  const nlohmann::json& record = records[0]->detail;
  EXPECT_EQ(record["tool"].get<std::string>().rfind("uvra ", 0), 0u);
  // The record lists cell 1 first and the battery last, the reverse of the grid, so index 3 is
  // FudgeFactor4.
  EXPECT_EQ(record["factors_before"], nlohmann::json::parse("[2.0, 3.0, 4.0, 5.0]"));
  EXPECT_EQ(record["factors"].size(), 4u);
  EXPECT_EQ(record["factors"][3], model::SingleValue(rig.form.SettingsBlock.FudgeFactor4()));
  // The comparison is exact: a single 9.9 widened to double would be about 9.8999996 and fail it.
  EXPECT_EQ(record["measured"], nlohmann::json::parse("[3.3, 6.6, 9.9, 13.2]"));
  EXPECT_EQ(record["write"]["asked"], false);
  const auto events = rig.journal.Of(Kind::Event);
  ASSERT_EQ(events.back()->name, "calibrated");
  EXPECT_EQ(events.back()->detail["factors"], record["factors"]);
  EXPECT_EQ(events.back()->detail["factors_before"], record["factors_before"]);
}

TEST(WindowJournal, ClosingEndsTheSessionCleanly) {
  // Declared outside the block because the form writes its last rows while it is destroyed at the
  // closing brace.
  RecordingJournal journal;
  {
    // Supplies bus, clock and pump; declared before the form, so it is destroyed after it.
    FormRig rigWithoutLog;  // a window of its own, given the journal below
    ui::TMainForm form({.usb = rigWithoutLog.usb,
                        .clock = rigWithoutLog.clock,
                        .pump = rigWithoutLog.pump,
                        .journal = journal,
                        .program = "uvra-demo"});
  }
  ASSERT_GE(journal.rows.size(), 3u);
  EXPECT_EQ(journal.rows.front().kind, Kind::Begin);
  EXPECT_EQ(journal.rows.front().session.program, "uvra-demo");
  EXPECT_EQ(journal.Events(), (std::vector<std::string>{"program_started", "program_stopped"}));
  // End comes after program_stopped, so no event falls outside the session.
  EXPECT_EQ(journal.rows.back().kind, Kind::End);
  EXPECT_EQ(journal.rows.back().name, "closed");
}

}  // namespace
}  // namespace uitest
