// A settings file as `uvra-cli settings write FILE` reads it: any bytes at all,
// JSON or not. The reader either refuses the file in one line or takes values
// that fit their settings, and what it takes survives being written out as
// `settings read --format json` writes it and read in again.
//
// Input: the file's bytes.

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "cli/settings/settings_fields.h"
#include "cli/settings/settings_view.h"
#include "fuzz_input.h"

namespace {

using protocol::SettingsRow;

void CheckFits(const cli::Changes& changes) {
  for (std::size_t row = 0; row < changes.size(); ++row) {
    if (!changes[row]) continue;
    const cli::SettingValue& value = *changes[row];
    if (protocol::kSettingsRows[row].kind == SettingsRow::Kind::Single) {
      fuzz::Check(std::holds_alternative<float>(value) && std::isfinite(std::get<float>(value)),
                  "a Single setting took something other than a finite Single");
    } else {
      fuzz::Check(std::holds_alternative<std::uint16_t>(value), "an integer setting took a Single");
      const bool isByte = protocol::kSettingsRows[row].kind == SettingsRow::Kind::Byte;
      fuzz::Check(!isByte || std::get<std::uint16_t>(value) <= 255, "a byte setting took a value above 255");
    }
  }
}

bool SameValue(const cli::SettingValue& a, const cli::SettingValue& b) {
  if (a.index() != b.index()) return false;
  if (std::holds_alternative<float>(a)) {
    return std::bit_cast<std::uint32_t>(std::get<float>(a)) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return std::get<std::uint16_t>(a) == std::get<std::uint16_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const cli::SettingsFile file = cli::ReadSettingsFile(in, "settings.json");
  if (!file.error.empty()) {
    fuzz::Check(file.error.find('\n') == std::string::npos, "a settings file was refused in more than one line");
    return 0;
  }
  CheckFits(file.changes);

  // Written out as `settings read` writes a block that holds them, and read back.
  protocol::TSettingsBlock block;
  for (std::size_t row = 0; row < file.changes.size(); ++row) {
    if (file.changes[row]) cli::StoreSetting(block, row, *file.changes[row]);
  }
  std::istringstream written(cli::SettingsRecord(block).dump(2));
  const cli::SettingsFile again = cli::ReadSettingsFile(written, "written.json");
  fuzz::Check(again.error.empty(), "a settings file as uvra-cli writes it is refused");
  for (std::size_t row = 0; row < file.changes.size(); ++row) {
    if (!file.changes[row]) continue;
    fuzz::Check(again.changes[row] && SameValue(*again.changes[row], *file.changes[row]),
                "a setting read from a file does not survive being written out and read again");
  }
  return 0;
}
