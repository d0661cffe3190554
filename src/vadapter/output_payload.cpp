/*
 * Reduces a report to its 64 data bytes: 65 bytes lose a leading 0, 64 are copied whole, anything
 * else gives nullopt.
 */
#include "vadapter/output_payload.h"

#include <algorithm>

namespace vadapter {

std::optional<ReportPayload> OutputPayload(std::span<const std::uint8_t> report) {
  if (report.size() == kReportPayloadSize + 1) {
    if (report[0] != 0) return std::nullopt;
    report = report.subspan(1);
  }
  if (report.size() != kReportPayloadSize) return std::nullopt;
  ReportPayload payload{};
  std::copy(report.begin(), report.end(), payload.begin());
  return payload;
}

}  // namespace vadapter
