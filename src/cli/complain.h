#pragma once
// A failure said the way every subcommand says it.

#include <string>

#include "cli/context.h"

namespace cli {

// Writes "uvra-cli: " and the message to standard error.
void Complain(Context& context, const std::string& message);

}  // namespace cli
