#include "ui/chart/history_chart.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "model/history/history_csv.h"

namespace ui {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr int kStripHeight = 24;   // span buttons and legend
constexpr int kAxisWidth = 64;     // value labels left of the panes
constexpr int kTimeAxisHeight = 18;
constexpr int kPaneGap = 6;
constexpr std::array<int, HistoryChart::kPaneCount> kPaneWeights = {3, 2, 2, 2};

constexpr milliseconds kShortestSpan = 10s;
constexpr milliseconds kLongestSpan = std::chrono::days{31};

struct SpanChoice {
  const char* label;
  milliseconds span;
};
constexpr std::array<SpanChoice, 5> kSpanChoices = {{{"10 min", 10min},
                                                     {"1 h", 1h},
                                                     {"8 h", 8h},
                                                     {"24 h", 24h},
                                                     {"All", HistoryChart::kAll}}};

}  // namespace

std::function<model::WallTime()> WallClockOn(const platform::Clock& clock) {
  const auto wallStart = std::chrono::floor<milliseconds>(std::chrono::system_clock::now());
  const platform::TimePoint steadyStart = clock.Now();
  return [&clock, wallStart, steadyStart] {
    return wallStart + std::chrono::duration_cast<milliseconds>(clock.Now() - steadyStart);
  };
}

HistoryChart::HistoryChart(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  CreateSpanButtons();
  hide();  // until the window has room for it
}

void HistoryChart::CreateSpanButtons() {
  spanButtons_ = new QButtonGroup(this);
  int x = 0;
  for (std::size_t i = 0; i < kSpanChoices.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(kSpanChoices[i].label));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->adjustSize();
    button->setGeometry(x, 1, std::max(button->width(), 44), kStripHeight - 2);
    x += button->width() + 2;
    spanButtons_->addButton(button, static_cast<int>(i));
  }
  connect(spanButtons_, &QButtonGroup::idClicked, this,
          [this](int id) { SetSpan(kSpanChoices[static_cast<std::size_t>(id)].span); });
  CheckSpanButton();
}

void HistoryChart::CheckSpanButton() {
  for (std::size_t i = 0; i < kSpanChoices.size(); ++i) {
    if (kSpanChoices[i].span == span_) spanButtons_->button(static_cast<int>(i))->setChecked(true);
  }
  if (spanButtons_->checkedButton() != nullptr &&
      kSpanChoices[static_cast<std::size_t>(spanButtons_->checkedId())].span != span_) {
    // A zoom between the choices: none of them is checked.
    spanButtons_->setExclusive(false);
    spanButtons_->checkedButton()->setChecked(false);
    spanButtons_->setExclusive(true);
  }
}

void HistoryChart::Record(const protocol::TStatusBlock* block) {
  const model::WallTime now = services_.now();
  const bool wasEmpty = history_.Empty();
  const model::WallTime previous = history_.Newest();
  const model::WallTime oldest = history_.Oldest();
  const model::WallTime oldestFull = history_.OldestFullResolution();
  if (block != nullptr) {
    history_.Append(now, *block);
  } else {
    history_.AppendGap(now);
  }
  // Whether the columns of the last repaint are what the screen shows,
  // without an earlier poll still to be drawn.
  const bool columnsShown = !unpaintedPoll_;
  unpaintedPoll_ = true;
  if (wasEmpty) {
    cache_.columnsValid = false;
  } else {
    NoteChanged(changedNewest_, history_.Newest(), history_.Newest());
    // Samples folded into their minute move to the minute's start; minutes
    // older than the history keeps drop off.
    if (history_.OldestFullResolution() != oldestFull) {
      NoteChanged(changedOldest_, std::chrono::floor<std::chrono::minutes>(oldestFull),
                  history_.OldestFullResolution());
    }
    if (history_.Oldest() != oldest) {
      NoteChanged(changedOldest_, std::min(oldest, history_.Oldest()), std::max(oldest, history_.Oldest()));
    }
  }
  if (!CanBeSeen()) return;
  if (!following_ && (now < ViewFrom() || now >= ViewTo())) return;
  const PollChange change = ChangedByPoll(block, previous, columnsShown);
  // The toolkit moves the pixels on screen, the plot's and the time labels'
  // below it; the plot's own image moves along at the repaint. The plot's
  // first and last columns stay: they hold the panes' frames.
  if (change.shift > 0) {
    const QRect plot = PlotRect();
    scroll(-change.shift, 0, QRect(plot.left() + 1, plot.top(), plot.width() - 2, height() - plot.top()));
  }
  shownFrom_ = ViewFrom();
  update(change.region);
}

bool HistoryChart::CanBeSeen() const {
  const QWidget* top = window();
  return isVisible() && !top->isMinimized() && !visibleRegion().isEmpty();
}

void HistoryChart::PlaceIn(const QRect& area) {
  const bool room = area.width() >= kMinimumSize.width() && area.height() >= kMinimumSize.height();
  if (room) {
    setGeometry(area);
    show();
  } else {
    hide();
  }
}

void HistoryChart::SetSpan(milliseconds span) {
  span_ = span;
  if (span_ == kAll) following_ = true;
  CheckSpanButton();
  if (!following_) SetViewEnd(end_);
  update();
}

void HistoryChart::FollowNewest() {
  following_ = true;
  update();
}

void HistoryChart::NoteChanged(std::optional<std::pair<model::WallTime, model::WallTime>>& range,
                               model::WallTime from, model::WallTime to) {
  if (range) {
    range->first = std::min(range->first, from);
    range->second = std::max(range->second, to);
  } else {
    range.emplace(from, to);
  }
}

long long HistoryChart::ColumnMs() const {
  const long long columns = std::max(1, PlotRect().width());
  return std::max(1LL, (EffectiveSpan().count() + columns - 1) / columns);
}

milliseconds HistoryChart::EffectiveSpan() const {
  if (span_ != kAll) return span_;
  return std::max<milliseconds>(10min, history_.Newest() - history_.Oldest());
}

model::WallTime HistoryChart::ViewTo() const {
  if (!following_) return end_;
  // Past the newest sample, so that it is in view, on a whole column, and a
  // column more: the plot's last column lies under the panes' frames.
  const long long w = ColumnMs();
  const long long past = (history_.Newest() + 1ms).time_since_epoch().count();
  const long long snapped = (past / w + (past % w > 0 ? 1 : 0)) * w;
  return model::WallTime{milliseconds{snapped + w}};
}

model::WallTime HistoryChart::ViewFrom() const {
  return ViewTo() - milliseconds{ColumnMs() * std::max(1, PlotRect().width())};
}

void HistoryChart::SetViewEnd(model::WallTime end) {
  const model::WallTime newest = history_.Newest() + 1ms;
  if (end >= newest) {
    following_ = true;
    return;
  }
  following_ = false;
  // Never further back than the oldest sample at the right edge.
  end_ = std::max(end, history_.Oldest() + 1ms);
}

QRect HistoryChart::PlotRect() const {
  return QRect(kAxisWidth, kStripHeight + 2, width() - kAxisWidth - 8, height() - kStripHeight - 2 - kTimeAxisHeight);
}

QRect HistoryChart::PaneRect(Pane pane) const {
  const QRect plot = PlotRect();
  int total = 0;
  for (const int w : kPaneWeights) total += w;
  const int usable = plot.height() - kPaneGap * (kPaneCount - 1);
  int top = plot.top();
  for (int i = 0; i < kPaneCount; ++i) {
    const int h = usable * kPaneWeights[static_cast<std::size_t>(i)] / total;
    if (i == static_cast<int>(pane)) return QRect(plot.left(), top, plot.width(), h);
    top += h + kPaneGap;
  }
  return {};
}

QColor HistoryChart::CellColour(int cell) {
  static const std::array<QColor, 4> kColours = {QColor(0x1F, 0x77, 0xB4), QColor(0xE6, 0x7E, 0x0E),
                                                 QColor(0x2C, 0xA0, 0x2C), QColor(0x94, 0x67, 0xBD)};
  return kColours[static_cast<std::size_t>(std::clamp(cell, 1, 4) - 1)];
}

void HistoryChart::wheelEvent(QWheelEvent* event) {
  const QRect plot = PlotRect();
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0 || plot.width() <= 0) return;
  const double fraction = std::clamp((event->position().x() - plot.left()) / plot.width(), 0.0, 1.0);
  const milliseconds span = EffectiveSpan();
  const model::WallTime pointer = ViewFrom() + milliseconds{static_cast<long long>(fraction * span.count())};
  const double factor = std::pow(1.25, -steps);
  const milliseconds zoomed = std::clamp(milliseconds{static_cast<long long>(span.count() * factor)}, kShortestSpan,
                                         kLongestSpan);
  span_ = zoomed;
  CheckSpanButton();
  SetViewEnd(pointer + milliseconds{static_cast<long long>((1.0 - fraction) * zoomed.count())});
  update();
  event->accept();
}

void HistoryChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = event->position().toPoint();
  dragEnd_ = ViewTo();
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
    const int dx = at.x() - dragFrom_->x();
    const double msPerPx = static_cast<double>(EffectiveSpan().count()) / std::max(1, PlotRect().width());
    if (span_ == kAll) span_ = EffectiveSpan();  // a pan leaves "all"
    SetViewEnd(dragEnd_ - milliseconds{static_cast<long long>(dx * msPerPx)});
    CheckSpanButton();
  }
  hoverX_ = PlotRect().contains(at) ? std::optional<int>(at.x()) : std::nullopt;
  update();
}

void HistoryChart::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

void HistoryChart::mouseDoubleClickEvent(QMouseEvent*) { FollowNewest(); }

void HistoryChart::leaveEvent(QEvent*) {
  hoverX_.reset();
  update();
}

void HistoryChart::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* inView = menu.addAction(tr("Save samples in view as CSV..."));
  QAction* all = menu.addAction(tr("Save all samples as CSV..."));
  QAction* png = menu.addAction(tr("Save chart as PNG..."));
  menu.addSeparator();
  QAction* clear = menu.addAction(tr("Clear history..."));
  const bool empty = history_.Empty();
  inView->setEnabled(!empty);
  all->setEnabled(!empty);
  clear->setEnabled(!empty);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == inView || chosen == all) {
    const QString path = QFileDialog::getSaveFileName(this, chosen->text(), QStringLiteral("uvra-history.csv"),
                                                      tr("CSV files (*.csv)"));
    if (!path.isEmpty()) SaveCsv(path, chosen == inView);
  } else if (chosen == png) {
    const QString path = QFileDialog::getSaveFileName(this, png->text(), QStringLiteral("uvra-history.png"),
                                                      tr("PNG images (*.png)"));
    if (!path.isEmpty()) SavePng(path);
  } else if (chosen == clear) {
    AskAndClear();
  }
}

bool HistoryChart::SaveCsv(const QString& path, bool inViewOnly) {
  std::ostringstream text;
  if (inViewOnly) {
    model::WriteHistoryCsv(text, history_, ViewFrom(), ViewTo() - 1ms);
  } else {
    model::WriteHistoryCsv(text, history_, history_.Oldest(), history_.Newest());
  }
  const std::string bytes = text.str();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file.flush()) {
    services_.showMessage(("History not saved: " + file.errorString() + " (" + path + ")").toStdString());
    return false;
  }
  return true;
}

bool HistoryChart::SavePng(const QString& path) {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  render(&image);  // the span buttons too
  if (!image.save(path, "PNG")) {
    services_.showMessage(("Chart not saved: the picture could not be written to " + path).toStdString());
    return false;
  }
  return true;
}

void HistoryChart::AskAndClear() {
  if (history_.Empty()) return;
  if (!services_.askQuestion("Clear the history? Every sample kept so far will be lost.")) return;
  history_.Clear();
  cache_.columnsValid = false;
  following_ = true;
  update();
}

}  // namespace ui
