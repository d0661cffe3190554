// main() of the window benchmarks: a QApplication on the offscreen platform
// with a 1920 x 1080 screen, so that a maximized window has the size it has
// on a bench's monitor (another platform, such as xcb, is left as it is).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace {

void UseFullHdOffscreenScreen() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  const QString path = QDir::temp().filePath(QStringLiteral("uvra-bench-offscreen-screen.json"));
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv) {
  UseFullHdOffscreenScreen();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
