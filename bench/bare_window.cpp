// The yardstick for the window's start-up and idle cost: a Qt Widgets window
// of the main window's design size that shows nothing and does nothing.
// `--maximized` shows it maximized.
#include <cstring>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  const bool maximized = argc > 1 && std::strcmp(argv[1], "--maximized") == 0;
  QApplication app(argc, argv);
  QWidget window;
  window.resize(558, 381);
  if (maximized) {
    window.showMaximized();
  } else {
    window.show();
  }
  return QApplication::exec();
}
