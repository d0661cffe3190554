#include "ui/whole_file_save.h"

#include <QSaveFile>

namespace ui {

QString SaveWholeFile(const QString& path, QByteArrayView bytes) {
  QSaveFile file(path);
  // Never written in place: a folder that takes no new file fails the save.
  file.setDirectWriteFallback(false);
  // Unbuffered: a flush from Qt's buffer that the disk takes only in part
  // can pass unnoticed, a write of our own cannot. A short write (the disk
  // filled up part way) sets no error; the write of the rest fails with the
  // system's reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  for (qint64 written = 0; written < bytes.size();) {
    const qint64 n = file.write(bytes.data() + written, bytes.size() - written);
    if (n <= 0) return file.errorString();  // the old file stays: nothing is committed
    written += n;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace ui
