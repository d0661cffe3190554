#include "ui/chart/history_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QByteArray>
#include <QBuffer>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>

#include "model/history/history_csv.h"
#include "ui/whole_file_save.h"

namespace ui {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr milliseconds kShortestSpan = 10s;
constexpr milliseconds kLongestSpan = std::chrono::days{31};

// Whole milliseconds per column, enough for `span` over `columns`.
long long ColumnMsFor(milliseconds span, int columns) {
  const long long count = std::max(1, columns);
  return std::max(1LL, (span.count() + count - 1) / count);
}

// The start of the column of `t` on a grid of `w` milliseconds per column.
model::WallTime ColumnStart(model::WallTime t, long long w) {
  const long long ms = t.time_since_epoch().count();
  const long long floored = ms / w - ((ms % w != 0 && ms < 0) ? 1 : 0);
  return model::WallTime{milliseconds{floored * w}};
}

struct SpanChoice {
  const char* label;
  milliseconds span;
  const char* tip;
  Qt::Key key;  // with Ctrl
};
constexpr std::array<SpanChoice, 5> kSpanChoices = {{{"10 min", 10min, "The last 10 minutes", Qt::Key_1},
                                                     {"1 h", 1h, "The last hour", Qt::Key_2},
                                                     {"8 h", 8h, "The last 8 hours", Qt::Key_3},
                                                     {"24 h", 24h, "The last 24 hours", Qt::Key_4},
                                                     {"All", HistoryChart::kAll, "Every sample held", Qt::Key_5}}};

QKeySequence SpanKey(const SpanChoice& choice) { return QKeySequence(Qt::CTRL | choice.key); }

}  // namespace

std::function<model::PollTime()> WallClockOn(model::JournalClock& clock) {
  return [&clock] { return clock.Next().poll; };
}

HistoryChart::HistoryChart(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  CreateSpanButtons();
  CreateMenuKeys();
  hide();  // until the window has room for it
}

void HistoryChart::CreateMenuKeys() {
  // Only while the pointer is over the chart: elsewhere the keys open the
  // menu of the control that has the focus.
  for (const QKeySequence& key : {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    connect(shortcut, &QShortcut::activated, this, [this] {
      const QPoint pointer = mapFromGlobal(QCursor::pos());
      const QPoint at = rect().contains(pointer) ? pointer : PlotRect().center();
      QContextMenuEvent event(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
      contextMenuEvent(&event);
    });
    menuKeys_.push_back(shortcut);
  }
}

void HistoryChart::EnableMenuKeys(bool enabled) {
  for (QShortcut* shortcut : menuKeys_) shortcut->setEnabled(enabled);
}

void HistoryChart::AddSpanActions(QMenu& menu) {
  for (std::size_t i = 0; i < kSpanChoices.size(); ++i) {
    QAbstractButton* button = spanButtons_->button(static_cast<int>(i));
    QAction* action = menu.addAction(QString::fromLatin1(kSpanChoices[i].tip));
    action->setShortcut(SpanKey(kSpanChoices[i]));
    action->setCheckable(true);
    action->setChecked(button->isChecked());
    connect(action, &QAction::triggered, button, &QAbstractButton::click);
  }
  menu.addSeparator();
}

void HistoryChart::CreateSpanButtons() {
  spanButtons_ = new QButtonGroup(this);
  int x = 0;
  for (std::size_t i = 0; i < kSpanChoices.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(kSpanChoices[i].label));
    button->setCheckable(true);
    // Reached by its shortcut while the window is active, never by Tab: the
    // window's tab order stays its five controls.
    button->setFocusPolicy(Qt::NoFocus);
    const QKeySequence key = SpanKey(kSpanChoices[i]);
    button->setToolTip(QStringLiteral("%1 (%2)\nChart menu: right-click, or Shift+F10 or the menu key over the chart")
                           .arg(QString::fromLatin1(kSpanChoices[i].tip), key.toString(QKeySequence::NativeText)));
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    button->setAutoRaise(true);
    button->adjustSize();
    button->setGeometry(x, 1, std::max(button->width(), 44), kChartStripHeight - 2);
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

void HistoryChart::Record(const protocol::TStatusBlock* block) { Record(services_.now(), block); }

void HistoryChart::Record(const model::PollTime& time, const protocol::TStatusBlock* block) {
  if (pause_ && lastPoll_ && !history_.Empty()) history_.AppendAbsence(*lastPoll_, time, *pause_);
  pause_.reset();
  lastPoll_ = time;
  const bool wasEmpty = history_.Empty();
  const milliseconds offset = history_.WallOffset();
  const model::WallTime newestBefore = history_.Newest();
  const model::WallTime oldest = history_.Oldest();
  const model::WallTime oldestFull = history_.OldestFullResolution();
  if (block != nullptr) {
    history_.Append(time, *block);
  } else {
    history_.AppendGap(time);
  }
  // Every time shown moved by the step: a view held still keeps its samples.
  const milliseconds relabelled = history_.WallOffset() - offset;
  if (!wasEmpty && relabelled != 0ms) {
    end_ += relabelled;
    dragEnd_ += relabelled;
    shownFrom_ += relabelled;
    events_.Shift(relabelled);
  }
  const model::WallTime previous = newestBefore + relabelled;
  const model::WallTime now = history_.Newest();
  // Whether the columns of the last repaint are what the screen shows,
  // without an earlier poll still to be drawn.
  const bool columnsShown = !unpaintedPoll_;
  unpaintedPoll_ = true;
  if (wasEmpty || relabelled != 0ms) {
    picture_.Invalidate();
  } else {
    // From the poll before: a warning or fault that goes on shades the
    // columns between the two (when zoomed in, polls lie columns apart).
    picture_.NoteNewest(previous, now);
    // Samples folded into their minute move to the minute's start; minutes
    // older than the history keeps drop off.
    if (history_.OldestFullResolution() != oldestFull) {
      picture_.NoteOldest(history_.FoldedTo(oldestFull), history_.OldestFullResolution());
    }
    if (history_.Oldest() != oldest) {
      picture_.NoteOldest(std::min(oldest, history_.Oldest()), std::max(oldest, history_.Oldest()));
    }
  }
  if (!CanBeSeen()) return;
  if (!following_ && (now < ViewFrom() || now >= ViewTo())) return;
  const PollChange change = ChangedByPoll(picture_.Shown(shownFrom_, columnsShown),
                                          {.layout = ChartLayout(size()),
                                           .lineHeight = QFontMetrics(font()).height(),
                                           .titleWidths = picture_.TitleWidths(font()),
                                           .columnMs = ColumnMs(),
                                           .paletteKey = palette().cacheKey(),
                                           .readOut = hoverX_.has_value(),
                                           .from = ViewFrom(),
                                           .block = block,
                                           .previous = previous,
                                           .newest = history_.Newest(),
                                           .changedOldest = picture_.ChangedOldest()});
  // The toolkit moves the pixels on screen, the plot's and the time labels'
  // below it; the plot's own image moves along at the repaint. The plot's
  // first and last columns stay: they hold the panes' frames.
  if (change.shift > 0) {
    const QRect plot = PlotRect();
    scroll(-change.shift, 0, QRect(plot.left() + 1, plot.top(), plot.width() - 2, height() - plot.top()));
  }
  shownFrom_ = ViewFrom();
  update(WithMarkersIn(change.region));
}

QRegion HistoryChart::WithMarkersIn(const QRegion& region) const {
  // The rows a poll's lines reach may leave out the bottom of the plot,
  // where the markers of the columns it draws stand.
  if (events_.All().empty() || region.isEmpty()) return region;
  const QRect bounds = region.boundingRect();
  const QRect plot = PlotRect();
  QRegion with = region;
  for (const EventMarker& marker : Markers()) {
    const QRect r = EventMarkerRect(plot, marker.x);
    if (r.left() <= bounds.right() && r.right() >= bounds.left()) with += r;
  }
  return with;
}

bool HistoryChart::TakeLoggedPast(model::History& past) {
  const bool wasEmpty = history_.Empty();
  const milliseconds offset = history_.WallOffset();
  if (!history_.TakeOlder(past)) return false;
  // An empty history takes the past's offset: a view held still moves with it.
  const milliseconds relabelled = wasEmpty ? 0ms : history_.WallOffset() - offset;
  end_ += relabelled;
  picture_.Invalidate();
  update();
  return true;
}

bool HistoryChart::CanBeSeen() const {
  const QWidget* top = window();
  return isVisible() && !top->isMinimized() && !visibleRegion().isEmpty();
}

void HistoryChart::PlaceIn(const QRect& area) {
  const bool room = area.width() >= kMinimumSize.width() && area.height() >= kMinimumSize.height();
  if (room) {
    setGeometry(area);
    PlaceNotice();
    show();
  } else {
    hide();
  }
}

void HistoryChart::SetNotice(const QString& text) {
  if (notice_ == nullptr) {
    if (text.isEmpty()) return;
    notice_ = new QLabel(this);
    notice_->setAutoFillBackground(true);
    notice_->setBackgroundRole(QPalette::Base);
    notice_->setMargin(2);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the chart's drag and hover go on beneath it
  }
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
  PlaceNotice();
}

QString HistoryChart::Notice() const { return notice_ != nullptr && !notice_->isHidden() ? notice_->text() : QString(); }

void HistoryChart::PlaceNotice() {
  if (notice_ == nullptr) return;
  // Over the oldest end of the first pane, which a poll seldom repaints.
  const QRect plot = PlotRect();
  notice_->adjustSize();
  notice_->setGeometry(plot.left() + 4, plot.top() + 2, std::min(notice_->width(), std::max(0, plot.width() - 8)),
                       notice_->height());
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

long long HistoryChart::ColumnMs() const {
  if (const auto fitted = FittedColumnMs()) return *fitted;
  return ColumnMsFor(EffectiveSpan(), PlotRect().width());
}

std::optional<long long> HistoryChart::FittedColumnMs() const {
  const int width = PlotRect().width();
  if (!following_ || history_.Empty() || width < 3) return std::nullopt;
  // The chosen span's own columns are the last step: once the newest sample
  // reaches the plot's last column (under the panes' frames) at them, the
  // view follows it at the right edge. Both views lie on the same column
  // grid, so that change moves the plot on by a column, as any poll may.
  const long long full = span_ == kAll ? std::numeric_limits<long long>::max() : ColumnMsFor(span_, width);
  const model::WallTime oldest = history_.Oldest();
  const model::WallTime newest = history_.Newest();
  // Samples that fill the span at its own columns need no steps tried: the
  // common case, looked at several times a poll.
  if (span_ != kAll && newest >= ColumnStart(oldest, full) + milliseconds{full * (width - 2)}) return std::nullopt;
  for (long long w = ColumnMsFor(kShortestSpan, width);; w += std::max(1LL, w / 4)) {
    const long long columns = std::min(w, full);
    // The oldest sample in the plot's second column, the newest before its last.
    const model::WallTime from = ColumnStart(oldest, columns) - milliseconds{columns};
    if (newest < from + milliseconds{columns * (width - 1)}) return columns;
    if (columns == full) return std::nullopt;
  }
}

milliseconds HistoryChart::EffectiveSpan() const {
  if (const auto fitted = FittedColumnMs()) return milliseconds{*fitted * std::max(1, PlotRect().width())};
  if (span_ != kAll) return span_;
  return std::max<milliseconds>(10min, history_.Newest() - history_.Oldest());
}

model::WallTime HistoryChart::ViewTo() const {
  if (!following_) return end_;
  if (const auto fitted = FittedColumnMs()) return ViewFrom() + milliseconds{*fitted * PlotRect().width()};
  // Past the newest sample, so that it is in view, on a whole column, and a
  // column more: the plot's last column lies under the panes' frames.
  const long long w = ColumnMs();
  const long long past = (history_.Newest() + 1ms).time_since_epoch().count();
  const long long snapped = (past / w + (past % w > 0 ? 1 : 0)) * w;
  return model::WallTime{milliseconds{snapped + w}};
}

model::WallTime HistoryChart::ViewFrom() const {
  if (following_) {
    if (const auto fitted = FittedColumnMs()) return ColumnStart(history_.Oldest(), *fitted) - milliseconds{*fitted};
  }
  return ViewTo() - milliseconds{ColumnMs() * std::max(1, PlotRect().width())};
}

void HistoryChart::SetViewEnd(model::WallTime end) {
  // A view fitted to the samples ends beyond the newest: only an end short
  // of that leaves it.
  following_ = true;
  const model::WallTime followed = FittedColumnMs() ? ViewTo() : history_.Newest() + 1ms;
  if (end >= followed) return;
  following_ = false;
  // Never further back than the oldest sample at the right edge.
  end_ = std::max(end, history_.Oldest() + 1ms);
}

QRect HistoryChart::PlotRect() const { return ChartLayout(size()).plot; }

QRect HistoryChart::PaneRect(Pane pane) const { return ChartLayout(size()).PaneRect(pane); }

QRect HistoryChart::PaneWithLabels(Pane pane) const {
  return ChartLayout(size()).PaneWithLabels(pane, QFontMetrics(font()).height());
}

ChartPicture::Frame HistoryChart::PictureFrame(int legendLeft) const {
  return {.size = size(),
          .palette = palette(),
          .font = font(),
          .separator = services_.separator(),
          .from = ViewFrom(),
          .columnMs = ColumnMs(),
          .legendLeft = legendLeft};
}

void HistoryChart::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  Render(painter, event->region());
}

void HistoryChart::Render(QPainter& painter, const QRegion& exposedArea) {
  const QRegion exposed = exposedArea.isEmpty() ? QRegion(rect()) : exposedArea;
  // The legend starts right of the span buttons. Only they count: the
  // chart's other children (the notice, and the menu and file dialog it
  // opens, windows placed on the screen) would move it.
  int legendLeft = 0;
  for (const QAbstractButton* button : spanButtons_->buttons()) {
    legendLeft = std::max(legendLeft, button->geometry().right());
  }
  legendLeft += 24;
  const ChartPicture::Painted painted = picture_.Paint(painter, exposed, PictureFrame(legendLeft));
  if (!painted.plot) return;
  if (!painted.later.isEmpty()) update(painted.later);
  unpaintedPoll_ = false;
  shownFrom_ = ViewFrom();
  PaintEventMarkers(painter, exposed);
  if (hoverX_) PaintReadOut(painter, *hoverX_ - PlotRect().left());
}

std::vector<EventMarker> HistoryChart::Markers() const {
  return ui::EventMarkers(events_, PlotRect(), ViewFrom(), ColumnMs());
}

std::vector<std::size_t> HistoryChart::EventsNear(int x) const { return ui::EventsNear(Markers(), x); }

void HistoryChart::AddEvent(ChartEvent event) {
  const model::WallTime time = event.time;
  events_.Add(std::move(event));
  emit EventsChanged();
  if (!CanBeSeen()) return;
  if (hoverX_) {
    update();  // the read-out may name it
    return;
  }
  // Its marker alone; it lies in view only once a poll has moved the view past it.
  for (const EventMarker& marker : Markers()) {
    if (events_.All()[marker.index].time == time) update(EventMarkerRect(PlotRect(), marker.x));
  }
}

void HistoryChart::AddLoggedEvents(std::vector<ChartEvent> events) {
  events_.AddAll(std::move(events));
  emit EventsChanged();
  update();
}

void HistoryChart::ShowAt(model::WallTime time) {
  if (span_ == kAll || FittedColumnMs()) span_ = EffectiveSpan();
  // Near the newest sample the view follows it, the time in view; else it
  // may lie before the oldest sample held or after the newest (an event of
  // another run).
  const model::WallTime end = time + span_ / 2;
  following_ = !history_.Empty() && end >= history_.Newest() + 1ms && time <= history_.Newest();
  if (!following_) end_ = end;
  CheckSpanButton();
  update();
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
    // A pan leaves "all" and a view fitted to the samples, at the span they showed.
    if (dx != 0 && (span_ == kAll || FittedColumnMs())) span_ = EffectiveSpan();
    SetViewEnd(dragEnd_ - milliseconds{static_cast<long long>(dx * msPerPx)});
    CheckSpanButton();
  }
  hoverX_ = PlotRect().contains(at) ? std::optional<int>(at.x()) : std::nullopt;
  update();
}

void HistoryChart::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

void HistoryChart::mouseDoubleClickEvent(QMouseEvent*) { FollowNewest(); }

void HistoryChart::enterEvent(QEnterEvent*) { EnableMenuKeys(true); }

void HistoryChart::hideEvent(QHideEvent*) { EnableMenuKeys(false); }

void HistoryChart::leaveEvent(QEvent*) {
  EnableMenuKeys(false);
  hoverX_.reset();
  update();
}

void HistoryChart::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  AddSpanActions(menu);
  QAction* inView = menu.addAction(tr("Save samples in view as CSV..."));
  QAction* all = menu.addAction(tr("Save all samples as CSV..."));
  QAction* png = menu.addAction(tr("Save chart as PNG..."));
  QAction* events = nullptr;
  if (openEventList_) events = menu.addAction(tr("Events..."));
  QAction* notify = nullptr;
  if (notificationsOn_ && turnNotifications_) {
    notify = menu.addAction(tr("Notify of warnings and faults"));
    notify->setCheckable(true);
    notify->setChecked(notificationsOn_());
  }
  menu.addSeparator();
  QAction* clear = menu.addAction(tr("Clear history..."));
  const bool empty = history_.Empty();
  inView->setEnabled(!empty);
  all->setEnabled(!empty);
  clear->setEnabled(!empty);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == inView || chosen == all) {
    const QString path = services_.askSavePath(
        this, {chosen->text(), QStringLiteral("uvra-history"), QStringLiteral("csv"), tr("CSV files (*.csv)")});
    if (!path.isEmpty()) SaveCsv(path, chosen == inView);
  } else if (chosen == png) {
    const QString path = services_.askSavePath(
        this, {png->text(), QStringLiteral("uvra-history"), QStringLiteral("png"), tr("PNG images (*.png)")});
    if (!path.isEmpty()) SavePng(path);
  } else if (chosen == clear) {
    AskAndClear();
  } else if (chosen != nullptr && chosen == events) {
    openEventList_();
  } else if (chosen != nullptr && chosen == notify) {
    turnNotifications_(notify->isChecked());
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
  const QString reason = SaveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!reason.isEmpty()) {
    services_.showMessage(("History not saved: " + reason + " (" + path + ")").toStdString());
    return false;
  }
  return true;
}

bool HistoryChart::SavePng(const QString& path) {
  const QImage image = ExportImage();
  // Encoded first, so that a failure of the disk is told by the disk's own
  // reason and not by the encoder's.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  if (!writer.write(image)) {
    services_.showMessage(("Chart not saved: " + writer.errorString() + " (" + path + ")").toStdString());
    return false;
  }
  const QString reason = SaveWholeFile(path, png);
  if (!reason.isEmpty()) {
    services_.showMessage(("Chart not saved: " + reason + " (" + path + ")").toStdString());
    return false;
  }
  return true;
}

void HistoryChart::AskAndClear() {
  if (history_.Empty()) return;
  if (!services_.askQuestion("Clear the history? Every sample kept so far will be lost.")) return;
  history_.Clear();
  picture_.Invalidate();
  following_ = true;
  update();
}

}  // namespace ui
