// The demo's note in the status bar: only on a simulated controller, at the
// right end, beside a link message that reads as it does without it.

#include <vector>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "form_fixture.h"

namespace uitest {
namespace {

const QString kNoConnection = QStringLiteral("No connection to N-ORBE QL5 USB Adapter to close");

TEST(DemoNote, ShownOnlyForASimulatedController) {
  FormRig device(true);
  device.form.show();
  EXPECT_EQ(device.form.DemoNote, nullptr);
  for (const QLabel* label : device.form.StatusBar->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("Demo"))) << label->text().toStdString();
  }

  for (const bool shownBefore : {false, true}) {
    FormRig demo(FormRig::Demo{.shownBeforeComponents = shownBefore});
    demo.form.show();
    const QLabel* note = demo.form.DemoNote;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Demo: simulated controller"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->parentWidget(), demo.form.StatusBar);
    EXPECT_EQ(note->focusPolicy(), Qt::NoFocus);
    // At the right end of the status bar, wholly inside it.
    const QRect bar = demo.form.StatusBar->rect();
    EXPECT_TRUE(bar.contains(note->geometry())) << shownBefore;
    EXPECT_GT(note->geometry().right(), bar.right() - 12) << shownBefore;
  }
}

TEST(DemoNote, LeavesTheStatusBarsTextAndPlaceAsTheyAre) {
  FormRig device;
  FormRig demo(FormRig::Demo{});
  device.form.show();
  demo.form.show();
  EXPECT_EQ(demo.form.StatusBar->geometry(), device.form.StatusBar->geometry());

  // No adapter: the same message after every tick.
  device.Ticks(2);
  demo.Ticks(2);
  EXPECT_EQ(demo.form.StatusText(), kNoConnection);
  EXPECT_EQ(demo.form.StatusText(), device.form.StatusText());

  // With an adapter: the receive message, as without the note.
  device.AddAdapter();
  demo.AddAdapter();
  for (int tick = 0; tick < 3; ++tick) {
    device.Ticks(1);
    demo.Ticks(1);
    EXPECT_EQ(demo.form.StatusText(), device.form.StatusText()) << tick;
  }
  EXPECT_TRUE(demo.form.StatusText().endsWith(QStringLiteral(" bytes received")));

  // The link's longest everyday message still has room left of the note.
  const QFontMetrics metrics(demo.form.StatusBar->font());
  EXPECT_LT(metrics.horizontalAdvance(kNoConnection) + 8, demo.form.DemoNote->geometry().left());
}

TEST(DemoNote, TakesNoPlaceInTheTabCycle) {
  FormRig rig(FormRig::Demo{});
  const ui::TMainForm& f = rig.form;
  std::vector<const QWidget*> tabStops;
  const QWidget* w = f.StateStringGrid;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && f.isAncestorOf(w)) tabStops.push_back(w);
    w = w->nextInFocusChain();
  } while (w != f.StateStringGrid);
  const std::vector<const QWidget*> expected = {f.StateStringGrid, f.SettingsStringGrid, f.ReadSettingsButton,
                                                f.WriteSettingsButton, f.Button1};
  EXPECT_EQ(tabStops, expected);
}

}  // namespace
}  // namespace uitest
