#pragma once
// The texts MQTT carries for publish: the client ID, the user name and every
// topic. Each must be UTF-8 of at most 65,535 bytes, which libmosquitto
// enforces by refusing the client or the message; checked before anything
// connects, so that a name that cannot work is a usage error, not a silent run.

#include <optional>
#include <string>

#include "cli/publish/publish_options.h"

namespace cli {

// Nothing, or the message of the first text MQTT cannot carry. The default
// name (from the host and the adapter) is not known yet: an empty name
// stands in for it.
std::optional<std::string> CheckMqttNames(const PublishOptions& options);

}  // namespace cli
