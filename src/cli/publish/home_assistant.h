#pragma once
// Home Assistant's MQTT discovery for one published controller: one device
// with sensors for the voltages, the spread, the temperature and the
// balancing duration, and binary sensors for balancing, warning and fault,
// all reading the state topic with value templates.

#include <string>
#include <vector>

namespace cli {

// Where one controller's messages go.
struct PublishTopics {
  std::string state;         // PREFIX/NAME/state
  std::string availability;  // PREFIX/NAME/availability
};
PublishTopics TopicsFor(const std::string& prefix, const std::string& name);

struct DiscoveryConfig {
  std::string topic;    // DISCOVERY/COMPONENT/NAME/KEY/config
  std::string payload;  // the JSON configuration
};
std::vector<DiscoveryConfig> DiscoveryConfigs(const std::string& discoveryPrefix, const std::string& name,
                                              const PublishTopics& topics);

}  // namespace cli
