/*
 * Turns a fixed table of entities into Home Assistant discovery messages, one topic and one JSON
 * payload per row. TopicsFor makes the state and availability topics, and DiscoveryConfigs writes
 * that pair into each payload, so the caller has to pass the topics it really publishes to. The
 * value templates name the JSON fields the state message must carry. Nothing here connects or
 * sends: the functions only build strings from their arguments.
 */
#include "cli/publish/home_assistant.h"

#include <nlohmann/json.hpp>

#include "cli/version.h"

namespace cli {
namespace {

struct Entity {
  const char* component;  // sensor or binary_sensor
  const char* key;
  const char* label;
  const char* unit = nullptr;
  const char* deviceClass = nullptr;
  std::string valueTemplate;
  int precision = -1;  // decimals Home Assistant shows; -1: its own choice
};

// Field("temperature") gives "{{ value_json.temperature }}".
std::string Field(const char* key) { return std::string("{{ value_json.") + key + " }}"; }
// ON and OFF are Home Assistant's default payloads for an MQTT binary sensor, so the configs need
// no payload_on or payload_off.
std::string Flag(const char* key) { return std::string("{{ 'ON' if value_json.") + key + " else 'OFF' }}"; }

// A key ends up in the unique_id and in the discovery topic, so renaming one makes a new entity in
// Home Assistant. The spread has no state field of its own: its template subtracts two others, so
// 3.412 and 3.398 show as 0.014.
std::vector<Entity> Entities() {
  return {
      {"sensor", "battery_voltage", "Battery voltage", "V", "voltage", Field("battery_voltage"), 2},
      {"sensor", "cell1_voltage", "Cell 1 voltage", "V", "voltage", Field("cell1_voltage"), 3},
      {"sensor", "cell2_voltage", "Cell 2 voltage", "V", "voltage", Field("cell2_voltage"), 3},
      {"sensor", "cell3_voltage", "Cell 3 voltage", "V", "voltage", Field("cell3_voltage"), 3},
      {"sensor", "cell4_voltage", "Cell 4 voltage", "V", "voltage", Field("cell4_voltage"), 3},
      {"sensor", "cell_voltage_spread", "Cell voltage spread", "V", "voltage",
       "{{ (value_json.highest_cell_voltage - value_json.lowest_cell_voltage) | round(3) }}", 3},
      {"sensor", "temperature", "Temperature", "\u00B0C", "temperature", Field("temperature"), 0},
      {"sensor", "balancing_duration", "Balancing cycle duration", "s", "duration", Field("balancing_duration"), 0},
      {"binary_sensor", "balancing", "Balancing", nullptr, "running", Flag("balancing")},
      {"binary_sensor", "warning", "Warning", nullptr, "problem", Flag("warning")},
      {"binary_sensor", "fault", "Fault", nullptr, "problem", Flag("fault")},
  };
}

}  // namespace

PublishTopics TopicsFor(const std::string& prefix, const std::string& name) {
  const std::string base = prefix + '/' + name + '/';
  return {base + "state", base + "availability"};
}

std::vector<DiscoveryConfig> DiscoveryConfigs(const std::string& discoveryPrefix, const std::string& name,
                                              const PublishTopics& topics) {
  nlohmann::ordered_json device;
  // The same identifiers in each config make Home Assistant group the entities under one device.
  device["identifiers"] = nlohmann::json::array({"uvra_" + name});
  device["name"] = "UVRA " + name;
  device["manufacturer"] = "N-ORBE";
  device["model"] = "QL5";
  device["sw_version"] = std::string("uvra-cli ") + kVersion;

  // Who publishes the configs, as Home Assistant asks discovery publishers to say.
  nlohmann::ordered_json origin;
  origin["name"] = "uvra-cli";
  origin["sw_version"] = kVersion;

  std::vector<DiscoveryConfig> configs;
  for (const Entity& entity : Entities()) {
    nlohmann::ordered_json config;
    config["name"] = entity.label;
    config["unique_id"] = name + '_' + entity.key;
    // The entity's id: default_entity_id since Home Assistant 2025.10, with
    // its domain; object_id beside it for the versions before.
    config["default_entity_id"] = std::string(entity.component) + '.' + name + '_' + entity.key;
    config["object_id"] = name + '_' + entity.key;
    config["state_topic"] = topics.state;
    config["value_template"] = entity.valueTemplate;
    config["availability_topic"] = topics.availability;
    config["payload_available"] = "online";
    config["payload_not_available"] = "offline";
    if (entity.deviceClass) config["device_class"] = entity.deviceClass;
    // The binary sensors have no unit, and so get no state_class either, which belongs to numeric
    // sensors.
    if (entity.unit) {
      config["unit_of_measurement"] = entity.unit;
      config["state_class"] = "measurement";
    }
    // Zero is a real setting, used for the temperature, so only a negative value leaves the key
    // out.
    if (entity.precision >= 0) config["suggested_display_precision"] = entity.precision;
    config["device"] = device;
    config["origin"] = origin;
    // dump() throws on a string that is not UTF-8, so name and topics must be valid before they
    // get here.
    configs.push_back({discoveryPrefix + '/' + entity.component + '/' + name + '/' + entity.key + "/config",
                       config.dump()});
  }
  return configs;
}

}  // namespace cli
