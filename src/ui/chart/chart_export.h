#pragma once
// What the history chart's exported picture says above its panes: one title
// line with the adapter, the span in view and the local date and times of
// the first and last moment shown. No widget, so that every case can be
// tried on its own.

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QString>

namespace ui {

// A span in at most its two largest units: "10 min", "1 h 15 min", "24 h",
// "2 d 3 h" (days from two on), "45 s"; a zero span is "All".
QString SpanText(std::chrono::milliseconds span);

struct ExportFacts {
  QString adapter;                   // empty: none was found
  std::chrono::milliseconds span{};  // zero for all that is held
  // The first and last moment of the history in view; none when nothing is.
  std::optional<QDateTime> first;
  std::optional<QDateTime> last;
};
// "Battery history · N-ORBE QL5 USB Adapter (/dev/hidraw3) · 1 h ·
// 2026-12-01 14:10:05 to 15:10:04 UTC+01:00": the date again after "to" only
// when the last moment lies on another day; the offset is the first
// moment's. All that is held says its length: "All (3 h 1 min)".
QString ExportTitle(const ExportFacts& facts);

}  // namespace ui
