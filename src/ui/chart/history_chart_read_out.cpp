// The history chart's hover read-out: a dashed line at the pointer and a box
// with the events marked near it, the time and every series of the nearest
// column with samples.

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "ui/chart/chart_scale.h"
#include "ui/chart/history_chart.h"

namespace ui {
namespace {

using model::Series;

constexpr int kReadOutReach = 6;  // columns either side of the pointer

std::size_t Index(Series s) { return static_cast<std::size_t>(s); }

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

}  // namespace

void HistoryChart::PaintReadOut(QPainter& painter, int column) {
  const QRect plot = PlotRect();
  const model::ColumnView& v = picture_.Columns();
  // The nearest column with samples, a few pixels either side.
  int found = -1;
  // Over a time with no poll at all, what it was rather than a sample nearby.
  model::Hole absent = model::Hole::None;
  if (column >= 0 && column < static_cast<int>(v.columns) && !v.filled[static_cast<std::size_t>(column)]) {
    absent = v.absent[static_cast<std::size_t>(column)];
  }
  for (int d = 0; d <= kReadOutReach && found < 0 && absent == model::Hole::None; ++d) {
    for (const int c : {column - d, column + d}) {
      if (c >= 0 && c < static_cast<int>(v.columns) && v.filled[static_cast<std::size_t>(c)]) {
        found = c;
        break;
      }
    }
  }
  painter.setPen(QPen(WithAlpha(palette().color(QPalette::WindowText), 140), 1, Qt::DashLine));
  painter.drawLine(plot.left() + column, plot.top(), plot.left() + column, plot.bottom());

  const char separator = services_.separator();
  const long long fromMs = ViewFrom().time_since_epoch().count();
  const long long spanMs = (ViewTo() - ViewFrom()).count();
  const int c = found >= 0 ? found : column;
  const long long ms = fromMs + spanMs * c / std::max(1, plot.width());
  QStringList rows;
  rows << QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (absent == model::Hole::NotRunning) {
    rows << QStringLiteral("Not running");
  } else if (absent == model::Hole::OtherAdapter) {
    rows << QStringLiteral("Another adapter");
  } else if (absent == model::Hole::SettingsRead) {
    rows << QStringLiteral("Polls paused for a settings read");
  } else if (absent == model::Hole::SettingsWrite) {
    rows << QStringLiteral("Polls paused for a settings write");
  } else if (found < 0) {
    rows << QStringLiteral("No sample");
  } else {
    const auto i = static_cast<std::size_t>(found);
    auto text = [&](Series s, double factor, int decimals, const char* unit) {
      const float l = v.low[Index(s)][i];
      const float h = v.high[Index(s)][i];
      if (std::isnan(l)) return QStringLiteral("-");
      QString low = FormatValue(l * factor, decimals, separator);
      const QString high = FormatValue(h * factor, decimals, separator);
      if (high != low) low += QStringLiteral(" to ") + high;
      return low + QLatin1Char(' ') + QString::fromUtf8(unit);
    };
    for (int cell = 1; cell <= 4; ++cell) {
      const auto s = static_cast<Series>(cell - 1);
      QString row = QStringLiteral("Cell #%1: ").arg(cell) + text(s, 1.0, 3, "V");
      if (v.marks[i] & (model::mark::kBalancingCell1 << (cell - 1))) row += QStringLiteral(", balancing");
      rows << row;
    }
    rows << QStringLiteral("Spread: ") + text(Series::Spread, 1000.0, 0, "mV");
    rows << QStringLiteral("Battery: ") + text(Series::Battery, 1.0, 2, "V");
    rows << QStringLiteral("Temperature: ") + text(Series::Temperature, 1.0, 0, "\u00B0C");
    if (v.marks[i] & model::mark::kWarning) rows << QStringLiteral("WARNING");
    if (v.marks[i] & model::mark::kFault) rows << QStringLiteral("FAULT");
  }
  // The events marked near the pointer come first.
  QStringList eventRows;
  for (const std::size_t e : EventsNear(plot.left() + column)) eventRows << EventReadOut(events_.All()[e], separator);
  rows = eventRows + rows;
  const QFontMetrics metrics(font());
  int width = 0;
  for (const QString& row : rows) width = std::max(width, metrics.horizontalAdvance(row));
  QRect box(0, plot.top() + 4, width + 12, static_cast<int>(rows.size()) * metrics.height() + 8);
  const int x = plot.left() + column;
  box.moveLeft(x + 12 + box.width() <= plot.right() ? x + 12 : x - 12 - box.width());
  painter.fillRect(box, WithAlpha(palette().color(QPalette::ToolTipBase), 235));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::ToolTipText));
  int y = box.top() + 4;
  for (const QString& row : rows) {
    painter.drawText(QRect(box.left() + 6, y, width + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, row);
    y += metrics.height();
  }
}

}  // namespace ui
