/*
 * Fills the history chart from the bench log without holding up the window. Start, on the window's
 * thread, copies what the read needs into a reader thread; that thread fills a history of its own
 * and queues a call to Merge or Fail, so the form, the chart and state_ are touched on the
 * window's thread alone. The state leaves Waiting once, which makes a second Start harmless.
 */
#include "ui/shell/window_past.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>

#include <QEvent>
#include <QTimer>

#include "store/query/logged_past.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"

namespace ui {

QString PastNotReadText(const std::filesystem::path& file, const std::string& what) {
  return QStringLiteral("Earlier polls not shown: the bench log %1 could not be read (%2)")
      .arg(QString::fromStdString(file.string()), QString::fromStdString(what));
}

WindowPast::WindowPast(TMainForm& form, Options options) : form_(form), options_(std::move(options)) {
  if (!options_.file) {
    state_ = State::Nothing;
    return;
  }
  form_.installEventFilter(this);
}

// The reader is joined before the members go. A result it has already queued is dropped by Qt
// together with this object, its context, so neither Merge nor Fail can run afterwards.
WindowPast::~WindowPast() {
  if (reader_.joinable()) {
    reader_.request_stop();
    reader_.join();
  }
}

bool WindowPast::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::Paint && state_ == State::Waiting) {
    form_.removeEventFilter(this);
    // After the paint has been put on screen.
    QTimer::singleShot(0, this, [this] { Start(); });
  }
  return false;
}

void WindowPast::Start() {
  if (state_ != State::Waiting) return;
  form_.removeEventFilter(this);
  std::error_code error;
  // With an error code passed, a failed lookup gives false instead of throwing, and so counts as
  // no log.
  if (!options_.file || !std::filesystem::exists(*options_.file, error)) {
    state_ = State::Nothing;  // no log yet: nothing to fill
    if (done_) done_();
    return;
  }
  state_ = State::Reading;
  store::PastQuery query;
  query.before = options_.before;
  if (options_.adapterPath) query.adapterPath = options_.adapterPath();
  // On the timeline the chart's polls lie on, or will lie on.
  const model::History& live = form_.Chart->History();
  query.wallOffset = live.Empty() ? form_.WallLessBoot() : live.WallOffset();
  reader_ = std::jthread([this, query, file = *options_.file, vfs = options_.vfs](std::stop_token stop) {
    auto past = std::make_shared<model::History>();
    std::string failure;
    try {
      store::LogReader reader(file, vfs);
      store::ReadLoggedPast(reader, query, *past, stop);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // The stop request comes from the destructor, so there is nobody left to take the result.
    if (stop.stop_requested()) return;
    QMetaObject::invokeMethod(
        this,
        [this, past, failure, file] {
          if (failure.empty()) {
            Merge(*past);
          } else {
            Fail(PastNotReadText(file, failure));
          }
        },
        Qt::QueuedConnection);
  });
}

void WindowPast::Merge(model::History& past) {
  // Queuing this call was the reader's last step, so the join hardly waits.
  reader_.join();
  // Refused only after 24 hours of this run's own polls: nothing then to add.
  form_.Chart->TakeLoggedPast(past);
  state_ = State::Filled;
  if (done_) done_();
}

void WindowPast::Fail(const QString& text) {
  reader_.join();
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  form_.ShowLogNotice(text);
  state_ = State::Failed;
  if (done_) done_();
}

}  // namespace ui
