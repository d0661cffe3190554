#pragma once
// What uvra-cli publish is given, checked whole before the adapter or the
// broker is touched.

#include <chrono>
#include <optional>
#include <string>

#include "cli/publish/broker_address.h"
#include "model/device/exchange.h"

namespace cli {

struct PublishOptions {
  std::string broker = "mqtt://localhost";
  BrokerAddress address;                      // parsed from `broker`
  std::optional<std::string> username;
  std::optional<std::string> passwordFile;
  std::string password;                       // read from `passwordFile`
  std::optional<std::string> passwordWarning;  // said once at the start: others can read the file
  std::optional<std::string> cafile;
  std::optional<std::string> clientId;        // default: uvra-NAME
  std::optional<std::string> name;            // default: PublishName of the host and the adapter
  std::string topicPrefix = "uvra";
  std::optional<std::string> discoveryPrefix;  // --homeassistant
  bool removeDiscovery = false;
  std::chrono::milliseconds interval = model::kPollInterval;
  std::optional<unsigned long> count;
};

// Parses the address, reads the password file and checks the names; nothing,
// or the message of the first fault.
std::optional<std::string> CheckPublishOptions(PublishOptions& options);

// A topic level made of the host name and the adapter's device path, stable
// from one start to the next: lower-case letters, digits, - and _.
std::string PublishName(const std::string& host, const std::string& adapterPath);

}  // namespace cli
