#pragma once
// settings write and settings set with their run logged: the adapter opened,
// the controller's block read, the changes held to the settings rules
// (`force` overrides them) and written verified, each block in the bench log
// with its outcome.

#include <string>

#include "cli/context.h"
#include "cli/settings/settings_fields.h"

namespace cli {

// The exit status.
int WriteChangesLogged(Context& context, const Changes& changes, const std::string& command, bool force);

}  // namespace cli
