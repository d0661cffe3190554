#pragma once
// Opening the adapter for a subcommand, with the refusal said in one line.

#include <memory>

#include "cli/commands.h"
#include "cli/session.h"

namespace cli {

// The session on the adapter, or nothing with the reason written to standard
// error and the exit status in `exitStatus`.
std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus);

// Writes "uvra-cli: " and the message to standard error.
void Complain(Context& context, const std::string& message);

}  // namespace cli
