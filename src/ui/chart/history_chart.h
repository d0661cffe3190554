#pragma once
// The history chart: the battery over time, below the two tables of the
// maximized window. Panes share one time axis: the four cell voltages, the
// spread between highest and lowest cell, the battery voltage and the
// temperature. Balancing shows on the balanced cell's line, warnings and
// faults as shaded periods.
//
// Each pixel column draws the least and greatest value of the samples that
// fall into it, so a repaint costs the same however many hours are in view
// and no spike is ever hidden. The chart repaints at most once per poll and
// only while it can be seen; at the design size it has no room and stays
// hidden. It never takes the keyboard focus.
//
// Mouse: the wheel zooms the time axis around the pointer, a drag pans, a
// double-click follows the newest sample again, hovering reads out every
// series. The buttons above choose the span; the context menu saves CSV or
// PNG and clears the history.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include "model/history/history.h"
#include "platform/clock.h"
#include "protocol/status_block.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/column_ranges.h"
#include "ui/chart/static_text_cache.h"
#include "ui/message_box.h"
#include "ui/question_box.h"

class QButtonGroup;

namespace ui {

class HistoryChart : public QWidget {
  Q_OBJECT

 public:
  enum class Pane { Cells, Spread, Battery, Temperature };
  static constexpr int kPaneCount = 4;
  // Below this the chart has no room and stays hidden.
  static constexpr QSize kMinimumSize{400, 200};

  struct Services {
    std::function<char()> separator;      // the locale's decimal separator
    std::function<model::WallTime()> now;  // the time of a poll
    QuestionAsker askQuestion;             // before clearing
    MessageReporter showMessage;           // when a file cannot be saved
  };

  HistoryChart(Services services, QWidget* parent);

  // After every poll: the block it brought, or nullptr for a poll that
  // brought none. Appends, and asks for a repaint only when the chart can be
  // seen and the new sample lies in view.
  void Record(const protocol::TStatusBlock* block);

  const model::History& History() const { return history_; }

  // Takes `area` of the parent when it is large enough, else hides.
  void PlaceIn(const QRect& area);

  // The span in view; a zero span shows all that is held.
  static constexpr std::chrono::milliseconds kAll{0};
  void SetSpan(std::chrono::milliseconds span);
  // Back to following the newest sample.
  void FollowNewest();
  bool Following() const { return following_; }
  // The times at the left and right edge of the plot. The span is a whole
  // number of milliseconds per pixel column, and while following the right
  // edge moves on in whole columns, so that a poll changes only the columns
  // its sample falls into.
  model::WallTime ViewFrom() const;
  model::WallTime ViewTo() const;

  // Where things are drawn, for tests and the read-out.
  QRect PlotRect() const;
  QRect PaneRect(Pane pane) const;
  // A pane with its value labels left of it, what a change of its scale redraws.
  QRect PaneWithLabels(Pane pane) const;
  static QColor CellColour(int cell);  // cell 1 to 4

  // What the context menu does; each says in a message box what failed.
  bool SaveCsv(const QString& path, bool inViewOnly);
  bool SavePng(const QString& path);
  void AskAndClear();

  // Paints the chart into `painter` at the widget's size: all of it, or what
  // lies in `exposed` when that is given.
  void Render(QPainter& painter, const QRegion& exposed = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateSpanButtons();
  void CheckSpanButton();
  bool CanBeSeen() const;
  // Keeps the view inside what is held and follows when it reaches the newest.
  void SetViewEnd(model::WallTime end);
  std::chrono::milliseconds EffectiveSpan() const;
  // Milliseconds per pixel column of the plot.
  long long ColumnMs() const;
  // Brings columns_ up to the view: shifted and partly decimated again when
  // the view moved on by whole columns, else decimated afresh.
  void UpdateColumns(const QRect& plot);
  void NoteChanged(std::optional<std::pair<model::WallTime, model::WallTime>>& range, model::WallTime from,
                   model::WallTime to);
  // Where a repaint after the poll that brought `block` at the newest time
  // must draw: the columns from the poll before on, when nothing else of the
  // chart changes (the view may move on by whole columns); else all of it.
  struct PollChange {
    QRegion region;  // to draw again
    int shift = 0;   // columns the plot moves to the left on screen first
  };
  // `columnsShown`: columns_ still holds what the screen shows (no poll
  // since the last repaint), so the change can be narrowed to rows.
  PollChange ChangedByPoll(const protocol::TStatusBlock* block, model::WallTime previous, bool columnsShown) const;
  // Of the columns `touched` (the view moved on by `shift` since the last
  // repaint), the rows a new sample `block` can change: around the lines
  // when no shade changes, else all of them.
  QRegion RowsChangedBy(const QRect& touched, const protocol::TStatusBlock& block, int shift) const;
  void PaintPanes(QPainter& painter, const QRegion& exposed);
  void PaintReadOut(QPainter& painter, int column);
  void PaintLegend(QPainter& painter);

  Services services_;
  model::History history_;
  model::ColumnView columns_;  // reused by every repaint
  ColumnRanges ranges_;        // of columns_, per pane's series
  QImage plotImage_;           // the plot's pixels, likewise
  int ringFirst_ = 0;          // the image column of the view's first column

  // What columns_ and plotImage_ were last made for. A repaint redraws only
  // the columns that changed since: those a new sample or the folding of the
  // oldest samples into minutes touched, and those the view moved into.
  struct PlotCache {
    bool columnsValid = false;
    bool imageValid = false;
    QSize size;
    model::WallTime from{};
    long long columnMs = 0;
    qint64 paletteKey = 0;
    std::array<ValueScale, kPaneCount> scales{};
    std::array<std::pair<double, double>, kPaneCount> ranges{};  // the data each scale fits
    std::vector<int> tickColumns;
  };
  PlotCache cache_;
  std::vector<TimeTick> timeTicks_;   // those in view
  std::vector<TimeTick> ticksAhead_;  // over three spans from ticksFor_'s start
  std::array<long long, 3> ticksFor_{};  // from, to of ticksAhead_, and the plot's width
  mutable StaticTextCache texts_;  // every label, laid out once
  // The columns to draw again at the next repaint, [first, last); all when
  // redrawAll_. `shift_` is how far the view moved on.
  std::vector<std::pair<std::size_t, std::size_t>> changedColumns_;
  bool redrawAll_ = true;
  // A poll was recorded since the last repaint.
  bool unpaintedPoll_ = false;
  // The first time in view of the plot on screen: at the last repaint, or
  // as the last poll moved it on.
  model::WallTime shownFrom_{};
  std::size_t shift_ = 0;
  // Times (inclusive) whose columns must be decimated again.
  std::optional<std::pair<model::WallTime, model::WallTime>> changedNewest_;
  std::optional<std::pair<model::WallTime, model::WallTime>> changedOldest_;
  model::ColumnView scratch_;
  std::chrono::milliseconds span_{std::chrono::hours{1}};
  bool following_ = true;
  model::WallTime end_{};  // the right edge while not following
  std::optional<int> hoverX_;
  std::optional<QPoint> dragFrom_;
  model::WallTime dragEnd_{};
  QButtonGroup* spanButtons_ = nullptr;
};

// The wall-clock time of a poll, moving with `clock`: the program's steady
// clock, or a test's manual clock, so that simulated hours show as hours.
std::function<model::WallTime()> WallClockOn(const platform::Clock& clock);

}  // namespace ui
