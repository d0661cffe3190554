#include "ui/events/event_list_csv.h"

#include <string>

#include "model/text/csv_field.h"
#include "model/text/iso_time.h"

namespace ui {

void WriteEventsCsv(std::ostream& out, const std::vector<ChartEvent>& events, const std::vector<std::size_t>& listed) {
  out << "time,kind,detail\n";
  for (const std::size_t i : listed) {
    const ChartEvent& event = events[i];
    out << model::IsoTime(event.time) << ',' << model::CsvField(std::string(model::JournalEventName(event.kind)))
        << ',' << model::CsvField(event.detail) << "\n";
  }
}

}  // namespace ui
