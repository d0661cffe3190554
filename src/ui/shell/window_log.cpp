/*
 * Picks the log file, starts a writer when there is one, and passes its status to stderr and,
 * through a queued call, to the notice sink. Without a file, Journal hands out off_, so callers
 * need no check of their own.
 */
#include "ui/shell/window_log.h"

#include <cstdio>
#include <utility>

namespace ui {

const char* ProgramName(store::LogKind kind) { return kind == store::LogKind::Demo ? "uvra-demo" : "uvra"; }

QString LogNoticeText(const store::LogStatus& status, bool failing) {
  if (status.state != store::LogStatus::State::Logging) return QString::fromStdString(status.message);
  // Written again after a failure: the failure's words go, the rest is on stderr.
  if (failing) return {};
  return QString::fromStdString(status.message);
}

WindowLog::WindowLog(store::LogKind kind, const store::EnvironmentLookup& environment, store::WriterOptions writer)
    : program_(ProgramName(kind)), file_(store::LogLocation(kind, environment)) {
  if (!file_) {
    // With UVRA_LOG set, having no file is passed over without a line.
    if (!environment("UVRA_LOG")) {
      std::fprintf(stderr, "%s: no folder for the bench log is known; nothing is logged\n", program_);
    }
    return;
  }
  writer.file = *file_;
  writer.onStatus = [this](const store::LogStatus& status) {
    // Said once on the writer's thread; the window is told on its own.
    if (!status.message.empty()) std::fprintf(stderr, "%s: %s\n", program_, status.message.c_str());
    // The call carries its own copy of the status, since it runs after this callback may have
    // returned.
    QMetaObject::invokeMethod(&relay_, [this, status] { Shown(status); }, Qt::QueuedConnection);
  };
  writer_ = std::make_unique<store::LogWriter>(std::move(writer));
}

WindowLog::~WindowLog() = default;

model::Journal& WindowLog::Journal() {
  if (writer_) return *writer_;
  return off_;
}

void WindowLog::ShowNoticesWith(NoticeSink sink) { sink_ = std::move(sink); }

void WindowLog::Shown(const store::LogStatus& status) {
  const QString text = LogNoticeText(status, failing_);
  // Updated after the text is made, which depends on the previous state: the first Logging status
  // after a failure gives an empty text, the next one its message.
  failing_ = status.state != store::LogStatus::State::Logging;
  if (sink_) sink_(text);
}

}  // namespace ui
