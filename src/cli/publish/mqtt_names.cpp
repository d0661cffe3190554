/*
 * Checks the texts publish would hand to MQTT and returns a message for the first one that fails.
 * The options come first as the user typed them, then the topics joined from them, built with
 * TopicsFor and DiscoveryConfigs, because parts that pass alone can be too long together.
 */
#include "cli/publish/mqtt_names.h"

#include <mosquitto.h>

#include "cli/publish/home_assistant.h"

namespace cli {
namespace {

constexpr std::size_t kLongest = 65535;

// `what` names the text as the user gave it; the text itself is not quoted:
// it may be huge or not printable.
std::optional<std::string> CheckText(const std::string& what, const std::string& text) {
  // The length goes first, so that the cast to int below cannot overflow.
  if (text.size() > kLongest) {
    return what + " is " + std::to_string(text.size()) + " bytes long; MQTT takes at most " +
           std::to_string(kLongest);
  }
  if (mosquitto_validate_utf8(text.data(), static_cast<int>(text.size())) != MOSQ_ERR_SUCCESS) {
    return what + " is not valid UTF-8 text without control characters, which MQTT needs";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckMqttNames(const PublishOptions& options) {
  const std::string name = options.name.value_or("");
  if (options.name) {
    if (auto fault = CheckText("--name", name)) return fault;
  }
  if (auto fault = CheckText("--topic-prefix", options.topicPrefix)) return fault;
  // Removing discovery needs a prefix even when none was given; otherwise an absent prefix skips
  // the discovery checks.
  const auto discoveryPrefix =
      options.removeDiscovery ? options.discoveryPrefix.value_or("homeassistant") : options.discoveryPrefix;
  if (discoveryPrefix) {
    if (auto fault = CheckText("--homeassistant", *discoveryPrefix)) return fault;
  }
  if (options.username) {
    if (auto fault = CheckText("--username", *options.username)) return fault;
  }
  if (options.clientId) {
    // The default ID adds five bytes: a name of 65531 passes its own check but fails here at
    // 65536.
    if (auto fault = CheckText("--client-id", *options.clientId)) return fault;
  } else if (auto fault = CheckText("the client ID uvra-NAME of --name", "uvra-" + name)) {
    return fault;
  }
  const PublishTopics topics = TopicsFor(options.topicPrefix, name);
  for (const std::string& topic : {topics.state, topics.availability}) {
    if (auto fault = CheckText("the topic made of --topic-prefix and --name", topic)) return fault;
  }
  if (discoveryPrefix) {
    // This builds the JSON payloads too, which throws on invalid UTF-8, so the name and topics
    // have to be checked before.
    for (const DiscoveryConfig& config : DiscoveryConfigs(*discoveryPrefix, name, topics)) {
      if (auto fault = CheckText("the discovery topic made of --homeassistant and --name", config.topic)) {
        return fault;
      }
    }
  }
  return std::nullopt;
}

}  // namespace cli
