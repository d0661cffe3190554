#pragma once
// The window's bench log: the file store::LogLocation names (UVRA_LOG may
// name another, or `off` for none), written by a store::LogWriter on its own
// thread, which opens the file only with the first row. What the writer says
// about the file (a failure, the file written again, a damaged file moved
// aside) goes to stderr once and, on the window's thread, to the notice the
// window shows in its chart area.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "model/journal/journal.h"
#include "store/location/log_location.h"
#include "store/writer/log_status.h"
#include "store/writer/log_writer.h"

namespace ui {

// uvra, or uvra-demo for the simulated bench: as stderr and the log's sessions name it.
const char* ProgramName(store::LogKind kind);

// The notice for a status the writer reported, given whether the last one
// was a failure: a failure's words stay until the file is written again.
QString LogNoticeText(const store::LogStatus& status, bool failing);

class WindowLog {
 public:
  using NoticeSink = std::function<void(const QString& text)>;

  // Made on the window's thread, before the window; `writer` is for tests
  // (a fault-injecting file system, short retries).
  explicit WindowLog(store::LogKind kind, const store::EnvironmentLookup& environment = store::ProcessEnvironment,
                     store::WriterOptions writer = {});
  ~WindowLog();
  WindowLog(const WindowLog&) = delete;
  WindowLog& operator=(const WindowLog&) = delete;

  model::Journal& Journal();
  // The log's file; none when logging is off or no folder is known.
  const std::optional<std::filesystem::path>& File() const { return file_; }

  // Where the notices go from now on; run on the window's thread.
  void ShowNoticesWith(NoticeSink sink);

 private:
  void Shown(const store::LogStatus& status);

  const char* program_;
  // Declared before the writer: its last reports, queued to the relay,
  // find it still there while the writer closes.
  QObject relay_;
  NoticeSink sink_;
  bool failing_ = false;
  std::optional<std::filesystem::path> file_;
  model::NoJournal off_;
  std::unique_ptr<store::LogWriter> writer_;
};

}  // namespace ui
