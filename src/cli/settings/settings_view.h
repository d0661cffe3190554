#pragma once
// A settings block as uvra-cli shows it and reads it back from a file.

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/settings/settings_fields.h"
#include "protocol/settings_block.h"

namespace cli {

// The twelve rows as the window's table shows them, then the 47 bytes in hex.
void WriteSettingsText(std::ostream& out, const protocol::TSettingsBlock& block);

// {"settings": [{"row", "key", "label", "value"} x 12], "raw": "55 00 ..."}:
// Singles in full, integers as integers.
nlohmann::ordered_json SettingsRecord(const protocol::TSettingsBlock& block);

// Reads a file in the form SettingsRecord writes. Each entry names its row by
// "key" or "label" (both must agree, as must "row" when given) and gives its
// "value" as a number; entries may be left out. "raw" is not read: the bytes
// that no row shows are the controller's. Anything else is refused.
struct SettingsFile {
  Changes changes;
  std::string error;  // one line; empty when the file was read
};
SettingsFile ReadSettingsFile(std::istream& in, const std::string& name);

// KEY=VALUE (or LABEL=VALUE) arguments, strictly as ReadSettingsFile.
SettingsFile ReadSettingAssignments(const std::vector<std::string>& assignments);

}  // namespace cli
