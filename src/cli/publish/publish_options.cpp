#include "cli/publish/publish_options.h"

#include <fstream>

#include "cli/publish/password_file.h"

namespace cli {
namespace {

// A value as a message quotes it: a long one is cut short.
std::string Quoted(const std::string& value) {
  constexpr std::size_t kShown = 40;
  if (value.size() <= kShown) return '"' + value + '"';
  std::size_t cut = kShown;
  // Not inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return '"' + value.substr(0, cut) + "...\" (" + std::to_string(value.size()) + " bytes)";
}

// A topic prefix may hold levels (a/b); a name is one level. Neither may be
// empty or hold MQTT's wildcards. A prefix may not start with $: the broker
// keeps such topics for itself ($SYS) or takes them for subscriptions only
// ($share), and passes on nothing published there.
std::optional<std::string> CheckTopic(const std::string& option, const std::string& value, bool oneLevel) {
  if (value.empty() || value.find_first_of(oneLevel ? "+#/" : "+#") != std::string::npos || value.front() == '/' ||
      value.back() == '/' || value.find('\0') != std::string::npos) {
    return option + " " + Quoted(value) + " is not a topic " + (oneLevel ? "level" : "prefix") +
           (oneLevel ? " (no /, + or #)" : " (no +, # or leading or trailing /)");
  }
  if (!oneLevel && value.front() == '$') {
    return option + " " + Quoted(value) +
           " starts with $: the broker keeps such topics to itself and passes on nothing published there";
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
