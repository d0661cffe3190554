#pragma once
// Opening the adapter for a subcommand, with the refusal said in one line.

#include <memory>
#include <string>

#include "cli/context.h"
#include "cli/device/session.h"

namespace cli {

// The session on the adapter, or nothing with the reason written to standard
// error and the exit status in `exitStatus` (and the reason in `refusal` when given).
std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus, std::string* refusal = nullptr);

// The device path of the adapter in use: --device, or the first adapter listed,
// as the link searches.
std::string AdapterPath(Context& context);

}  // namespace cli
