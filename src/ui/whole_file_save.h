#pragma once
// Saving a whole file that the user chose, over what may be there already:
// the bytes go to a new file beside it, which takes the name only once every
// byte is written and flushed. A full disk, a folder that takes no new file
// or any other failure leaves the old file as it was, and the caller gets
// the system's reason to show.

#include <QByteArrayView>
#include <QString>

namespace ui {

// Empty when `path` now holds `bytes`; else the system's reason it does not,
// with the file at `path` left as it was.
QString SaveWholeFile(const QString& path, QByteArrayView bytes);

}  // namespace ui
