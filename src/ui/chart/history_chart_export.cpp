// The history chart as a picture to keep: drawn for the export, not grabbed
// from the screen. A title line says the adapter, the span and the local
// times shown; under it the panes as they are in view with their event
// markers, and the whole legend. The span buttons and the pointer's read-out
// are the screen's, not the picture's.

#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/chart/chart_export.h"
#include "ui/chart/history_chart.h"

namespace ui {
namespace {

constexpr int kTitlePadding = 4;  // above and below the title's line

QDateTime Local(model::WallTime time) { return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count()); }

}  // namespace

QString HistoryChart::ExportTitleText() const {
  ExportFacts facts{.adapter = services_.adapter ? services_.adapter() : QString(), .span = span_, .first = {}, .last = {}};
  if (!history_.Empty()) {
    const model::WallTime first = std::max(ViewFrom(), history_.Oldest());
    const model::WallTime last = std::min(ViewTo() - std::chrono::milliseconds{1}, history_.Newest());
    if (first <= last) {
      facts.first = Local(first);
      facts.last = Local(last);
    }
  }
  return ExportTitle(facts);
}

QImage HistoryChart::ExportImage() {
  const QFont titleFont = [this] {
    QFont bold = font();
    bold.setBold(true);
    return bold;
  }();
  const int titleHeight = QFontMetrics(titleFont).height() + 2 * kTitlePadding;
  const QRect plot = PlotRect();
  // A picture of its own, drawn afresh: the screen's picture keeps what
  // it last drew for the next poll's repaint.
  ChartPicture picture(history_);
  const int legendRight = plot.left() + picture.LegendWidth(font());
  // Never narrower than the legend, which runs on past a chart too narrow for it.
  const QSize imageSize(std::max(width(), legendRight + 8), titleHeight + height());
  QImage image(imageSize, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(titleFont);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(plot.left(), kTitlePadding, imageSize.width() - plot.left() - 8, titleHeight - 2 * kTitlePadding),
                   Qt::AlignLeft | Qt::AlignVCenter, ExportTitleText());
  painter.setFont(font());
  painter.translate(0, titleHeight);
  const QRegion whole(rect());
  const ChartPicture::Painted painted = picture.Paint(painter, whole, PictureFrame(plot.left()));
  if (painted.plot) PaintEventMarkers(painter, whole);
  return image;
}

}  // namespace ui
