#pragma once
// The settings rules before settings write and settings set send a block:
// a block that breaks one is refused by rule name, unless --force was given,
// which writes it anyway and says which rules it overrode.

#include "cli/context.h"
#include "protocol/settings_block.h"

namespace cli {

// True: `block` may be written. Each broken rule is said on standard error,
// as the reason for the refusal or, with `force`, as what is overridden.
bool PassesSettingsRules(Context& context, const protocol::TSettingsBlock& block, bool force);

}  // namespace cli
