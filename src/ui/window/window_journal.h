#pragma once
// What the window tells the bench log, free of Qt: the session, every poll,
// and the events read from the link and the status blocks as they change
// (the adapter found, lost or in use; no reply; warning; fault), the settings
// blocks read and written and the calibrations. Each call stamps its rows and
// hands them to the journal; nothing here waits for a disk.
//
// The session's row is held back until the first thing to log, normally the
// first poll, so that it names the adapter that poll opened; its stamp is the
// one taken at start.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "link/usb.h"
#include "model/device/exchange.h"
#include "model/journal/journal.h"
#include "model/journal/journal_clock.h"
#include "platform/clock.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "ui/window/calibration_log_record.h"

namespace ui {

// The journal that drops everything, for a window given none.
model::Journal& NoLog();

class WindowJournal {
 public:
  // `clock` is the window's: the same readings stamp the history's polls.
  WindowJournal(model::Journal& journal, model::JournalClock& clock, model::SessionInfo program);

  // The program has started: the session's first stamps.
  void Started();
  // The program ends cleanly: the stop event and the session's end.
  void Stopped();

  // After every transaction: the adapter found, lost or in use.
  void Transacted(const USB& usb);
  // Before a poll's first transaction.
  void PollBegins(const USB& usb);
  // A poll's outcome, stamped with the reading the history took: the status
  // block it brought, or null for none.
  void Polled(const model::ClockReading& reading, const protocol::TStatusBlock* block);

  // A settings read, and the block when it came whole.
  void SettingsRead(const model::SettingsReadOutcome& outcome, const protocol::TSettingsBlock& block);
  // A settings write: what was sent and how its verification went.
  void SettingsWritten(const model::SettingsImage& sent, std::string_view verification);
  // New factors computed: the record, stamped here with the time and the
  // program, and the event with the factors before and after.
  void Calibrated(WindowCalibration calibration);

 private:
  void BeginSession(const USB* usb);
  void Event(model::JournalEvent event, const nlohmann::json& detail = nlohmann::json::object());
  // The next row's stamp; a step of the wall clock seen by it is logged first.
  model::JournalStamp Stamp();
  void TellStep(const model::ClockReading& reading);

  model::Journal& journal_;
  model::JournalClock& clock_;
  model::SessionInfo program_;
  // The stamps taken at start, until the session's row is written.
  std::optional<model::JournalStamp> sessionStamp_;
  std::optional<model::JournalStamp> startedStamp_;
  bool sessionBegun_ = false;

  bool adapterOpen_ = false;
  bool inUseSaid_ = false;
  // At the start of the running poll: whether the adapter was open, and the
  // first failure of its transactions.
  bool openAtPoll_ = false;
  std::string pollFailure_;
  // Unknown until the first poll that could have had a reply.
  std::optional<bool> answering_;
  bool warning_ = false;
  bool fault_ = false;
};

}  // namespace ui
