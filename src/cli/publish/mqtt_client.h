#pragma once
// A connection to an MQTT broker through libmosquitto, kept up by a network
// thread of its own: it connects, reconnects with a growing back-off when the
// broker goes away, and leaves "offline" as the broker's last will. The
// caller's thread only publishes and reads how the link stands.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/publish/broker_address.h"

struct mosquitto;

namespace cli {

struct MqttSettings {
  BrokerAddress broker;
  std::string clientId;
  std::optional<std::string> username;
  std::string password;
  std::optional<std::string> cafile;       // mqtts: the CA to trust; without it the system's
  std::optional<std::string> willTopic;    // "offline" is left there, retained
};

class MqttClient {
 public:
  // `onConnected` runs on the network thread after every accepted connection,
  // before anything else is sent on it: the place for retained messages.
  MqttClient(MqttSettings settings, std::function<void()> onConnected);
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // Why this client cannot do its work: a setting (at construction) or a
  // message (at Publish) libmosquitto refused. Empty while there is none; a
  // client with a fault from its construction does not start.
  std::string Fault() const;

  // Starts the network thread, which connects.
  void Start();

  // How the first attempt went: connected, refused for good (login, TLS),
  // not reachable (retried), or no answer yet within the bound.
  enum class FirstOutcome { Connected, Refused, Unreachable, Pending };
  FirstOutcome AwaitFirstOutcome(std::chrono::milliseconds bound, const std::function<bool()>& interrupted,
                                 std::string& message);

  // Publishes when connected; false when the message could not be handed to
  // the broker (a refused message is also the Fault).
  bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
  // Publishes with QoS 1 and waits until the broker has it, at most `bound`.
  bool PublishConfirmed(const std::string& topic, const std::string& payload, bool retain,
                        std::chrono::milliseconds bound);

  struct LinkState {
    bool connected = false;
    unsigned long connections = 0;  // accepted connections so far
    std::string lastFailure;        // why the link went down or the last attempt failed
  };
  LinkState State() const;

  // Disconnects cleanly (the last will is not sent) and ends the network thread.
  void Close();

  // The thread's own entry points for libmosquitto's callbacks.
  void OnConnack(int code);
  void OnPublished(int messageId);
  void OnLog(int level, const char* text);

 private:
  void NetworkLoop();
  void Failed(const std::string& reason, bool refused);
  std::string LastErrorOr(const std::string& fallback) const;
  // True for MOSQ_ERR_SUCCESS; a code that is not about the link becomes the Fault.
  bool Sent(const std::string& topic, int code);

  MqttSettings settings_;
  std::function<void()> onConnected_;
  mosquitto* client_ = nullptr;
  std::thread network_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  LinkState state_;
  std::optional<FirstOutcome> first_;
  std::string firstMessage_;
  bool refusedThisAttempt_ = false;
  int lastConfirmed_ = -1;
  std::string fault_;
  std::string lastLogError_;  // libmosquitto's last error line (OpenSSL's reason for a TLS failure)
};

}  // namespace cli
