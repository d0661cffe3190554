#pragma once
// One uvra-cli run's entry in the bench log: a session with the program, its
// version and the adapter, every poll (a poll without a reply too), the
// program's start and stop, the adapter found, lost or in use, gaps without
// replies, warnings and faults, settings blocks read and written, and
// calibrations. Every call only hands its rows to the log's writer thread: a
// log that cannot be written never holds up or fails the command, and is
// said once on standard error, between the command's own lines.

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/device/session.h"
#include "cli/log/poll_changes.h"
#include "cli/settings/write_verified.h"
#include "model/journal/journal_clock.h"
#include "protocol/settings_block.h"
#include "store/writer/log_writer.h"

namespace cli {

class RunLog {
 public:
  // `command` names the subcommand in the start event; `logs` false keeps
  // nothing (a run that is only a glance), as does logging switched off.
  RunLog(Context& context, std::string command, bool logs = true);
  // Logs the program's stop, ends the session, writes what is queued and
  // says what the log has to tell.
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // OpenSession, with the session begun and the adapter found or refused logged.
  std::unique_ptr<Session> Open(int& exitStatus);
  // One poll and what it changed; the adapter lost or found again by the link.
  void Poll(Session& session, const Session::StatusOutcome& outcome);
  // A settings block with the outcome in plain words (verified, the row that differs, ...).
  void Settings(model::SettingsDirection direction, const protocol::TSettingsBlock& block,
                const std::string& outcome);
  // Settings, for the write that settings write, settings set and calibrate share.
  SettingsBlockReport Report();
  // The factors before and after, and the record `calibrate --record` writes.
  void Calibrated(const nlohmann::json& factors, const nlohmann::json& record);
  // Says on standard error what the log had to tell since the last call, each once.
  void Tell();

 private:
  void Event(model::JournalEvent event, const nlohmann::json& detail);
  void Begin(Session* session);
  // The next row's stamp; a step of the wall clock it sees is logged first.
  model::JournalStamp Stamp();

  Context& context_;
  std::string command_;
  model::JournalClock clock_;
  std::mutex mutex_;
  std::vector<std::string> toTell_;  // filled by the writer thread
  bool untoldFailure_ = false;       // toTell_ ends with a failure
  std::unique_ptr<store::LogWriter> writer_;
  bool begun_ = false;
  bool adapterPresent_ = false;
  PollChanges changes_;
};

}  // namespace cli
