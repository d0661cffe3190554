/*
 * Composes the exported picture's title from the facts handed in, without keeping any state.
 * ExportTitle joins its parts with middle dots and uses SpanText for the span in view and, when
 * that is "All", for the time between first and last. Those two moments count only when both are
 * set.
 */
#include "ui/chart/chart_export.h"

#include <array>
#include <cstdlib>
#include <utility>

#include <QStringList>

namespace ui {
namespace {

using namespace std::chrono_literals;

QString UtcOffset(const QDateTime& at) {
  const int seconds = at.offsetFromUtc();
  // The sign is taken from the seconds, as it would be lost in the hours of an offset such as
  // -00:30. An offset of -12,600 s gives 210 minutes and so "UTC-03:30".
  const int minutes = std::abs(seconds) / 60;
  const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
  return QStringLiteral("UTC") + (seconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) + two(minutes / 60) +
         QLatin1Char(':') + two(minutes % 60);
}

}  // namespace

QString SpanText(std::chrono::milliseconds span) {
  if (span <= 0ms) return QStringLiteral("All");
  constexpr std::array<std::pair<long long, const char*>, 4> kUnits = {
      {{86'400'000, "d"}, {3'600'000, "h"}, {60'000, "min"}, {1'000, "s"}}};
  long long left = span.count();
  QStringList parts;
  for (const auto& [ms, unit] : kUnits) {
    // Days only from two on: the span buttons say "24 h".
    if (ms == kUnits.front().first && left < 2 * ms) continue;
    // What is left over is cut off, not rounded. 4,500,000 ms gives 1 h, then 15 min from the
    // remaining 900,000; 3,605,000 ms gives 1 h and stops at the minutes, as only 5,000 are left.
    if (left >= ms && parts.size() < 2) {
      parts << QString::number(left / ms) + QLatin1Char(' ') + QLatin1String(unit);
      left %= ms;
    } else if (!parts.isEmpty()) {
      break;  // "1 h 5 s" would read as more precise than it is
    }
  }
  // Reached by spans under one second: 250 ms stays "250 ms".
  if (parts.isEmpty()) parts << QString::number(span.count()) + QStringLiteral(" ms");
  return parts.join(QLatin1Char(' '));
}

QString ExportTitle(const ExportFacts& facts) {
  QStringList parts;
  parts << QStringLiteral("Battery history");
  parts << (facts.adapter.isEmpty() ? QStringLiteral("no adapter found") : facts.adapter);
  QString span = SpanText(facts.span);
  // "All" says how much that is.
  if (facts.span <= 0ms && facts.first && facts.last) {
    span += QStringLiteral(" (") + SpanText(std::chrono::milliseconds{facts.first->msecsTo(*facts.last)}) +
            QLatin1Char(')');
  }
  parts << span;
  if (facts.first && facts.last) {
    const QString dated = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // It is the calendar day that counts, not the length: 23:50 to 00:10 shows both dates.
    const bool sameDay = facts.first->date() == facts.last->date();
    parts << facts.first->toString(dated) + QStringLiteral(" to ") +
                 facts.last->toString(sameDay ? QStringLiteral("HH:mm:ss") : dated) + QLatin1Char(' ') +
                 UtcOffset(*facts.first);
  } else {
    parts << QStringLiteral("nothing in view");
  }
  return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace ui
