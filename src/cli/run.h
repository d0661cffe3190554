#pragma once
// uvra-cli: the controller from the command line.

#include <string>
#include <vector>

#include "cli/environment.h"

namespace cli {

// Parses `args` (without the program name) and runs the subcommand; returns
// the exit status (cli/exit_status.h).
int Run(const std::vector<std::string>& args, Environment& environment);

}  // namespace cli
