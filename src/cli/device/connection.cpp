/*
 * Opens the session for a subcommand and finds the path that names its adapter. A refusal is
 * written out, and also copied for a caller that passes a string for it.
 */
#include "cli/device/connection.h"

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "link/usb.h"

namespace cli {

std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus, std::string* refusal) {
  auto session = std::make_unique<Session>(context.adapters, context.environment.clock);
  if (const auto refused = session->Connect()) {
    std::string message = refused->message;
    if (context.device && refused->exitStatus == kNoAdapter) message += " at " + *context.device;
    Complain(context, message);
    // The copy includes the device suffix but not the program prefix that Complain adds.
    if (refusal) *refusal = message;
    exitStatus = refused->exitStatus;
    return nullptr;
  }
  exitStatus = kDone;
  return session;
}

std::string AdapterPath(Context& context) {
  if (context.device) return *context.device;
  const platform::HidIds wanted{USB::AdapterVendorID, USB::AdapterProductID};
  const auto count = context.adapters.ListInterfaces();
  // A failed listing leaves count empty, which ends the loop before it is dereferenced.
  for (std::size_t index = 0; count && index < *count; ++index) {
    if (context.adapters.ListedIds(index) != wanted) continue;
    // A matching interface without a path is passed over and the search goes on; if none has one,
    // the result is empty.
    if (const auto path = context.adapters.InterfacePath(index)) return *path;
  }
  return {};
}

}  // namespace cli
