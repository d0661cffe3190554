// The discovery configs hold only fields Home Assistant's MQTT discovery
// accepts today, each of the type it wants, with the entity id in the form
// that replaced object_id and the origin it asks publishers for.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/publish/home_assistant.h"

namespace {

using Type = nlohmann::json::value_t;

// The fields of a sensor or binary sensor config we may send, and their types.
const std::map<std::string, Type>& AcceptedFields() {
  static const std::map<std::string, Type> fields{
      {"name", Type::string},
      {"unique_id", Type::string},
      {"default_entity_id", Type::string},
      {"object_id", Type::string},  // before Home Assistant 2025.10
      {"state_topic", Type::string},
      {"value_template", Type::string},
      {"availability_topic", Type::string},
      {"payload_available", Type::string},
      {"payload_not_available", Type::string},
      {"device_class", Type::string},
      {"unit_of_measurement", Type::string},
      {"state_class", Type::string},
      {"suggested_display_precision", Type::number_integer},
      {"device", Type::object},
      {"origin", Type::object},
  };
  return fields;
}

TEST(HomeAssistantDiscovery, EveryFieldIsOneHomeAssistantAcceptsWithItsType) {
  const auto configs = cli::DiscoveryConfigs("homeassistant", "bench", cli::TopicsFor("uvra", "bench"));
  ASSERT_EQ(configs.size(), 11u);
  for (const cli::DiscoveryConfig& c : configs) {
    SCOPED_TRACE(c.topic);
    const auto config = nlohmann::json::parse(c.payload);
    for (const auto& [key, value] : config.items()) {
      const auto accepted = AcceptedFields().find(key);
      ASSERT_NE(accepted, AcceptedFields().end()) << "a field Home Assistant does not know: " << key;
      const Type type = value.type() == Type::number_unsigned ? Type::number_integer : value.type();
      EXPECT_EQ(type, accepted->second) << key;
    }
    // The entity id carries its domain, the one the config's topic names.
    const std::string domain = c.topic.substr(c.topic.find('/') + 1, c.topic.find('/', c.topic.find('/') + 1) -
                                                                      c.topic.find('/') - 1);
    EXPECT_EQ(config["default_entity_id"], domain + "." + config["object_id"].get<std::string>());
    EXPECT_EQ(config["origin"]["name"], "uvra-cli");
    EXPECT_TRUE(config["origin"].contains("sw_version"));
  }
}

}  // namespace
