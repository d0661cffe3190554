#pragma once
// Opening the adapter for a subcommand, with the refusal said in one line.

#include <memory>

#include "cli/commands/commands.h"
#include "cli/device/session.h"

namespace cli {

// The session on the adapter, or nothing with the reason written to standard
// error and the exit status in `exitStatus`.
std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus);

// Writes "uvra-cli: " and the message to standard error.
void Complain(Context& context, const std::string& message);

// The device path of the adapter in use: --device, or the first adapter listed,
// as the link searches.
std::string AdapterPath(Context& context);

// Waits `interval` in short steps, so that Ctrl-C ends a long one at once.
void WaitUnlessInterrupted(Session& session, const Environment& environment, std::chrono::milliseconds interval);

}  // namespace cli
