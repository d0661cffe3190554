/*
 * Works out where a save dialog starts and which name it proposes, and returns the path the user
 * picked. AskSavePath gets the stored folder from SaveFolder::Start, joins it with DatedFileName's
 * result and hands a chosen path to Remember for the next call. The file itself is not written
 * here.
 */
#include "ui/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ui {
namespace {

const QString kLastFolderKey = QStringLiteral("save/lastFolder");

}  // namespace

QString DatedFileName(const QString& stem, const QString& suffix, const QDateTime& at) {
  return stem + QLatin1Char('-') + at.toString(QStringLiteral("yyyy-MM-dd-HHmm")) + QLatin1Char('.') + suffix;
}

QString SaveFolder::Start(const QString& documents) const {
  // A key that was never stored reads as an empty string, which leads to `documents`.
  const QString last = settings_.value(kLastFolderKey).toString();
  // A folder removed or unplugged since: the dialog would open elsewhere at random.
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  return documents;
}

void SaveFolder::Remember(const QString& path) {
  // absolutePath drops the file name: "/data/run.csv" stores "/data".
  settings_.setValue(kLastFolderKey, QFileInfo(path).absolutePath());
  settings_.sync();  // the choice outlives a crash of the program
}

QString AskSavePath(QWidget* parent, const SaveOffer& offer) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("uvra"), QStringLiteral("uvra"));
  SaveFolder folder(settings);
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();  // none made for this user
  const QString start =
      QDir(folder.Start(documents)).filePath(DatedFileName(offer.stem, offer.suffix, QDateTime::currentDateTime()));
  const QString path = QFileDialog::getSaveFileName(parent, offer.caption, start, offer.filter);
  // A cancelled dialog gives an empty path, which must not replace the stored folder.
  if (!path.isEmpty()) folder.Remember(path);
  return path;
}

}  // namespace ui
