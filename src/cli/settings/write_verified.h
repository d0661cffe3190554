#pragma once
// The write that settings write, settings set and calibrate --write share:
// the byte-wise send with a progress bar on a terminal, then the read-back
// compared with what was sent.

#include <string>

#include "cli/context.h"
#include "cli/device/session.h"
#include "cli/settings/settings_fields.h"
#include "protocol/settings_block.h"

namespace cli {

// Sends `wanted` (its markers set) to the controller that held `before`,
// tells what changes, and verifies. The exit status; when the controller does
// not hold what was sent, the reason also goes to `failure` if given.
int WriteVerified(Context& context, Session& session, const protocol::TSettingsBlock& before,
                  protocol::TSettingsBlock wanted, std::string* failure = nullptr);

// settings write and settings set: opens the adapter, reads the controller's
// block (the rows not in `changes` keep what it holds), and writes it
// verified with the changes. The exit status.
int WriteChanges(Context& context, const Changes& changes);

}  // namespace cli
