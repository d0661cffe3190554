#pragma once
// Values for people: aligned label/value rows, as the status and the settings
// show them. Numbers leave with a full stop, whatever the locale.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// Labels in one column, padded to the longest, then the values.
void WriteRows(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows);

}  // namespace cli
