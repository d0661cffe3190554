#pragma once
// The command bytes of one output report as uhid hands it over.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vadapter/adapter_identity.h"

namespace vadapter {

using ReportPayload = std::array<std::uint8_t, kReportPayloadSize>;

// hidraw passes on what the writer wrote: the report ID byte first (0, as the
// adapter has no numbered reports), then the 64 data bytes. Senders inside the
// kernel give the 64 data bytes alone. Anything else is not one of the
// adapter's reports: nothing.
std::optional<ReportPayload> OutputPayload(std::span<const std::uint8_t> report);

}  // namespace vadapter
