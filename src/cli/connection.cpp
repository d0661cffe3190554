/*
 * Connects a session to the adapter and reports a refusal in one line; the caller gets either the
 * session or null with the exit status set.
 */
#include "cli/connection.h"

#include "cli/exit_status.h"

namespace cli {

void Complain(Context& context, const std::string& message) {
  context.environment.err << "uvra-cli: " << message << '\n';
  context.environment.err.flush();
}

std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus) {
  auto session = std::make_unique<Session>(context.adapters, context.environment.clock);
  if (const auto refusal = session->Connect()) {
    std::string message = refusal->message;
    // The device is named only when no adapter was found there; other refusals keep their message
    // unchanged.
    if (context.device && refusal->exitStatus == kNoAdapter) message += " at " + *context.device;
    Complain(context, message);
    exitStatus = refusal->exitStatus;
    return nullptr;
  }
  exitStatus = kDone;
  return session;
}

}  // namespace cli
