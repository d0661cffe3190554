// The window's save dialogs: a name with the date and time, and the folder
// they start in (the documents folder, then the last one saved into, kept
// between runs).

#include "ui/save_dialog.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SaveDialog, NamesCarryTheLocalDateAndTime) {
  const QDateTime at(QDate(2027, 1, 1), QTime(14, 10, 59));
  EXPECT_EQ("uvra-history-2027-01-01-1410.csv",
            ui::DatedFileName(QStringLiteral("uvra-history"), QStringLiteral("csv"), at).toStdString());
  // Later the same day: another name, so the first file is not offered for overwriting.
  EXPECT_EQ("uvra-events-2027-01-01-0905.png",
            ui::DatedFileName(QStringLiteral("uvra-events"), QStringLiteral("png"), QDateTime(QDate(2027, 1, 1), QTime(9, 5)))
                .toStdString());
}

TEST(SaveDialog, StartsInTheDocumentsThenTheLastFolderUsedAcrossRuns) {
  const QTemporaryDir temp;
  const QString file = temp.filePath(QStringLiteral("uvra.conf"));
  const QString documents = temp.filePath(QStringLiteral("Documents"));
  const QString chosen = temp.filePath(QStringLiteral("exports"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  {
    QSettings settings(file, QSettings::IniFormat);
    ui::SaveFolder folder(settings);
    EXPECT_EQ(documents, folder.Start(documents)) << "the first time";
    folder.Remember(QDir(chosen).filePath(QStringLiteral("uvra-history-2027-01-01-1410.csv")));
    EXPECT_EQ(chosen, folder.Start(documents));
  }
  {
    QSettings settings(file, QSettings::IniFormat);  // the next run
    EXPECT_EQ(chosen, ui::SaveFolder(settings).Start(documents));
  }
  // A folder gone since (removed, or on a stick pulled out): the documents again.
  ASSERT_TRUE(QDir(chosen).removeRecursively());
  QSettings settings(file, QSettings::IniFormat);
  EXPECT_EQ(documents, ui::SaveFolder(settings).Start(documents));
}

}  // namespace
