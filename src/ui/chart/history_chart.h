#pragma once
// The history chart: the battery over time, below the two tables of the
// maximized window. Panes share one time axis: the four cell voltages, the
// spread between highest and lowest cell, the battery voltage and the
// temperature. Balancing shows on the balanced cell's line, warnings and
// faults as shaded periods.
//
// The widget holds the history, the view (span, following, pan and zoom),
// the span buttons, the hover read-out and the context menu; its picture
// (chart_picture.h) paints the rest. After each poll it asks for a repaint
// of only what the poll changed (chart_invalidation.h), at most once per
// poll and only while it can be seen; at the design size it has no room and
// stays hidden. It never takes the keyboard focus.
//
// Mouse: the wheel zooms the time axis around the pointer, a drag pans, a
// double-click follows the newest sample again, hovering reads out every
// series. The buttons above choose the span; the context menu chooses it
// too, saves CSV or PNG, opens the list of events, turns the desktop
// notifications of warnings and faults off and on, and clears the history.
//
// Keyboard, while the window is active: Ctrl+1 to Ctrl+5 choose the span;
// Shift+F10 or the menu key open the context menu while the pointer is over
// the chart. The span buttons take no focus.
//
// The bench log's events stand as small markers on the time axis; hovering
// near one names it in the read-out. A new event repaints its marker alone.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <QRect>
#include <QRegion>
#include <QWidget>

#include "model/history/history.h"
#include "model/journal/journal_clock.h"
#include "protocol/status_block.h"
#include "ui/chart/chart_events.h"
#include "ui/chart/chart_panes.h"
#include "ui/chart/chart_picture.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "ui/save_dialog.h"

class QButtonGroup;
class QImage;
class QMenu;
class QShortcut;
class QLabel;

namespace ui {

class HistoryChart : public QWidget {
  Q_OBJECT

 public:
  using Pane = ChartPane;
  static constexpr int kPaneCount = kChartPaneCount;
  // Below this the chart has no room and stays hidden.
  static constexpr QSize kMinimumSize{400, 200};

  struct Services {
    std::function<char()> separator;      // the locale's decimal separator
    std::function<model::PollTime()> now;  // the clocks read at a poll
    QuestionAsker askQuestion;             // before clearing
    MessageReporter showMessage;           // when a file cannot be saved
    SavePathAsker askSavePath = AskSavePath;  // where to save CSV or PNG
    // The adapter the samples come from, for the exported picture's title;
    // empty while none was found.
    std::function<QString()> adapter = nullptr;
  };

  HistoryChart(Services services, QWidget* parent);

  // After every poll: the block it brought, or nullptr for a poll that
  // brought none, at the clocks read for that poll (services.now when not
  // given). Appends, and asks for a repaint only when the chart can be seen
  // and the new sample lies in view; a stepped wall clock re-labels every
  // sample held, so the whole chart is drawn anew.
  void Record(const protocol::TStatusBlock* block);
  void Record(const model::PollTime& time, const protocol::TStatusBlock* block);

  const model::History& History() const { return history_; }

  // The polls pause for a settings read or write (`kind` Hole::SettingsRead
  // or Hole::SettingsWrite): the time from the last poll before to the next
  // one recorded is that pause, not joined across. A later pause before that
  // poll names the whole time.
  void PausePolls(model::Hole kind) { pause_ = kind; }

  // The past read back from the bench log, put before this run's polls in
  // one step; `past` is left empty. False (and nothing changed) once this
  // run's own polls reach back beyond the full-resolution span.
  bool TakeLoggedPast(model::History& past);

  // Takes `area` of the parent when it is large enough, else hides.
  void PlaceIn(const QRect& area);

  // One small line over the plot's top left corner, for news that is not
  // the battery's (the bench log failing); empty removes it.
  void SetNotice(const QString& text);
  QString Notice() const;

  // The span in view; a zero span shows all that is held.
  static constexpr std::chrono::milliseconds kAll{0};
  void SetSpan(std::chrono::milliseconds span);
  // Back to following the newest sample.
  void FollowNewest();
  bool Following() const { return following_; }
  // The times at the left and right edge of the plot. The span is a whole
  // number of milliseconds per pixel column, and while following the right
  // edge moves on in whole columns, so that a poll changes only the columns
  // its sample falls into. While the samples held fall short of the span
  // (always with "all"), the view fits them: the oldest at the left edge,
  // the columns in steps of a quarter again as wide, so that a poll redraws the
  // whole plot only when the fit steps and between steps adds a column.
  model::WallTime ViewFrom() const;
  model::WallTime ViewTo() const;

  // Where things are drawn, for tests and the read-out.
  QRect PlotRect() const;
  QRect PaneRect(Pane pane) const;
  // A pane with its value labels left of it, what a change of its scale redraws.
  QRect PaneWithLabels(Pane pane) const;
  static QColor CellColour(int cell) { return ui::CellColour(cell); }  // cell 1 to 4

  // What the context menu does; each says in a message box what failed and
  // why. A save replaces the file only once it is wholly written: on any
  // failure the file that was there stays as it was.
  bool SaveCsv(const QString& path, bool inViewOnly);
  bool SavePng(const QString& path);
  // What SavePng saves: a title line (the adapter, the span and the local
  // times shown), the panes in view, the whole legend; never the span
  // buttons or the pointer's read-out.
  QImage ExportImage();
  QString ExportTitleText() const;
  void AskAndClear();

  // Paints the chart into `painter` at the widget's size: all of it, or what
  // lies in `exposed` when that is given.
  void Render(QPainter& painter, const QRegion& exposed = {});

  // The events marked: one as it is logged (its marker alone repainted),
  // or those read from the log, at start.
  void AddEvent(ChartEvent event);
  void AddLoggedEvents(std::vector<ChartEvent> events);
  const ChartEvents& Events() const { return events_; }
  // The markers in view now, and the events near column `x` (nearest first).
  std::vector<EventMarker> Markers() const;
  std::vector<std::size_t> EventsNear(int x) const;
  // The view moved to have `time` in its middle; it stops following.
  void ShowAt(model::WallTime time);
  // What the context menu's "Events..." runs; without one it is not offered.
  void SetEventListOpener(std::function<void()> open) { openEventList_ = std::move(open); }
  // The context menu's check "Notify of warnings and faults": whether it is
  // on, and what turning it on or off runs; without them it is not offered.
  void SetNotificationChoice(std::function<bool()> isOn, std::function<void(bool)> turn) {
    notificationsOn_ = std::move(isOn);
    turnNotifications_ = std::move(turn);
  }

 signals:
  // An event was added.
  void EventsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateSpanButtons();
  // Shift+F10 and the menu key open the context menu while the pointer is over the chart.
  void CreateMenuKeys();
  void EnableMenuKeys(bool enabled);
  // The span choices at the menu's top, with their shortcuts.
  void AddSpanActions(QMenu& menu);
  void CheckSpanButton();
  bool CanBeSeen() const;
  // Keeps the view inside what is held and follows when it reaches the newest.
  void SetViewEnd(model::WallTime end);
  // The span in view: the one chosen, or the samples' when fitted to them.
  std::chrono::milliseconds EffectiveSpan() const;
  // While following, the milliseconds per column of the view fitted to the
  // samples; none once they fill the span chosen.
  std::optional<long long> FittedColumnMs() const;
  // Milliseconds per pixel column of the plot.
  long long ColumnMs() const;
  // What the picture needs to paint the view as it stands, on screen or for export.
  ChartPicture::Frame PictureFrame(int legendLeft) const;
  void PaintReadOut(QPainter& painter, int column);
  void PaintEventMarkers(QPainter& painter, const QRegion& exposed);
  // `region` with the markers that stand in its columns.
  QRegion WithMarkersIn(const QRegion& region) const;
  void PlaceNotice();

  Services services_;
  model::History history_;
  ChartPicture picture_{history_};
  // A poll was recorded since the last repaint.
  bool unpaintedPoll_ = false;
  // The clocks of the last poll recorded, and a pause since.
  std::optional<model::PollTime> lastPoll_;
  std::optional<model::Hole> pause_;
  // The first time in view of the plot on screen: at the last repaint, or
  // as the last poll moved it on.
  model::WallTime shownFrom_{};
  std::chrono::milliseconds span_{std::chrono::hours{1}};
  bool following_ = true;
  model::WallTime end_{};  // the right edge while not following
  std::optional<int> hoverX_;
  std::optional<QPoint> dragFrom_;
  model::WallTime dragEnd_{};
  QButtonGroup* spanButtons_ = nullptr;
  std::vector<QShortcut*> menuKeys_;  // children of the chart
  QLabel* notice_ = nullptr;  // made with the first notice
  ChartEvents events_;
  std::function<void()> openEventList_;
  std::function<bool()> notificationsOn_;
  std::function<void(bool)> turnNotifications_;
};

// The clocks of each poll as `clock` reads them: every call is the next
// stamp of its session (JournalClock::Next), so the chart and the journal
// that share `clock` see the same wall time, sequence and detected steps.
std::function<model::PollTime()> WallClockOn(model::JournalClock& clock);

}  // namespace ui
