// uvra-cli publish: polls like status --watch and publishes every status block
// to an MQTT broker, with its availability and Home Assistant's discovery.

#ifdef _WIN32
#include <cstdlib>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "cli/complain.h"
#include "cli/device/connection.h"
#include "cli/exit_status.h"
#include "cli/log/run_log.h"
#include "cli/publish/home_assistant.h"
#include "cli/publish/mqtt_client.h"
#include "cli/publish/publish_command.h"
#include "model/status/status_record.h"
#include "model/text/iso_time.h"

namespace cli {
namespace {

// How long the start waits for the broker's first answer before polling anyway.
constexpr std::chrono::seconds kFirstAnswerBound{10};
// How long the last messages may take to reach the broker at the end.
constexpr std::chrono::seconds kGoodbyeBound{2};

std::string HostName() {
#ifdef _WIN32
  const char* name = std::getenv("COMPUTERNAME");
  return name ? name : "windows";
#else
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
#endif
}

// 0.8, 1, 0.05: the seconds as --interval takes them.
std::string SecondsText(std::chrono::milliseconds interval) {
  std::ostringstream text;
  text << std::chrono::duration<double>(interval).count();
  return text.str();
}

// The availability topic says "online" only while the broker link is up and
// the controller answers, and nothing until the first poll tells which: a
// start sends no "offline" before its "online". The decision and its message
// go together, whichever thread (the poll or a new connection) makes them.
class Availability {
 public:
  explicit Availability(std::string topic) : topic_(std::move(topic)) {}

  // The client the poll's changes go to; nullptr stops them.
  void Attach(MqttClient* client) {
    std::lock_guard lock(mutex_);
    client_ = client;
  }
  // Sends the availability on a new connection, after its discovery configs, once a poll has told it.
  void Announce(MqttClient& client) {
    std::lock_guard lock(mutex_);
    if (answering_) client.Publish(topic_, Text(*answering_), 1, true);
  }
  // Records whether the controller answers; true when that changed (or is the first poll's).
  bool Set(bool answering) {
    std::lock_guard lock(mutex_);
    if (answering_ == answering) return false;
    answering_ = answering;
    if (client_) client_->Publish(topic_, Text(answering), 1, true);
    return true;
  }

 private:
  static const char* Text(bool answering) { return answering ? "online" : "offline"; }

  std::mutex mutex_;
  std::string topic_;
  MqttClient* client_ = nullptr;
  std::optional<bool> answering_;  // none before the first poll
};

// One line on standard error for every change of the broker link.
class LinkReport {
 public:
  LinkReport(Context& context, std::string broker) : context_(context), broker_(std::move(broker)) {}

  void Update(const MqttClient::LinkState& state, std::chrono::system_clock::time_point now) {
    const bool reconnected = state.connected && state.connections != connections_;
    if (up_ && (!state.connected || reconnected)) {
      Complain(context_, model::IsoTime(now) + " connection to the broker " + broker_ + " lost: " +
                             state.lastFailure + "; reconnecting, status blocks are dropped until it is back");
      up_ = false;
    }
    if (!up_ && state.connected) {
      Complain(context_, model::IsoTime(now) + " connected to the broker " + broker_ +
                             (connections_ > 0 ? " again; " : "; ") + std::to_string(dropped_) + " status block" +
                             (dropped_ == 1 ? "" : "s") + " dropped meanwhile");
      up_ = true;
      dropped_ = 0;
    }
    connections_ = state.connections;
  }
  void Connected(const MqttClient::LinkState& state) {
    up_ = true;
    connections_ = state.connections;
  }
  void Dropped() {
    ++dropped_;
    ++totalDropped_;
  }
  unsigned long TotalDropped() const { return totalDropped_; }

 private:
  Context& context_;
  std::string broker_;
  bool up_ = false;
  unsigned long connections_ = 0;
  unsigned long dropped_ = 0;
  unsigned long totalDropped_ = 0;
};

MqttSettings SettingsFor(const PublishOptions& options, const std::string& name,
                         const std::optional<std::string>& will) {
  return {.broker = options.address,
          .clientId = options.clientId.value_or("uvra-" + name),
          .username = options.username,
          .password = options.password,
          .cafile = options.cafile,
          .willTopic = will};
}

// --remove-discovery: empty retained messages in place of the configs.
int RemoveDiscovery(Context& context, const PublishOptions& options, const std::string& name) {
  const PublishTopics topics = TopicsFor(options.topicPrefix, name);
  MqttClient client(SettingsFor(options, name, std::nullopt), nullptr);
  if (const std::string fault = client.Fault(); !fault.empty()) {
    Complain(context, "discovery configs not removed: " + fault);
    return kBadInput;
  }
  client.Start();
  std::string message;
  const auto first = client.AwaitFirstOutcome(kFirstAnswerBound, context.environment.interrupted, message);
  if (first != MqttClient::FirstOutcome::Connected) {
    Complain(context, "discovery configs not removed: " +
                          (message.empty() ? "no answer from the broker " + BrokerText(options.address) : message));
    return kControllerFailure;
  }
  for (const DiscoveryConfig& config : DiscoveryConfigs(*options.discoveryPrefix, name, topics)) {
    if (!client.PublishConfirmed(config.topic, "", true, kGoodbyeBound)) {
      const std::string fault = client.Fault();
      Complain(context, "discovery config " + config.topic + " not removed: " +
                            (fault.empty() ? "the broker did not confirm it" : fault));
      return fault.empty() ? kControllerFailure : kBadInput;
    }
  }
  client.Close();
  if (!context.quiet) {
    context.environment.err << "uvra-cli: Home Assistant discovery configs of " << name << " removed\n";
  }
  return kDone;
}

}  // namespace

int Publish(Context& context, const PublishOptions& options) {
  Environment& environment = context.environment;
  // Said even with --quiet: a service's journal is where it must be seen.
  if (options.passwordWarning) Complain(context, *options.passwordWarning);
  // Every poll is logged; removing the discovery configs polls nothing.
  RunLog log(context, "publish", !options.removeDiscovery);
  std::unique_ptr<Session> session;
  if (!options.removeDiscovery || !options.name) {
    int exitStatus = kDone;
    session = log.Open(exitStatus);
    if (!session) return exitStatus;
  }
  const std::string name = options.name.value_or(PublishName(HostName(), AdapterPath(context)));
  if (options.removeDiscovery) return RemoveDiscovery(context, options, name);

  const PublishTopics topics = TopicsFor(options.topicPrefix, name);
  std::vector<DiscoveryConfig> discovery;
  if (options.discoveryPrefix) discovery = DiscoveryConfigs(*options.discoveryPrefix, name, topics);

  Availability availability(topics.availability);
  MqttClient client(SettingsFor(options, name, topics.availability), [&] {
    for (const DiscoveryConfig& config : discovery) client.Publish(config.topic, config.payload, 1, true);
    availability.Announce(client);
  });
  if (const std::string fault = client.Fault(); !fault.empty()) {
    Complain(context, "nothing published: " + fault);
    return kBadInput;
  }
  availability.Attach(&client);
  client.Start();

  const std::string broker = BrokerText(options.address);
  std::string message;
  switch (client.AwaitFirstOutcome(kFirstAnswerBound, environment.interrupted, message)) {
    case MqttClient::FirstOutcome::Refused:
      Complain(context, message + " (" + broker + ")");
      return kControllerFailure;
    case MqttClient::FirstOutcome::Unreachable:
      Complain(context, "the broker " + broker + " is not reachable: " + message +
                            "; retrying, status blocks are dropped until it is");
      break;
    case MqttClient::FirstOutcome::Pending:
      if (environment.interrupted()) break;
      Complain(context, "no answer from the broker " + broker + " yet; status blocks are dropped until it answers");
      break;
    case MqttClient::FirstOutcome::Connected:
      // A run that works is otherwise silent: one line says it started and where to.
      if (!context.quiet) {
        environment.err << "uvra-cli: publishing " << topics.state << " every " << SecondsText(options.interval)
                        << " s to " << broker << '\n';
        environment.err.flush();
      }
      break;
  }
  // A message libmosquitto refuses would be refused on every poll: the run ends, said once.
  std::string refused = client.Fault();
  LinkReport report(context, broker);
  if (client.State().connected) report.Connected(client.State());

  session->RequestStatus();
  unsigned long polled = 0;
  bool anyFailed = false;
  while (refused.empty() && (!options.count || polled < *options.count)) {
    session->WaitUnlessInterrupted(options.interval, environment.interrupted);
    if (environment.interrupted()) break;
    const Session::StatusOutcome outcome = session->Poll();
    const auto received = environment.wallClock();
    log.Poll(*session, outcome);
    ++polled;
    report.Update(client.State(), received);
    if (!outcome.block) {
      anyFailed = true;
      if (availability.Set(false) || polled == 1) {
        Complain(context,
                 model::IsoTime(received) + " Status not read: " + outcome.failure + "; availability set to offline");
      }
      continue;
    }
    if (availability.Set(true) && polled > 1) {
      Complain(context, model::IsoTime(received) + " the controller answers again");
    }
    // A state is a snapshot: one the broker cannot take now is dropped, the next supersedes it.
    if (!client.Publish(topics.state, model::StatusRecord(*outcome.block, received).dump(), 0, false)) report.Dropped();
    refused = client.Fault();
  }

  // The end: "offline" in place of the last will, then a clean disconnect.
  if (client.State().connected) client.PublishConfirmed(topics.availability, "offline", true, kGoodbyeBound);
  availability.Attach(nullptr);
  client.Close();
  if (!refused.empty()) {
    Complain(context, "publishing stopped: " + refused);
    return kBadInput;
  }
  // Stopped by Ctrl-C or SIGTERM: done. A --count run that could not read or
  // publish every block it was asked for says so in its exit status.
  if (environment.interrupted()) return kDone;
  return options.count && (anyFailed || report.TotalDropped() > 0) ? kControllerFailure : kDone;
}

}  // namespace cli
