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

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "model/history.h"
#include "platform/clock.h"
#include "protocol/status_block.h"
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
  // The times at the left and right edge of the plot.
  model::WallTime ViewFrom() const;
  model::WallTime ViewTo() const;

  // Where things are drawn, for tests and the read-out.
  QRect PlotRect() const;
  QRect PaneRect(Pane pane) const;
  static QColor CellColour(int cell);  // cell 1 to 4

  // What the context menu does; each says in a message box what failed.
  bool SaveCsv(const QString& path, bool inViewOnly);
  bool SavePng(const QString& path);
  void AskAndClear();

  // Paints the whole chart into `painter` at the widget's size.
  void Render(QPainter& painter);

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
  void PaintPanes(QPainter& painter);
  void PaintReadOut(QPainter& painter, int column);
  void PaintLegend(QPainter& painter);

  Services services_;
  model::History history_;
  model::ColumnView columns_;  // reused by every repaint
  QImage plotImage_;           // the plot's pixels, likewise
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
