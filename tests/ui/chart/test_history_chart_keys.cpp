// The chart from the keyboard in the maximized window: Ctrl+1 to Ctrl+5
// choose the span wherever the focus is, the Tab cycle stays the window's
// five controls, and Shift+F10 or the menu key open the chart's menu while
// the pointer is over the chart, the focused control's elsewhere.

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

#include "form_fixture.h"
#include "ui/chart/history_chart.h"

namespace uitest {
namespace {

// Drives the maximized window with simulated keys and reads back what changed: the focused widget,
// the checked span button, or the texts of a popup menu. SetUp leaves the focus on
// StateStringGrid, and the tests count on that start. Keys go to whichever widget has the focus,
// so each press carries on from where the last one left it.
class ChartKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stopped first, because the waits below and in the tests run the event loop, where its
    // timeouts would otherwise fire.
    rig.form.USBTimer->stop();
    rig.form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    rig.form.activateWindow();
    // Without an active window focusWidget() may be null, and Press would have no widget to send
    // its key to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.Chart->isVisible(); }, 1000));
    rig.form.StateStringGrid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(rig.form.StateStringGrid));
  }

  // Needs a focused widget. The focus is read again after the click, so the result is where the
  // key left it.
  QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    return QApplication::focusWidget();
  }

  // Gives the first checked button's text, or an empty string when none is checked.
  QString CheckedSpan() const {
    for (const QToolButton* button : rig.form.Chart->findChildren<QToolButton*>()) {
      if (button->isChecked()) return button->text();
    }
    return {};
  }

  // The texts of the popup menu that `key` opens, closed again at once.
  QStringList MenuOpenedBy(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QStringList texts;
    // Set before the key is pressed: if the menu runs its own event loop, Press returns only once
    // this timer has closed it.
    QTimer::singleShot(50, [&texts] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) texts << action->text();
        menu->close();
      }
    });
    Press(key, modifiers);
    // For a menu that does not block, or none at all: the timer fires here, while texts, held by
    // reference, still exists.
    QTest::qWait(100);
    return texts;
  }

  FormRig rig;
};

TEST_F(ChartKeysTest, CtrlAndADigitChooseTheSpanAndTheFocusStays) {
  // Key 2 comes last, so the span is 1 h when Ctrl+4 is pressed from the settings table, and 24 h
  // there must come from that press.
  const std::vector<std::pair<Qt::Key, QString>> keys = {
      {Qt::Key_1, "10 min"}, {Qt::Key_3, "8 h"}, {Qt::Key_4, "24 h"}, {Qt::Key_5, "All"}, {Qt::Key_2, "1 h"}};
  for (const auto& [key, span] : keys) {
    SCOPED_TRACE(span.toStdString());
    EXPECT_EQ(Press(key, Qt::ControlModifier), static_cast<QWidget*>(rig.form.StateStringGrid));
    EXPECT_EQ(CheckedSpan(), span);
  }
  // From the settings table too, and a button's tooltip names its key.
  rig.form.SettingsStringGrid->setFocus();
  EXPECT_EQ(Press(Qt::Key_4, Qt::ControlModifier), static_cast<QWidget*>(rig.form.SettingsStringGrid));
  EXPECT_EQ(CheckedSpan(), "24 h");
  for (const QToolButton* button : rig.form.Chart->findChildren<QToolButton*>()) {
    if (button->text() == "24 h") {
      EXPECT_TRUE(button->toolTip().contains("Ctrl+4")) << button->toolTip().toStdString();
    }
  }
}

TEST_F(ChartKeysTest, TabStillGoesRoundTheFiveControlsOnly) {
  const std::vector<QWidget*> stops = {rig.form.StateStringGrid, rig.form.SettingsStringGrid,
                                       rig.form.ReadSettingsButton, rig.form.WriteSettingsButton, rig.form.Button1};
  // Two rounds from stops[0]: i = 1 expects stops[1], i = 5 wraps to stops[0], and i = 10 ends
  // there again.
  for (std::size_t i = 1; i <= 2 * stops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Press(Qt::Key_Tab), stops[i % stops.size()]);
  }
  // Backwards from stops[0]: the first press expects stops[4], the last stops[0].
  for (std::size_t i = stops.size(); i-- > 0;) EXPECT_EQ(Press(Qt::Key_Tab, Qt::ShiftModifier), stops[i]);
}

TEST_F(ChartKeysTest, ShiftF10AndTheMenuKeyOpenTheChartsMenuOverTheChartOnly) {
  QTest::mouseMove(rig.form.Chart, rig.form.Chart->PlotRect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.Chart->underMouse(); }, 1000));
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                       std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
    const QStringList texts = MenuOpenedBy(key, modifiers);
    EXPECT_TRUE(texts.contains("Save chart as PNG...")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("The last hour")) << "the spans, with their keys";
  }
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(rig.form.StateStringGrid));

  QTest::mouseMove(rig.form.StateStringGrid->viewport(), QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.form.Chart->underMouse(); }, 1000));
  // Holds too when no popup opens, as the list is then empty.
  EXPECT_FALSE(MenuOpenedBy(Qt::Key_F10, Qt::ShiftModifier).contains("Save chart as PNG..."));
}

}  // namespace
}  // namespace uitest
