#pragma once
// The write that settings write, settings set and calibrate --write share:
// the byte-wise send with a progress bar on a terminal, then the read-back
// compared with what was sent.

#include <functional>
#include <string>

#include "cli/context.h"
#include "cli/device/session.h"
#include "cli/settings/settings_fields.h"
#include "model/journal/journal.h"
#include "protocol/settings_block.h"

namespace cli {

// Told of every settings block read or written, with the outcome in plain
// words (verified, or what differs), for the bench log.
using SettingsBlockReport =
    std::function<void(model::SettingsDirection, const protocol::TSettingsBlock&, const std::string& outcome)>;

// Sends `wanted` (its markers set) to the controller that held `before`,
// tells what changes, and verifies. The exit status; when the controller does
// not hold what was sent, the reason also goes to `failure` if given.
int WriteVerified(Context& context, Session& session, const protocol::TSettingsBlock& before,
                  protocol::TSettingsBlock wanted, std::string* failure = nullptr,
                  const SettingsBlockReport& report = {});

// settings write and settings set: reads the controller's block on the open
// `session` (the rows not in `changes` keep what it holds), and writes it
// verified with the changes. A block that breaks a settings rule is refused
// (exit status 2, nothing written) unless `force`. The exit status.
int WriteChanges(Context& context, Session& session, const Changes& changes, bool force,
                 const SettingsBlockReport& report = {});

}  // namespace cli
