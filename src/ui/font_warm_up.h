#pragma once
// The font configuration read on a thread of its own while Qt starts. Where
// Qt finds its fonts through fontconfig (X11, Wayland), the first text that
// it measures waits for fontconfig to parse its configuration files and load
// its caches: several milliseconds, a good part of the window's start-up.
// Begun first thing in main, that work overlaps Qt's connection to the
// display and the window's first show. Elsewhere it does nothing.

#include <thread>

namespace ui {

class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  // Returns once the configuration is read. Call it before the first text is
  // measured: fontconfig does not wait for a reading under way, it would
  // read everything a second time.
  void Wait();

 private:
  std::thread reader_;
};

}  // namespace ui
