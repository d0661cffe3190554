#pragma once
// Which bench log a run writes and reads: --no-log, --log FILE, UVRA_LOG (a
// file, or off), the service's STATE_DIRECTORY, then the user's state folder;
// with --demo demo.sqlite3 beside the default file, so that a simulated pack
// never enters a real bench's record.

#include <optional>
#include <string>

#include "cli/context.h"
#include "store/location/log_location.h"

namespace cli {

LogTarget ChooseLog(bool noLog, const std::optional<std::string>& file, bool demo,
                    const store::EnvironmentLookup& variables);

}  // namespace cli
