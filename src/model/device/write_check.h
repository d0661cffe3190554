#pragma once
// Whether the controller stored what a settings write sent.

#include <optional>
#include <string>

#include "model/device/exchange.h"
#include "protocol/settings_block.h"

namespace model {

// Compares the fields of rows 0 to 11 sent with those of the block that the
// read-back gave (`readBlock`, valid when the read-back succeeded); the
// markers and the pass-through bytes are sent but not judged. Nothing when
// the rows match.
// Otherwise the text for the error box: every row that differs, by its label,
// with the value sent and the value the controller holds as the settings
// table shows them; or that the settings could not be read back, and why.
std::optional<std::string> CheckSettingsWrite(const SettingsImage& sent, const SettingsReadOutcome& readBack,
                                              const protocol::TSettingsBlock& readBlock, char separator);

}  // namespace model
