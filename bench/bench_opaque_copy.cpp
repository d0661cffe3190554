// ui::CopyOpaque alone against the painter's own drawImage, for what the
// history chart puts on screen: strips of a few columns at each poll, the
// full height of its plot, and a full repaint. Into a QImage (a painter per
// copy, as each paint event has) and into a widget's backing store on the
// offscreen platform (a child widget moved inside its window, repainted
// synchronously). Methods: /0 CopyOpaque, /1 drawImage with
// CompositionMode_Source, /2 drawImage as it comes (SourceOver), /3 nothing
// painted (what the paint event itself costs). CPU time is the process's,
// so that a painter's helper threads count too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ui/chart/opaque_copy.h"

namespace {

constexpr int kPlotWidth = 1700;  // about the plot of a maximized window
constexpr int kPlotHeight = 500;  // about a pane's full height

enum class Method { kCopyOpaque, kDrawImageSource, kDrawImage, kNothing };

QImage Plot() {
  QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 251, y % 241, (x + y) % 239);
  }
  return image;
}

void Put(QPainter& painter, Method method, const QRect& target, const QImage& source, const QPoint& from) {
  switch (method) {
    case Method::kCopyOpaque:
      ui::CopyOpaque(painter, target, source, from);
      break;
    case Method::kDrawImageSource: {
      const QPainter::CompositionMode mode = painter.compositionMode();
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(target, source, QRect(from, target.size()));
      painter.setCompositionMode(mode);
      break;
    }
    case Method::kDrawImage:
      painter.drawImage(target, source, QRect(from, target.size()));
      break;
    case Method::kNothing:
      break;
  }
}

// The strip's place: walks along the plot as new columns come in.
QRect Strip(int width, long step) {
  const int x = width >= kPlotWidth ? 0 : static_cast<int>((step * width) % (kPlotWidth - width));
  return {x, 0, width, kPlotHeight};
}

void Arguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"method", "width"});
  for (int method = 0; method <= 3; ++method) {
    for (const int width : {1, 3, 8, kPlotWidth}) bench->Args({method, width});
  }
  bench->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}

void BM_CopyIntoImage(benchmark::State& state) {
  const auto method = static_cast<Method>(state.range(0));
  const auto width = static_cast<int>(state.range(1));
  const QImage source = Plot();
  QImage device(kPlotWidth + 40, kPlotHeight + 40, QImage::Format_RGB32);
  device.fill(Qt::white);
  long step = 0;
  for (auto _ : state) {
    const QRect strip = Strip(width, step++);
    QPainter painter(&device);
    painter.translate(20, 20);  // the plot inside the widget
    Put(painter, method, strip, source, strip.topLeft());
  }
  benchmark::DoNotOptimize(device.constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyIntoImage)->Apply(Arguments);

// A widget that puts the exposed part of the plot on screen.
class PlotWidget final : public QWidget {
 public:
  PlotWidget(QWidget* parent, Method method) : QWidget(parent), method_(method), plot_(Plot()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& shown : event->region()) Put(painter, method_, shown, plot_, shown.topLeft());
  }

 private:
  Method method_;
  QImage plot_;
};

void BM_CopyIntoBackingStore(benchmark::State& state) {
  const auto method = static_cast<Method>(state.range(0));
  const auto width = static_cast<int>(state.range(1));
  QWidget window;
  window.resize(kPlotWidth + 40, kPlotHeight + 40);
  PlotWidget plot(&window, method);
  plot.setGeometry(20, 20, kPlotWidth, kPlotHeight);
  window.show();
  QCoreApplication::processEvents();
  long step = 0;
  for (auto _ : state) plot.repaint(Strip(width, step++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyIntoBackingStore)->Apply(Arguments);


}  // namespace
