// The yardsticks for the window's start-up and idle cost: a Qt Widgets window
// of the main window's design size that shows nothing and does nothing.
// `--maximized` shows it maximized.
// `--one-label` gives it one label whose text changes every 800 ms, as a
// reading would: the least that any Qt window showing each poll does (a
// timer tick, one paint pass, one flush to the display).
#include <cstring>
#include <optional>

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  bool maximized = false;
  bool oneLabel = false;
  for (int i = 1; i < argc; ++i) {
    maximized = maximized || std::strcmp(argv[i], "--maximized") == 0;
    oneLabel = oneLabel || std::strcmp(argv[i], "--one-label") == 0;
  }
  QApplication app(argc, argv);
  QWidget window;
  window.resize(558, 381);

  // Made only when asked for: a label shown with the window makes it load
  // its fonts before the map.
  std::optional<QLabel> label;
  QTimer poll;
  int polls = 0;
  if (oneLabel) {
    label.emplace(&window);
    label->setGeometry(10, 10, 120, 20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // A voltage that wanders over a few hundredths, like a cell's reading.
      label->setText(QString::number(3.30 + (polls++ % 7) * 0.01, 'f', 2));
    });
    poll.start(800);
  }

  if (maximized) {
    window.showMaximized();
  } else {
    window.show();
  }
  return QApplication::exec();
}
