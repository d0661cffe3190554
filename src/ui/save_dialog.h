#pragma once
// The window's save dialogs: each opens in the folder a file was last saved
// into (remembered between runs in the program's settings), else the user's
// documents folder, never the folder the program was started from, and
// offers a name that carries the local date and time, so that a second save
// the same day does not take the first one's name.

#include <functional>

#include <QDateTime>
#include <QString>

class QSettings;
class QWidget;

namespace ui {

struct SaveOffer {
  QString caption;
  QString stem;    // "uvra-history"
  QString suffix;  // "csv", without the dot
  QString filter;  // "CSV files (*.csv)"
};

// "uvra-history-2027-01-01-1410.csv": the stem, then the local date, hours
// and minutes of `at`.
QString DatedFileName(const QString& stem, const QString& suffix, const QDateTime& at);

// The folder the save dialogs start in, kept in `settings`.
class SaveFolder {
 public:
  explicit SaveFolder(QSettings& settings) : settings_(settings) {}
  // The folder last saved into while it is still there, else `documents`.
  QString Start(const QString& documents) const;
  // A file was chosen at `path`: its folder is where the next dialog starts.
  void Remember(const QString& path);

 private:
  QSettings& settings_;
};

// Where to save what `offer` describes; empty when the user cancels.
using SavePathAsker = std::function<QString(QWidget* parent, const SaveOffer& offer)>;
// The file dialog, started in the program's SaveFolder (the documents folder
// the first time) with the dated name of now; remembers the folder chosen.
QString AskSavePath(QWidget* parent, const SaveOffer& offer);

}  // namespace ui
