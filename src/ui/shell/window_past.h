#pragma once
// The history chart filled at start from the bench log the window logs to.
// Once the window's first frame is painted (its map and first paint wait for
// nothing here), a thread of its own reads what the log holds from before
// this run: the polls of the last 24 hours, the minutes before them, the
// times between sessions as "not running" and the sessions on another
// adapter marked as such. The window's thread then puts it before this run's
// polls in one step; the polls go on meanwhile and keep their order. With
// logging off, or no log yet, nothing is filled; a log that cannot be read
// leaves the chart to this run's polls and says so in the chart's notice.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <QObject>
#include <QString>

#include "model/history/history.h"

namespace ui {

class TMainForm;

class WindowPast : public QObject {
 public:
  struct Options {
    std::optional<std::filesystem::path> file;  // none: logging off
    model::WallTime before{};                   // when this run began
    // The adapter the link has open now; empty: none yet.
    std::function<std::string()> adapterPath;
    std::string vfs;  // a registered SQLite VFS, for tests
  };
  enum class State { Waiting, Reading, Filled, Failed, Nothing };

  // Waits for the window's first paint.
  WindowPast(TMainForm& form, Options options);
  ~WindowPast() override;
  WindowPast(const WindowPast&) = delete;
  WindowPast& operator=(const WindowPast&) = delete;

  // Starts the read now; the first paint does it otherwise. Once only.
  void Start();
  State CurrentState() const { return state_; }
  // Runs on the window's thread once the past is in the chart or failed.
  void WhenDone(std::function<void()> done) { done_ = std::move(done); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Merge(model::History& past);
  void Fail(const QString& text);

  TMainForm& form_;
  Options options_;
  State state_ = State::Waiting;
  std::function<void()> done_;
  std::jthread reader_;  // last: stopped and joined first
};

// The chart's notice when the log cannot be read.
QString PastNotReadText(const std::filesystem::path& file, const std::string& what);

}  // namespace ui
