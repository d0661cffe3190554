#pragma once
// The event list as CSV: one line per event listed, its time in UTC (ISO
// 8601), its kind and its detail as the log keeps them.

#include <cstddef>
#include <ostream>
#include <vector>

#include "ui/chart/chart_events.h"

namespace ui {

void WriteEventsCsv(std::ostream& out, const std::vector<ChartEvent>& events, const std::vector<std::size_t>& listed);

}  // namespace ui
