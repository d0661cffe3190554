#pragma once
// The main window: the status table, the settings table with its buttons,
// the status bar and the polling timer. Each handler lives in its own file:
//   main_form_create.cpp             FormCreate
//   main_form_poll.cpp               USBTimerTimer
//   main_form_status.cpp             ShowStatusBlock
//   main_form_settings_read.cpp      ReadSettingsButtonClick
//   main_form_settings_write.cpp     WriteSettingsButtonClick
//   main_form_calibration.cpp        Button1Click
//   main_form_calibration_check.cpp  the check after a calibration, on rows 8 to 11
//                                    and in the status bar
// What each of them tells the bench log goes through window_journal.
// Beside them in this folder: exchange_guard (what holds still while a
// settings exchange runs, and closing meanwhile) and window_placement
// (centring and restoring the window). The tables' marks and questions are
// in ui/tables, the history chart below the tables in ui/chart.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QSize>
#include <QString>
#include <QWidget>

#include "link/usb.h"
#include "model/calibration/calibration.h"
#include "model/calibration/calibration_follow_up.h"
#include "model/device/exchange.h"
#include "model/journal/journal.h"
#include "model/journal/journal_clock.h"
#include "model/status/alarm_notices.h"
#include "platform/boot_clock.h"
#include "platform/clock.h"
#include "platform/pause.h"
#include "protocol/reply.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "ui/window/alarm_notifications.h"
#include "ui/window/exchange_guard.h"
#include "ui/window/fixed_border.h"
#include "ui/window/handler_guard.h"
#include "ui/window/screen_cursor.h"
#include "ui/window/chart_event_feed.h"
#include "ui/window/window_journal.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace ui {

// What the window works with, handed in so that tests can run it on a
// simulated bus, a manual clock and a scripted message pump.
struct FormServices {
  USB& usb;                   // the adapter link; outlives the window
  platform::Clock& clock;     // read by the timed waits
  // Read with `clock` at every poll, for the time the history shows. None
  // given: the system's when `clock` is the system's steady clock, and
  // otherwise (a manual clock) clocks that move with `clock`. Tests give
  // their own to fake a stepped wall clock or a suspend.
  const platform::WallClock* wallClock = nullptr;
  const platform::BootClock* bootClock = nullptr;
  platform::MessagePump& pump;  // processes messages inside the timed waits
  ErrorReporter reportError = ShowErrorBox;  // errors that escape a handler
  MessageReporter showMessage = ShowMessageBox;  // the calculator's own message box
  QuestionAsker askQuestion = AskQuestion;  // the window's yes-or-no questions
  // Runs once the window has its size and title, before its components are
  // made. The programs show the window here: the window manager frames and
  // maps it while the components are made, and its first paint, which comes
  // only once the message loop runs, shows it complete.
  std::function<void(QWidget& window)> beforeComponents = nullptr;
  // The bench log (none by default) and the wall clock its rows are stamped
  // with; its steady time comes from `clock`.
  model::Journal& journal = NoLog();
  std::string program = "uvra";  // as the log's sessions name it
  // The controller behind the link is simulated (uvra-demo): the status bar
  // says so for the whole run, so that nobody takes its pack for a real one.
  bool simulatedController = false;
  // A desktop notification when a warning or a fault begins, and the chart's
  // menu choice that turns them off; none by default.
  AlarmNotifications notifications = {};
};

class EventListDialog;
class HistoryChart;
class SettingsFeedback;
class StatusNote;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kDesignClientSize{558, 381};
  static constexpr std::chrono::milliseconds kPollInterval = model::kPollInterval;

  // Creates every component, starts USBTimer and runs FormCreate.
  explicit TMainForm(FormServices services, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Components, owned by the window through Qt's parent chain.
  QStatusBar* StatusBar = nullptr;
  QTimer* USBTimer = nullptr;               // the poll, every kPollInterval
  QGroupBox* GroupBox4 = nullptr;           // "System State", around the status table
  QTableWidget* StateStringGrid = nullptr;  // the status table: what the controller reports
  QGroupBox* GroupBox2 = nullptr;           // "Settings", around the settings table and its buttons
  QTableWidget* SettingsStringGrid = nullptr;  // the settings table, rows in ui/tables/table_rows.h
  QPushButton* ReadSettingsButton = nullptr;
  QPushButton* WriteSettingsButton = nullptr;
  QPushButton* Button1 = nullptr;           // "Cal Calc": factors from the measured voltages
  // The progress of a settings write, at the right end of the status bar:
  // 47 byte commands and the end command; shown only while a write sends.
  QProgressBar* WriteProgress = nullptr;
  // How the check after a calibration stands, at the right of the status bar:
  // taking its readings, then how it ended; hidden before the first check.
  StatusNote* CalibrationCheckNote = nullptr;
  // "Demo: simulated controller" at the right end of the status bar, beside
  // the link's message; made only for a simulated controller.
  QLabel* DemoNote = nullptr;
  // The battery over time, in the free area below the two groups; hidden
  // while the window has no room for it (at the design size).
  HistoryChart* Chart = nullptr;

  // Event handlers. The window's signals reach them through RunHandler, so an
  // error they do not catch is reported and the program goes on; tests may
  // call them directly.
  void USBTimerTimer();
  void FormCreate();
  void ReadSettingsButtonClick();
  void WriteSettingsButtonClick();
  void Button1Click();

  // True while a settings read or write runs. Its two buttons and "Cal Calc"
  // are disabled and the settings table takes no edits meanwhile, so that no
  // second exchange starts inside one of its waits and nothing done then is
  // lost to the read at its end.
  bool SettingsExchangeRunning() const { return exchangeGuard_->IsRunning(); }

  // The status display, run by a tick after a successful fetch.
  void ShowStatusBlock();

  // The window's copies of the controller's data; zero-filled at start.
  protocol::TReply Reply{};
  protocol::TStatusBlock StatusBlock{};
  protocol::TSettingsBlock SettingsBlock{};

  // The status bar's one line of text.
  QString StatusText() const;
  void SetStatusText(const QString& text);
  // Copies the link's last message into the status bar.
  void ShowUSBStatus();

  // A line about the bench log, shown in the chart's area, never in the
  // status bar; empty clears it.
  void ShowLogNotice(const QString& text);

  // Whether a warning or a fault that begins is notified on the desktop: the
  // chart's context menu turns it off and on, and the choice is kept for the
  // next run. Off while the window has no way to notify.
  bool NotificationsOn() const;
  void SetNotificationsOn(bool on);

  // The list of the chart's events (the chart's context menu opens it):
  // made at its first opening, then shown again and raised.
  EventListDialog* OpenEventList();

  // Switching the timer on starts a fresh period; switching it on while it
  // runs changes nothing.
  void SetUSBTimerEnabled(bool enabled);
  bool USBTimerEnabled() const;

  // The timed wait between commands, on the injected clock and pump.
  void PauseFor(std::chrono::milliseconds span, platform::PumpForm form);

  // The settings table's marks and unwritten rows.
  SettingsFeedback& Feedback() { return *feedback_; }
  // What holds still while a settings exchange runs, and a close put off meanwhile.
  ExchangeGuard& Exchange() { return *exchangeGuard_; }

  // The one cursor of the program (hourglass while a settings exchange runs).
  ScreenCursor Screen;

  // The wall clock less the boot clock, as the polls read them now: where
  // the history's timeline lies, before its first poll.
  std::chrono::milliseconds WallLessBoot() const;

  // The locale's decimal separator, read at start and on every locale change.
  char DecimalSeparator() const { return decimalSeparator_; }

  // Runs `handler` as the event loop runs the window's handlers.
  template <typename Handler>
  void RunHandler(Handler&& handler) {
    RunGuarded(reportError_, std::forward<Handler>(handler));
    exchangeGuard_->HandlerEnded();
  }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The read's and the write's command sequences; the write ends with a read.
  // The read says how it went; the write gives the text of its error box, if any.
  model::SettingsReadOutcome ReadSettings();
  std::optional<std::string> WriteSettings();
  // The window's part in the shared command sequences: its status bar after a
  // transaction and its timed waits.
  model::ExchangeHooks WindowHooks();
  // Parses rows 0 to 11 into SettingsBlock, markers set; the bytes to send.
  model::SettingsImage TakeSettingsFromTable();

  // Rows 8 to 11 as they read now.
  model::FactorRowTexts FactorRows() const;
  // The check's result on rows 8 to 11: tooltips, and the rows that failed tinted.
  void ShowCalibrationCheck(const model::CheckResult& result);
  // How the check stands, in the status bar's note.
  void ShowCheckProgress();

  void CreateComponents(bool simulatedController);
  // After a show before the components: those that Qt would have shown with the window.
  void ShowComponents();
  void ConnectHandlers();
  void PlaceStatusBar();
  void PlaceChart();
  // A poll's sample, for the chart and the log: the block, or null for none.
  void RecordPoll(const protocol::TStatusBlock* block);

  USB& usb_;
  platform::Clock& clock_;
  platform::MessagePump& pump_;
  ErrorReporter reportError_;
  MessageReporter showMessage_;
  QuestionAsker askQuestion_;
  // Wall and boot clocks that move with a manual `clock_`, when none is given.
  std::optional<platform::FollowingClocks> followingClocks_;
  // Stamps every poll: the wall clock read at it, and a step or a suspend
  // since the one before.
  model::JournalClock pollClock_;
  const platform::WallClock& pollWall_;
  const platform::BootClock& pollBoot_;
  // Whether a settings read has brought the controller's block since start.
  bool settingsReadOnce_ = false;
  // The calibration factors the controller held at the last successful read,
  // those it held when the last status request went out, and those the
  // readings in StatusBlock were made with (a block is requested one poll
  // before it is shown, so after a write the shown readings may still be the
  // old factors' for a poll or two).
  model::FudgeFactorSet heldFactors_ = model::kStartFudgeFactors;
  model::FudgeFactorSet requestedWithFactors_ = model::kStartFudgeFactors;
  model::FudgeFactorSet readingFactors_ = model::kStartFudgeFactors;
  FixedBorder border_;
  char decimalSeparator_ = '.';
  // The texts that column 1 of the status table shows; a cell is set only
  // when its text changes, so an unchanged reading costs no repaint.
  std::array<std::string, 12> shownStatusTexts_;
  SettingsFeedback* feedback_ = nullptr;  // owned by the settings table
  // From "Cal Calc" through its write to the polls that check it.
  model::CalibrationFollowUp calibrationFollowUp_;
  std::unique_ptr<ExchangeGuard> exchangeGuard_;
  // Every row to the bench log, each event to the chart's markers too.
  ChartEventFeed chartFeed_;
  WindowJournal log_;
  EventListDialog* eventList_ = nullptr;  // owned by the window once opened
  // When a warning or fault is notified, and how.
  model::AlarmNotifier alarmNotifier_;
  AlarmNotifications notifications_;
  bool notificationsOn_ = true;
};

}  // namespace ui
