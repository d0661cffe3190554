#include "cli/device/connection.h"

#include "cli/exit_status.h"
#include "link/usb.h"

namespace cli {

void Complain(Context& context, const std::string& message) {
  context.environment.err << "uvra-cli: " << message << '\n';
  context.environment.err.flush();
}

std::unique_ptr<Session> OpenSession(Context& context, int& exitStatus) {
  auto session = std::make_unique<Session>(context.adapters, context.environment.clock);
  if (const auto refusal = session->Connect()) {
    std::string message = refusal->message;
    if (context.device && refusal->exitStatus == kNoAdapter) message += " at " + *context.device;
    Complain(context, message);
    exitStatus = refusal->exitStatus;
    return nullptr;
  }
  exitStatus = kDone;
  return session;
}

std::string AdapterPath(Context& context) {
  if (context.device) return *context.device;
  const platform::HidIds wanted{USB::AdapterVendorID, USB::AdapterProductID};
  const auto count = context.adapters.ListInterfaces();
  for (std::size_t index = 0; count && index < *count; ++index) {
    if (context.adapters.ListedIds(index) != wanted) continue;
    if (const auto path = context.adapters.InterfacePath(index)) return *path;
  }
  return {};
}

void WaitUnlessInterrupted(Session& session, const Environment& environment, std::chrono::milliseconds interval) {
  constexpr std::chrono::milliseconds kStep{100};
  auto remaining = interval;
  do {
    const auto step = std::min(remaining, kStep);
    session.Wait(step);
    remaining -= step;
  } while (remaining.count() > 0 && !environment.interrupted());
}

}  // namespace cli
