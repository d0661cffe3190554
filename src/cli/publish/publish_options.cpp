#include "cli/publish/publish_options.h"

#include <fstream>

#include "cli/publish/password_file.h"

namespace cli {
namespace {

// A topic prefix may hold levels (a/b); a name is one level. Neither may be
// empty or hold MQTT's wildcards.
std::optional<std::string> CheckTopic(const std::string& option, const std::string& value, bool oneLevel) {
  if (value.empty() || value.find_first_of(oneLevel ? "+#/" : "+#") != std::string::npos || value.front() == '/' ||
      value.back() == '/' || value.find('\0') != std::string::npos) {
    return option + " \"" + value + "\" is not a topic " + (oneLevel ? "level" : "prefix") +
           (oneLevel ? " (no /, + or #)" : " (no +, # or leading or trailing /)");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPublishOptions(PublishOptions& options) {
  std::string error;
  const auto address = ParseBrokerAddress(options.broker, error);
  if (!address) return error;
  options.address = *address;
  if (options.cafile) {
    if (!options.address.tls) return "--cafile is for a TLS broker, mqtts://";
    if (!std::ifstream(*options.cafile)) return "cannot read the CA file " + *options.cafile;
  }
  if (options.passwordFile && !options.username) return "--password-file needs --username";
  if (options.passwordFile) {
    auto read = ReadPasswordFile(*options.passwordFile, error);
    if (!read) return error;
    options.password = std::move(read->password);
    options.passwordWarning = std::move(read->warning);
  }
  if (auto fault = CheckTopic("--topic-prefix", options.topicPrefix, false)) return fault;
  if (options.name) {
    if (auto fault = CheckTopic("--name", *options.name, true)) return fault;
  }
  if (options.discoveryPrefix) {
    if (auto fault = CheckTopic("--homeassistant", *options.discoveryPrefix, false)) return fault;
  }
  if (options.removeDiscovery && !options.discoveryPrefix) options.discoveryPrefix = "homeassistant";
  if (options.clientId && options.clientId->empty()) return "--client-id must not be empty";
  return std::nullopt;
}

std::string PublishName(const std::string& host, const std::string& adapterPath) {
  // The path's last part names the adapter: hidraw3 of /dev/hidraw3, adapter of sim:adapter.
  const auto cut = adapterPath.find_last_of("/\\:");
  const std::string adapter = cut == std::string::npos ? adapterPath : adapterPath.substr(cut + 1);
  std::string name;
  for (const char c : host + '-' + adapter) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (c >= 'A' && c <= 'Z') name += static_cast<char>(c - 'A' + 'a');
    else name += keep ? c : '_';
  }
  return name;
}

}  // namespace cli
