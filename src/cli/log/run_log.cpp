#include "cli/log/run_log.h"

#include "cli/complain.h"
#include "cli/device/connection.h"
#include "cli/exit_status.h"
#include "cli/version.h"
#include "link/usb.h"
#include "platform/boot_clock.h"

namespace cli {
namespace {

nlohmann::json AdapterDetail(const USB::AdapterIdentity& adapter) {
  return {{"path", adapter.path}, {"manufacturer", adapter.manufacturer}, {"product", adapter.product}};
}

// The system's boot clock beside the system's steady clock, so that a
// suspend is told from a step of the wall clock; with a test's manual clock
// the boot clock follows it.
model::JournalClock ClockFor(const Environment& environment) {
  if (platform::IsSystemSteady(environment.clock)) {
    return {environment.clock, platform::SystemBoot(), environment.wallClock};
  }
  return {environment.clock, environment.wallClock};
}

}  // namespace

RunLog::RunLog(Context& context, std::string command, bool logs)
    : context_(context), command_(std::move(command)), clock_(ClockFor(context.environment)) {
  if (!logs || !context.log.file) return;
  store::WriterOptions options;
  options.file = *context.log.file;
  options.onStatus = [this](const store::LogStatus& status) {
    if (status.message.empty()) return;
    std::lock_guard lock(mutex_);
    // A failure not yet said, then what it lost at the end: the last says both.
    if (status.state == store::LogStatus::State::Lost && untoldFailure_) toTell_.pop_back();
    untoldFailure_ = status.state == store::LogStatus::State::Failing;
    toTell_.push_back(status.message);
  };
  try {
    writer_ = std::make_unique<store::LogWriter>(std::move(options));
  } catch (const std::exception& e) {
    // No thread for the writer: the run goes on without a log.
    toTell_.push_back("The bench log cannot be written: " + std::string(e.what()) + " (" +
                      context.log.file->string() + ").");
  }
}

RunLog::~RunLog() {
  if (writer_ && begun_) {
    Event(model::JournalEvent::ProgramStopped, {{"command", command_}});
    writer_->EndSession(Stamp(), "closed");
  }
  writer_.reset();
  Tell();
}

void RunLog::Begin(Session* session) {
  model::SessionInfo info{"uvra-cli", kVersion, {}, {}};
  if (session) {
    const USB::AdapterIdentity& adapter = session->Link().OpenedAdapter();
    info.adapterPath = adapter.path;
    info.adapterStrings = adapter.manufacturer + ", " + adapter.product;
  }
  writer_->BeginSession(clock_.Start(), info);
  begun_ = true;
  Event(model::JournalEvent::ProgramStarted, {{"command", command_}});
}

std::unique_ptr<Session> RunLog::Open(int& exitStatus) {
  std::string refusal;
  auto session = OpenSession(context_, exitStatus, &refusal);
  if (!writer_) return session;
  Begin(session.get());
  if (session) {
    adapterPresent_ = true;
    Event(model::JournalEvent::AdapterFound, AdapterDetail(session->Link().OpenedAdapter()));
  } else if (exitStatus == kControllerFailure) {
    // Found, but in use by another program or not to be opened.
    Event(model::JournalEvent::AdapterInUse, {{"path", AdapterPath(context_)}, {"message", refusal}});
  }
  return session;
}

void RunLog::Poll(Session& session, const Session::StatusOutcome& outcome) {
  if (!writer_) return;
  const protocol::TStatusBlock* block = outcome.block ? &*outcome.block : nullptr;
  writer_->Poll(Stamp(), block);
  // The link closes an adapter it cannot send to and opens it again on a
  // later send; one lost and found within a single send is reconnected.
  const USB& link = session.Link();
  const bool connected = link.AdapterConnected();
  if (adapterPresent_ && (!connected || link.USBError == USB::kReconnected)) {
    Event(model::JournalEvent::AdapterLost, {{"message", outcome.failure}});
    adapterPresent_ = false;
  }
  if (!adapterPresent_ && connected) {
    Event(model::JournalEvent::AdapterFound, AdapterDetail(link.OpenedAdapter()));
    adapterPresent_ = true;
  }
  for (const PollChanges::Change& change : changes_.After(block, outcome.failure)) Event(change.event, change.detail);
  Tell();
}

void RunLog::Settings(model::SettingsDirection direction, const protocol::TSettingsBlock& block,
                      const std::string& outcome) {
  if (!writer_ || !begun_) return;
  writer_->Settings(Stamp(), direction, block, outcome);
  Event(direction == model::SettingsDirection::Read ? model::JournalEvent::SettingsRead
                                                    : model::JournalEvent::SettingsWritten,
        {{"outcome", outcome}});
}

SettingsBlockReport RunLog::Report() {
  return [this](model::SettingsDirection direction, const protocol::TSettingsBlock& block, const std::string& outcome) {
    Settings(direction, block, outcome);
  };
}

void RunLog::Calibrated(const nlohmann::json& factors, const nlohmann::json& record) {
  if (!writer_ || !begun_) return;
  Event(model::JournalEvent::Calibrated, factors);
  writer_->Calibration(Stamp(), record);
}

void RunLog::Event(model::JournalEvent event, const nlohmann::json& detail) {
  writer_->Event(Stamp(), event, detail);
}

model::JournalStamp RunLog::Stamp() {
  const model::ClockReading reading = clock_.Next();
  if (!reading.change.step) return reading;
  writer_->Event(reading, model::JournalEvent::ClockStepped, {{"step_ms", reading.change.step->count()}});
  return clock_.Next();
}

void RunLog::Tell() {
  std::vector<std::string> messages;
  {
    std::lock_guard lock(mutex_);
    messages.swap(toTell_);
    untoldFailure_ = false;
  }
  for (const std::string& message : messages) Complain(context_, message);
}

}  // namespace cli
