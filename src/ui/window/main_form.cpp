#include "ui/window/main_form.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include "link/usb_texts.h"
#include "ui/app_title.h"
#include "ui/version.h"
#include "ui/chart/history_chart.h"
#include "ui/events/event_list_dialog.h"
#include "ui/tables/table_rows.h"
#include "ui/window/locale_separator.h"
#include "ui/window/status_note.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/text/cached_text_delegate.h"
#include "ui/window/window_placement.h"

namespace ui {
namespace {

constexpr int kStatusBarHeight = 19;

// The design's "MS Sans Serif", else the closest in width that is installed:
// the tables' labels are measured for it.
QFont DesignFont(int pixelHeight, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

std::optional<platform::FollowingClocks> MaybeFollowing(const FormServices& services) {
  if (services.wallClock != nullptr && services.bootClock != nullptr) return std::nullopt;
  if (platform::IsSystemSteady(services.clock)) return std::nullopt;
  return std::make_optional<platform::FollowingClocks>(services.clock);
}

const platform::WallClock& WallClockOf(const FormServices& services,
                                       const std::optional<platform::FollowingClocks>& following) {
  if (services.wallClock != nullptr) return *services.wallClock;
  return following ? following->Wall() : platform::SystemWall();
}

const platform::BootClock& BootClockOf(const FormServices& services,
                                       const std::optional<platform::FollowingClocks>& following) {
  if (services.bootClock != nullptr) return *services.bootClock;
  return following ? following->Boot() : platform::SystemBoot();
}

// The adapter as the chart's exported picture names it: its strings and
// path, and whether its controller is simulated; empty before one was found.
QString AdapterTitle(const USB::AdapterIdentity& adapter, bool simulatedController) {
  if (adapter.path.empty()) return {};
  const QString name = QString::fromStdString(adapter.manufacturer + " " + adapter.product).trimmed();
  QString text = (name.isEmpty() ? QStringLiteral("Adapter") : name) + QStringLiteral(" (") +
                 QString::fromStdString(adapter.path) + QLatin1Char(')');
  if (simulatedController) text += QStringLiteral(", simulated controller");
  return text;
}

}  // namespace

TMainForm::TMainForm(FormServices services, QWidget* parent)
    : QWidget(parent),
      usb_(services.usb),
      clock_(services.clock),
      pump_(services.pump),
      reportError_(std::move(services.reportError)),
      showMessage_(std::move(services.showMessage)),
      askQuestion_(std::move(services.askQuestion)),
      followingClocks_(MaybeFollowing(services)),
      pollClock_(services.clock, BootClockOf(services, followingClocks_), WallClockOf(services, followingClocks_)),
      pollWall_(WallClockOf(services, followingClocks_)),
      pollBoot_(BootClockOf(services, followingClocks_)),
      border_(*this, kDesignClientSize),
      decimalSeparator_(LocaleDecimalSeparator()),
      chartFeed_(services.journal,
                 [this](ChartEvent event) {
                   if (Chart != nullptr) Chart->AddEvent(std::move(event));
                 }),
      log_(chartFeed_, pollClock_,
           {.program = std::move(services.program), .version = kVersion, .adapterPath = {}, .adapterStrings = {}}),
      notifications_(std::move(services.notifications)),
      notificationsOn_(!notifications_.loadChoice || notifications_.loadChoice()) {
  setWindowTitle(QString::fromUtf8(kAppTitle));
  setFont(DesignFont(11, false));
  new WindowPlacement(*this, kDesignClientSize);  // owned by the window; sees its first show
  if (services.beforeComponents) services.beforeComponents(*this);
  CreateComponents(services.simulatedController);
  if (isVisible()) ShowComponents();
  ConnectHandlers();
  USBTimer->start();
  RunHandler([this] { FormCreate(); });
  log_.Started();
}

std::chrono::milliseconds TMainForm::WallLessBoot() const {
  using std::chrono::milliseconds;
  const auto wall = std::chrono::duration_cast<milliseconds>(pollWall_.Now().time_since_epoch());
  return wall - std::chrono::duration_cast<milliseconds>(pollBoot_.Now());
}

TMainForm::~TMainForm() {
  feedback_->Stop();
  // The window goes only when the program closes it: a clean end.
  log_.Stopped();
}

void TMainForm::CreateComponents(bool simulatedController) {
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setFocusPolicy(Qt::NoFocus);
  StatusBar->setFont(QApplication::font("QStatusBar"));
  PlaceStatusBar();
  WriteProgress = new QProgressBar(StatusBar);
  WriteProgress->setRange(0, static_cast<int>(protocol::TSettingsBlock::kSize) + 1);
  WriteProgress->setMaximumWidth(160);
  WriteProgress->setMaximumHeight(kStatusBarHeight - 4);
  WriteProgress->setTextVisible(false);
  StatusBar->addPermanentWidget(WriteProgress);
  WriteProgress->hide();

  USBTimer = new QTimer(this);
  USBTimer->setInterval(kPollInterval);
  USBTimer->setSingleShot(false);

  GroupBox4 = new QGroupBox(QStringLiteral("System State"), this);
  GroupBox4->setGeometry(8, 8, 545, 345);
  StateStringGrid = new QTableWidget(GroupBox4);
  StateStringGrid->setGeometry(8, 23, 528, 313);
  StateStringGrid->setFont(DesignFont(13, true));
  SetUpStringGrid(*StateStringGrid, {.colCount = 2,
                                     .rowCount = rows::kStatusRowCount,
                                     .defaultColWidth = 262,
                                     .defaultRowHeight = 25,
                                     .editing = false,
                                     .rangeSelect = true});
  // The live table: its texts change on every poll.
  StateStringGrid->setItemDelegate(new CachedTextDelegate(StateStringGrid));

  // Lies right of the client area at the design size; it comes into view
  // when the window is maximized.
  GroupBox2 = new QGroupBox(QStringLiteral("Settings"), this);
  GroupBox2->setGeometry(560, 8, 441, 345);
  SettingsStringGrid = new QTableWidget(GroupBox2);
  SettingsStringGrid->setGeometry(8, 23, 423, 273);
  SetUpStringGrid(*SettingsStringGrid, {.colCount = 2,
                                        .rowCount = rows::kSettingsTableRowCount,
                                        .defaultColWidth = 210,
                                        .defaultRowHeight = 16,
                                        .editing = true,
                                        .rangeSelect = false});
  feedback_ = new SettingsFeedback(*SettingsStringGrid, [this] { return DecimalSeparator(); });
  ReadSettingsButton = MakeButton(QStringLiteral("Read Settings"), GroupBox2, {16, 304, 145, 25});
  WriteSettingsButton = MakeButton(QStringLiteral("Write Settings"), GroupBox2, {288, 304, 145, 25});

  // A child of the window, not of the group, lying over the group between
  // the two settings buttons.
  Button1 = MakeButton(QStringLiteral("Cal Calc"), this, {736, 312, 97, 25});
  Button1->raise();

  // Takes no focus, so the tab order below stays the window's own.
  Chart = new HistoryChart({.separator = [this] { return DecimalSeparator(); },
                            .now = WallClockOn(pollClock_),
                            .askQuestion = askQuestion_,
                            .showMessage = showMessage_,
                            .adapter = [this, simulatedController] {
                              return AdapterTitle(usb_.OpenedAdapter(), simulatedController);
                            }},
                           this);
  Chart->SetEventListOpener([this] { OpenEventList(); });
  if (notifications_.show) {
    Chart->SetNotificationChoice([this] { return NotificationsOn(); }, [this](bool on) { SetNotificationsOn(on); });
  }
  PlaceChart();

  // Hidden or not, every control stays in the tab order.
  setTabOrder(StateStringGrid, SettingsStringGrid);
  setTabOrder(SettingsStringGrid, ReadSettingsButton);
  setTabOrder(ReadSettingsButton, WriteSettingsButton);
  setTabOrder(WriteSettingsButton, Button1);

  // After the write progress, so that the note about a put-off close lies right of it.
  exchangeGuard_ = std::make_unique<ExchangeGuard>(
      *this, *StatusBar, std::vector<QWidget*>{ReadSettingsButton, WriteSettingsButton, Button1},
      *SettingsStringGrid);
  CalibrationCheckNote = new StatusNote(StatusBar);
  StatusBar->addPermanentWidget(CalibrationCheckNote);
  // Last, so that it lies at the right end, after the notes that come and go.
  if (simulatedController) {
    DemoNote = new QLabel(QStringLiteral("Demo: simulated controller"), StatusBar);
    DemoNote->setFocusPolicy(Qt::NoFocus);
    // The window has no size grip to keep its text off the frame's edge.
    DemoNote->setContentsMargins(0, 0, 6, 0);
    StatusBar->addPermanentWidget(DemoNote);
  }
}

void TMainForm::ShowComponents() {
  // A child made after its window was shown stays hidden until shown itself;
  // those hidden on purpose (the write progress, the chart without room) stay so.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
  }
}

void TMainForm::ConnectHandlers() {
  connect(USBTimer, &QTimer::timeout, this, [this] { RunHandler([this] { USBTimerTimer(); }); });
  connect(ReadSettingsButton, &QPushButton::clicked, this,
          [this] { RunHandler([this] { ReadSettingsButtonClick(); }); });
  connect(WriteSettingsButton, &QPushButton::clicked, this,
          [this] { RunHandler([this] { WriteSettingsButtonClick(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
}

QString TMainForm::StatusText() const { return StatusBar->currentMessage(); }

void TMainForm::SetStatusText(const QString& text) { StatusBar->showMessage(text); }

void TMainForm::ShowUSBStatus() { SetStatusText(QString::fromStdString(usb_.USBStatusText)); }

void TMainForm::ShowLogNotice(const QString& text) { Chart->SetNotice(text); }

EventListDialog* TMainForm::OpenEventList() {
  if (eventList_ == nullptr) {
    eventList_ = new EventListDialog(*Chart, {.separator = [this] { return DecimalSeparator(); },
                                              .showMessage = showMessage_},
                                     this);
  }
  eventList_->show();
  eventList_->raise();
  eventList_->activateWindow();
  return eventList_;
}

void TMainForm::RecordPoll(const protocol::TStatusBlock* block) {
  // One reading of the clocks stamps the poll in the history and in the log.
  const model::ClockReading reading = pollClock_.Next();
  Chart->Record(reading.poll, block);
  log_.Polled(reading, block);
  // The notifier follows every poll, so that one turned on in a period does not tell it as new.
  const std::optional<model::AlarmNotice> notice = alarmNotifier_.Polled(block, DecimalSeparator());
  if (notice && NotificationsOn()) notifications_.show(*notice);
}

bool TMainForm::NotificationsOn() const { return notificationsOn_ && notifications_.show; }

void TMainForm::SetNotificationsOn(bool on) {
  if (on == notificationsOn_) return;
  notificationsOn_ = on;
  if (notifications_.storeChoice) notifications_.storeChoice(on);
}

void TMainForm::SetUSBTimerEnabled(bool enabled) {
  if (!enabled) {
    USBTimer->stop();
  } else if (!USBTimer->isActive()) {
    USBTimer->start();
  }
}

bool TMainForm::USBTimerEnabled() const { return USBTimer->isActive(); }

void TMainForm::PauseFor(std::chrono::milliseconds span, platform::PumpForm form) {
  platform::PauseFor(clock_, pump_, span, form);
}

model::ExchangeHooks TMainForm::WindowHooks() {
  model::ExchangeHooks hooks;
  hooks.showStatus = [this] {
    ShowUSBStatus();
    log_.Transacted(usb_);
  };
  hooks.pause = [this](std::chrono::milliseconds span, platform::PumpForm form) { PauseFor(span, form); };
  return hooks;
}

void TMainForm::PlaceStatusBar() {
  if (StatusBar == nullptr) return;
  // Aligned to the bottom edge, full width, whatever the window's size.
  StatusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
  if (CalibrationCheckNote == nullptr) return;
  // The link's longest everyday message keeps its room left of the notes.
  const QFontMetrics metrics(StatusBar->font());
  const int linkRoom = metrics.horizontalAdvance(QString::fromStdString(usb_texts::kNothingToClose)) + 16;
  const int demoRoom = DemoNote != nullptr ? DemoNote->sizeHint().width() + 8 : 0;
  CalibrationCheckNote->setMaximumWidth(std::max(0, width() - linkRoom - demoRoom));
}

void TMainForm::PlaceChart() {
  if (Chart == nullptr) return;
  // Below both groups, above the status bar, the width of the window.
  const int top = GroupBox2->geometry().bottom() + 9;
  Chart->PlaceIn(QRect(8, top, width() - 16, height() - kStatusBarHeight - 4 - top));
}

void TMainForm::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::LocaleChange:
      decimalSeparator_ = LocaleDecimalSeparator();
      feedback_->MarkAll();
      break;
    case QEvent::WindowStateChange:
      border_.Enforce();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (exchangeGuard_->PutOffClose(*event)) return;
  QWidget::closeEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceStatusBar();
  PlaceChart();
  border_.Enforce();
}

}  // namespace ui
