#include "ui/chart/chart_scale.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace ui {
namespace {

// "HH:mm" or "HH:mm:ss" of a second of the day.
QString ClockText(long long secondOfDay, bool withSeconds) {
  const auto two = [](long long n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
  QString text = two(secondOfDay / 3600) + QLatin1Char(':') + two(secondOfDay / 60 % 60);
  if (withSeconds) text += QLatin1Char(':') + two(secondOfDay % 60);
  return text;
}

}  // namespace

ValueScale FitScale(double dataLow, double dataHigh, double minimumRange, int maxTicks) {
  ValueScale scale;
  if (std::isnan(dataLow) || std::isnan(dataHigh) || !std::isfinite(dataHigh - dataLow)) {
    dataLow = 0;
    dataHigh = minimumRange;
  }
  double low = dataLow;
  double high = dataHigh;
  if (high - low < minimumRange) {
    // Too little spread for a scale of its own: a quarter more than the
    // least range, its middle on a quarter of it, so that the scale stays
    // while the values wander within that quarter (an idle pack's readings
    // move a millivolt at a time).
    const double quarter = minimumRange / 4;
    const double middle = std::round((low + high) / 2 / quarter) * quarter;
    low = middle - minimumRange * 0.625;
    high = middle + minimumRange * 0.625;
  }
  const double room = (high - low) * 0.08;
  // 1, 2 or 5 times a power of ten, the smallest that keeps to maxTicks.
  const double raw = (high - low + 2 * room) / std::max(1, maxTicks);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= raw) break;
  }
  // The ends on a fifth of a step: data that moves a little keeps its scale,
  // so the chart is not redrawn (and does not jitter) at every new sample.
  const double snap = step / 5;
  scale.low = std::floor((low - room) / snap) * snap;
  scale.high = std::ceil((high + room) / snap) * snap;
  scale.step = step;
  scale.first = std::ceil(scale.low / step) * step;
  scale.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  return scale;
}

std::vector<ValueLabelPlace> PlaceValueLabels(std::span<const int> tickRows, int paneTop, int paneBottom,
                                              int lineHeight) {
  std::vector<ValueLabelPlace> places;
  const int lowestTop = paneBottom + 1 - lineHeight;
  if (lineHeight <= 0 || lowestTop < paneTop) return places;
  for (std::size_t i = 0; i < tickRows.size(); ++i) {
    if (tickRows[i] < paneTop || tickRows[i] > paneBottom) continue;  // no grid line in the pane to label
    const int top = std::clamp(tickRows[i] - lineHeight / 2, paneTop, lowestTop);
    const bool overlaps = std::any_of(places.begin(), places.end(), [&](const ValueLabelPlace& kept) {
      return top < kept.top + lineHeight && kept.top < top + lineHeight;
    });
    if (!overlaps) places.push_back({i, top});
  }
  return places;
}

QString FormatValue(double value, int decimals, char separator) {
  if (std::abs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0.00"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  QString result = QString::fromLatin1(text);
  result.replace(QLatin1Char('.'), QLatin1Char(separator));
  return result;
}

std::vector<TimeTick> TimeTicks(long long fromMs, long long toMs, int widthPx, int minSpacingPx) {
  std::vector<TimeTick> ticks;
  if (toMs <= fromMs || widthPx <= 0) return ticks;
  constexpr long long kSecond = 1000;
  constexpr long long kMinute = 60 * kSecond;
  constexpr long long kHour = 60 * kMinute;
  constexpr long long kDay = 24 * kHour;
  constexpr std::array<long long, 21> kSteps = {
      kSecond,      2 * kSecond,  5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond, kMinute,
      2 * kMinute,  5 * kMinute,  10 * kMinute, 15 * kMinute, 30 * kMinute, kHour,       2 * kHour,
      3 * kHour,    6 * kHour,    12 * kHour,   kDay,        2 * kDay,     7 * kDay,     14 * kDay};
  const double msPerPx = static_cast<double>(toMs - fromMs) / widthPx;
  long long step = kSteps.back();
  for (const long long candidate : kSteps) {
    if (static_cast<double>(candidate) / msPerPx >= minSpacingPx) {
      step = candidate;
      break;
    }
  }
  // Round steps of local time: shift by the offset from UTC at the start.
  const long long offset =
      static_cast<long long>(QDateTime::fromMSecsSinceEpoch(fromMs).offsetFromUtc()) * kSecond;
  // Converting each tick to local time asks the C library for the zone
  // every time; within a few days whose offset is the same at both ends (no
  // zone changes its offset twice so soon), the clock reading is the tick's
  // local milliseconds within its day.
  const bool oneOffset =
      toMs - fromMs <= 4 * kDay &&
      static_cast<long long>(QDateTime::fromMSecsSinceEpoch(toMs).offsetFromUtc()) * kSecond == offset;
  const QLocale locale;
  const QString timeFormat = step < kMinute ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
  long long local = ((fromMs + offset + step - 1) / step) * step;
  for (; local - offset < toMs; local += step) {
    const long long ms = local - offset;
    const long long ofDay = ((local % kDay) + kDay) % kDay;
    if (oneOffset && ofDay != 0) {
      ticks.push_back({ms, ClockText(ofDay / kSecond, step < kMinute)});
      continue;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    const bool midnight = at.time() == QTime(0, 0);
    const QString label = (step >= kDay || midnight) ? locale.toString(at.date(), QStringLiteral("d MMM"))
                                                     : at.toString(timeFormat);
    ticks.push_back({ms, label});
  }
  return ticks;
}

}  // namespace ui
