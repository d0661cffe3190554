/*
 * Turns what the window reports into journal rows, logging link and alarm states only when they
 * change. A poll runs through PollBegins, which clears the last failure, then Transacted for its
 * transactions, then Polled, which judges the result. BeginSession comes ahead of the rows of each
 * path, so the session's row is the first. The members carry the last known states from one call
 * to the next.
 */
#include "ui/window/window_journal.h"

#include <utility>

#include "link/usb_texts.h"

namespace ui {
namespace {

nlohmann::json AdapterDetail(const USB::AdapterIdentity& adapter) {
  return {{"path", adapter.path}, {"manufacturer", adapter.manufacturer}, {"product", adapter.product}};
}

}  // namespace

model::Journal& NoLog() {
  static model::NoJournal none;
  return none;
}

WindowJournal::WindowJournal(model::Journal& journal, model::JournalClock& clock, model::SessionInfo program)
    : journal_(journal), clock_(clock), program_(std::move(program)) {}

// The reading that saw a clock step stamps the ClockStepped event, so a second reading is taken
// for the caller's row.
model::JournalStamp WindowJournal::Stamp() {
  const model::ClockReading reading = clock_.Next();
  if (!reading.change.step) return reading;
  TellStep(reading);
  return clock_.Next();
}

void WindowJournal::TellStep(const model::ClockReading& reading) {
  journal_.Event(reading, model::JournalEvent::ClockStepped, {{"step_ms", reading.change.step->count()}});
}

void WindowJournal::Started() {
  sessionStamp_ = clock_.Start();
  startedStamp_ = clock_.Next();
}

// Only the first call has an effect, so the adapter is named only if that call brings an open one.
// Without an earlier Started, the stamps are taken here.
void WindowJournal::BeginSession(const USB* usb) {
  if (sessionBegun_) return;
  sessionBegun_ = true;
  if (!sessionStamp_) Started();
  model::SessionInfo info = program_;
  if (usb != nullptr && usb->AdapterConnected()) {
    const USB::AdapterIdentity& adapter = usb->OpenedAdapter();
    info.adapterPath = adapter.path;
    info.adapterStrings = adapter.manufacturer + ", " + adapter.product;
  }
  journal_.BeginSession(*sessionStamp_, info);
  journal_.Event(*startedStamp_, model::JournalEvent::ProgramStarted, nlohmann::json::object());
}

void WindowJournal::Event(model::JournalEvent event, const nlohmann::json& detail) {
  BeginSession(nullptr);
  journal_.Event(Stamp(), event, detail);
}

// Event begins the session if nothing was logged before, so there is a session to end.
void WindowJournal::Stopped() {
  Event(model::JournalEvent::ProgramStopped);
  journal_.EndSession(Stamp(), "closed");
}

void WindowJournal::Transacted(const USB& usb) {
  const bool open = usb.AdapterConnected();
  if (!sessionBegun_ && open) BeginSession(&usb);  // the session names the adapter the first poll opened
  // The first failure of the poll is kept; later ones do not replace it.
  if (usb.USBError != USB::kExchanged && pollFailure_.empty()) pollFailure_ = usb.USBStatusText;
  // A search that found the adapter again may follow a loss in the same transaction.
  const bool reopened = usb.USBError == USB::kReconnected;
  // With adapterOpen_ and open both true, a reconnect still logs AdapterLost and then
  // AdapterFound, though comparing the two flags alone would show no change.
  if (adapterOpen_ && (!open || reopened)) Event(model::JournalEvent::AdapterLost, {{"message", usb.USBStatusText}});
  if (open && (!adapterOpen_ || reopened)) Event(model::JournalEvent::AdapterFound, AdapterDetail(usb.OpenedAdapter()));
  adapterOpen_ = open;
  const bool inUse = !open && usb.USBStatusText == usb_texts::kInUse;
  // One event for a run of in-use results; the next needs a different result in between.
  if (inUse && !inUseSaid_) Event(model::JournalEvent::AdapterInUse, {{"message", usb.USBStatusText}});
  inUseSaid_ = inUse;
}

void WindowJournal::PollBegins(const USB& usb) {
  openAtPoll_ = usb.AdapterConnected();
  pollFailure_.clear();
}

void WindowJournal::Polled(const model::ClockReading& reading, const protocol::TStatusBlock* block) {
  BeginSession(nullptr);
  if (reading.change.step) {
    TellStep(reading);
    journal_.Poll(clock_.Next(), block);
  } else {
    journal_.Poll(reading, block);
  }
  // While answering_ is unset it differs from both true and false: a first failed poll on an open
  // adapter logs NoReplyBegan, but a first good one logs no NoReplyEnded. Ten failed polls in a
  // row log one event.
  if (block == nullptr) {
    // A poll before the adapter was open could not have had a reply: the
    // adapter's own events tell of that.
    if (openAtPoll_ && answering_ != false) {
      Event(model::JournalEvent::NoReplyBegan,
            {{"message", pollFailure_.empty() ? std::string("no status block in the reply") : pollFailure_}});
      answering_ = false;
    }
    return;
  }
  if (answering_ == false) Event(model::JournalEvent::NoReplyEnded);
  answering_ = true;
  const std::uint8_t flags = block->StateFlags();
  const bool warning = (flags & protocol::TStatusBlock::kWarningBit) != 0;
  const bool fault = (flags & protocol::TStatusBlock::kFaultBit) != 0;
  // Both flags start as false, so a warning already set in the first block is logged as begun.
  // Polls without a block return earlier and leave the flags alone, so a warning that lasts across
  // a gap is not logged twice.
  if (warning != warning_) {
    Event(warning ? model::JournalEvent::WarningBegan : model::JournalEvent::WarningEnded, {{"state_flags", flags}});
  }
  if (fault != fault_) {
    Event(fault ? model::JournalEvent::FaultBegan : model::JournalEvent::FaultEnded, {{"state_flags", flags}});
  }
  warning_ = warning;
  fault_ = fault;
}

void WindowJournal::SettingsRead(const model::SettingsReadOutcome& outcome, const protocol::TSettingsBlock& block) {
  // A block that did not come whole is not the controller's: only its failure is kept.
  const std::string words = outcome.Succeeded() ? std::string("read") : outcome.FailureMessage();
  if (outcome.Succeeded()) {
    BeginSession(nullptr);
    journal_.Settings(Stamp(), model::SettingsDirection::Read, block, words);
  }
  Event(model::JournalEvent::SettingsRead, {{"outcome", words}});
}

void WindowJournal::SettingsWritten(const model::SettingsImage& sent, std::string_view verification) {
  protocol::TSettingsBlock block;
  block.bytes = sent;
  // Comes before Stamp, because beginning the session may itself take clock readings, which must
  // precede this row's.
  BeginSession(nullptr);
  journal_.Settings(Stamp(), model::SettingsDirection::Written, block, verification);
  Event(model::JournalEvent::SettingsWritten, {{"verification", verification}});
}

void WindowJournal::Calibrated(WindowCalibration calibration) {
  BeginSession(nullptr);
  // One stamp serves the record's time and its row; the event below takes a later one.
  const model::JournalStamp stamp = Stamp();
  calibration.time = stamp.utc;
  calibration.tool = program_.program + " " + program_.version;
  journal_.Calibration(stamp, CalibrationLogRecord(calibration));
  Event(model::JournalEvent::Calibrated, CalibrationFactorsDetail(calibration));
}

}  // namespace ui
