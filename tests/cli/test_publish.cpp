// uvra-cli publish against a real Mosquitto broker on the loopback address:
// what a subscriber (Home Assistant, say) sees, the broker going away and
// coming back, logins, the last will, and removing the discovery configs.

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/publish/reconnect_waits.h"
#include "local_broker.h"

namespace {

using brokertest::Child;
using brokertest::LocalBroker;
using brokertest::ReadWhole;
using brokertest::TemporaryDirectory;
using brokertest::WaitFor;

struct Message {
  std::string topic;
  std::string payload;
  bool retained = false;
};

// A subscriber that keeps every message it gets, reconnecting (and subscribing
// again) when the broker comes back.
class Subscriber {
 public:
  // `marked`: a message to the last topic once subscribed, which arrives after the retained ones.
  Subscriber(int port, std::vector<std::string> topics, const std::string& user = {}, const std::string& password = {},
             bool marked = false)
      : topics_(std::move(topics)), marked_(marked) {
    mosquitto_lib_init();
    // The null id lets the library generate one, and the clean session makes the broker forget
    // subscriptions when the link drops. Each callback gets this as self, so the object has to
    // stay at one address; hence the deleted copies.
    client_ = mosquitto_new(nullptr, true, this);
    if (!user.empty()) mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
    // A fixed delay of one second between attempts, without back-off, so a restarted broker is
    // found again soon.
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    // Runs on the library's network thread after every connection, the first and each later one,
    // which is what renews the subscriptions. topics_ and marked_ are read without the lock
    // because they don't change after construction.
    mosquitto_connect_callback_set(client_, [](mosquitto* client, void* self, int code) {
      if (code != 0) return;
      auto& subscriber = *static_cast<Subscriber*>(self);
      for (const std::string& topic : subscriber.topics_) mosquitto_subscribe(client, nullptr, topic.c_str(), 1);
      // The broker handles one connection's packets in order: this comes back after every retained message.
      if (subscriber.marked_) {
        // Sent unretained, so the broker doesn't keep the mark and a later subscriber counts only
        // its own.
        mosquitto_publish(client, nullptr, subscriber.topics_.back().c_str(), 4, "mark", 1, false);
      }
    });
    // Called once per topic. The count runs on over reconnections: two topics and one reconnection
    // make 4, so Ready() compares with >= and tells of the first round of subscriptions, not of
    // the present link.
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
      auto& subscriber = *static_cast<Subscriber*>(self);
      std::lock_guard lock(subscriber.mutex_);
      ++subscriber.acknowledged_;
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
      auto& subscriber = *static_cast<Subscriber*>(self);
      std::lock_guard lock(subscriber.mutex_);
      // Topic and payload are copied because the library frees the message after the callback. The
      // payload has a length and no promised terminator, and a zero length gives an empty string.
      subscriber.messages_.push_back({message->topic,
                                      std::string(static_cast<const char*>(message->payload),
                                                  static_cast<std::size_t>(message->payloadlen)),
                                      message->retain});
    });
    // The callbacks are set before this, since the thread started next may call them at once. The
    // tests start the broker before they make a Subscriber.
    mosquitto_connect(client_, "127.0.0.1", port, 10);
    mosquitto_loop_start(client_);
  }
  // The order matters: the network thread has to be stopped before the client is destroyed and the
  // members its callbacks use go away. The true cancels the thread, so a broker that has gone away
  // can't hold up the destructor.
  ~Subscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  // Every subscription taken by the broker.
  bool Ready() const {
    std::lock_guard lock(mutex_);
    return acknowledged_ >= topics_.size();
  }
  // Returns a copy made under the lock, so callers can walk the list while the network thread goes
  // on adding to it. Order of arrival is kept.
  std::vector<Message> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<Message> On(const std::string& topic) const {
    std::vector<Message> found;
    for (const Message& message : Messages()) {
      if (message.topic == topic) found.push_back(message);
    }
    return found;
  }
  // "(none)" keeps a topic without messages apart from one whose last payload is empty.
  std::string Last(const std::string& topic) const {
    const auto found = On(topic);
    return found.empty() ? std::string("(none)") : found.back().payload;
  }

 private:
  std::vector<std::string> topics_;
  bool marked_ = false;
  mosquitto* client_ = nullptr;
  // Guards messages_ and acknowledged_, which the network thread writes and the test thread reads;
  // mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::size_t acknowledged_ = 0;
};

std::string Program() {
  const char* program = std::getenv("UVRA_CLI");
  return program ? program : "uvra-cli";
}

// uvra-cli with its output in files of its own, and no bench log in the
// state folder of whoever runs the tests (unless --log names one).
class Cli {
 public:
  explicit Cli(std::vector<std::string> args) {
    const bool logged = std::find(args.begin(), args.end(), "--log") != args.end();
    if (!logged) args.insert(args.begin(), "--no-log");
    args.insert(args.begin(), Program());
    process_.emplace(args, directory_.File("out"), directory_.File("err"));
  }
  std::string Out() const { return ReadWhole(directory_.File("out")); }
  std::string Err() const { return ReadWhole(directory_.File("err")); }
  Child& Process() { return *process_; }
  std::optional<int> Wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) { return process_->Wait(bound); }

 private:
  // Declared before process_ because the output files need the directory first; destruction runs
  // the other way round, process_ before directory_.
  TemporaryDirectory directory_;
  std::optional<Child> process_;
};

// The name "bench" has to agree with the topics below and with the identifier "uvra_bench" that
// the discovery test expects. Options in `more` go at the end, after publish.
std::vector<std::string> PublishArgs(const LocalBroker& broker, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--demo", "publish", "--broker", broker.Url(), "--name", "bench", "--interval", "0.05"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::string kState = "uvra/bench/state";
const std::string kAvailability = "uvra/bench/availability";

// Two runs record different times, so the field is dropped before comparing. The record is taken
// by value, leaving the caller's unchanged; a missing "time" is no error.
nlohmann::json WithoutTime(nlohmann::json record) {
  record.erase("time");
  return record;
}

TEST(Publish, LogsEveryPolledBlockAndEndsItsSessionOnSigterm) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Subscriber subscriber(broker.Port(), {"uvra/#"});
  ASSERT_TRUE(WaitFor([&] { return subscriber.Ready(); }));
  TemporaryDirectory folder;
  const std::string log = folder.File("publish.sqlite3");
  Cli publisher(PublishArgs(broker, {"--log", log}));
  ASSERT_TRUE(WaitFor([&] { return subscriber.On(kState).size() >= 3; })) << publisher.Err();
  publisher.Process().Signal(SIGTERM);
  ASSERT_EQ(publisher.Wait(), 0) << publisher.Err();
  // A run that works says once where it publishes, and nothing else.
  EXPECT_EQ(publisher.Err(), "uvra-cli: publishing " + kState + " every 0.05 s to " + broker.Url() + "\n");
  EXPECT_TRUE(publisher.Out().empty()) << publisher.Out();

  Cli sessions({"--log", log, "log", "sessions", "--format", "json"});
  ASSERT_EQ(sessions.Wait(), 0) << sessions.Err();
  const auto session = nlohmann::json::parse(sessions.Out());
  EXPECT_EQ(session["program"], "uvra-cli");
  EXPECT_EQ(session["end_reason"], "closed");
  EXPECT_FALSE(session["adapter_path"].get<std::string>().empty());

  // Every state published was a poll the log kept.
  Cli shown({"--log", log, "log", "show", "--format", "json"});
  ASSERT_EQ(shown.Wait(), 0) << shown.Err();
  std::size_t polls = 0;
  std::istringstream lines(shown.Out());
  for (std::string line; std::getline(lines, line);) ++polls;
  EXPECT_GE(polls, subscriber.On(kState).size());

  Cli events({"--log", log, "log", "events", "--format", "json"});
  ASSERT_EQ(events.Wait(), 0) << events.Err();
  EXPECT_NE(events.Out().find("\"program_started\""), std::string::npos) << events.Out();
  EXPECT_NE(events.Out().find("\"program_stopped\""), std::string::npos) << events.Out();
}

TEST(Publish, SubscriberSeesDiscoveryThenOnlineThenTheStatusOfStatusJson) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Subscriber subscriber(broker.Port(), {"homeassistant/#", "uvra/#"});
  ASSERT_TRUE(WaitFor([&] { return subscriber.Ready(); }));
  Cli publisher(PublishArgs(broker, {"--homeassistant"}));
  ASSERT_TRUE(WaitFor([&] { return subscriber.On(kState).size() >= 3; })) << publisher.Err();
  publisher.Process().Signal(SIGTERM);
  EXPECT_EQ(publisher.Wait(), 0) << publisher.Err();
  EXPECT_TRUE(WaitFor([&] { return subscriber.Last(kAvailability) == "offline"; }));

  // Every config before "online", "online" before the first state.
  const auto messages = subscriber.Messages();
  std::size_t configs = 0, online = messages.size(), firstState = messages.size();
  std::map<std::string, nlohmann::json> byKey;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    if (m.topic.starts_with("homeassistant/")) {
      EXPECT_LT(i, online) << m.topic;
      ++configs;
      const auto config = nlohmann::json::parse(m.payload);
      EXPECT_EQ(config["state_topic"], kState);
      EXPECT_EQ(config["availability_topic"], kAvailability);
      EXPECT_EQ(config["device"]["identifiers"][0], "uvra_bench");
      byKey[m.topic] = config;
    }
    if (m.topic == kAvailability && m.payload == "online" && online == messages.size()) online = i;
    if (m.topic == kState && firstState == messages.size()) firstState = i;
  }
  EXPECT_EQ(configs, 11u);
  EXPECT_LT(online, firstState);
  // No "offline" before the first poll: a start is no flap in the subscriber's history.
  const auto availability = subscriber.On(kAvailability);
  ASSERT_FALSE(availability.empty());
  EXPECT_EQ(availability.front().payload, "online");

  struct Expected {
    std::string topic, unit, deviceClass, field;
  };
  const std::vector<Expected> table{
      {"homeassistant/sensor/bench/battery_voltage/config", "V", "voltage", "battery_voltage"},
      {"homeassistant/sensor/bench/cell3_voltage/config", "V", "voltage", "cell3_voltage"},
      {"homeassistant/sensor/bench/cell_voltage_spread/config", "V", "voltage", "highest_cell_voltage"},
      {"homeassistant/sensor/bench/temperature/config", "\u00B0C", "temperature", "temperature"},
      {"homeassistant/sensor/bench/balancing_duration/config", "s", "duration", "balancing_duration"},
      {"homeassistant/binary_sensor/bench/balancing/config", "", "running", "balancing"},
      {"homeassistant/binary_sensor/bench/warning/config", "", "problem", "warning"},
      {"homeassistant/binary_sensor/bench/fault/config", "", "problem", "fault"},
  };
  for (const Expected& expected : table) {
    SCOPED_TRACE(expected.topic);
    ASSERT_TRUE(byKey.contains(expected.topic));
    const auto& config = byKey[expected.topic];
    EXPECT_EQ(config.value("unit_of_measurement", ""), expected.unit);
    EXPECT_EQ(config.value("device_class", ""), expected.deviceClass);
    EXPECT_EQ(config.value("state_class", ""), expected.unit.empty() ? "" : "measurement");
    EXPECT_NE(config["value_template"].get<std::string>().find("value_json." + expected.field), std::string::npos);
  }

  // The first state is the block status reports for the same simulated controller.
  Cli status({"--demo", "status", "--format", "json"});
  ASSERT_EQ(status.Wait(), 0) << status.Err();
  EXPECT_EQ(WithoutTime(nlohmann::json::parse(messages[firstState].payload)),
            WithoutTime(nlohmann::json::parse(status.Out())));
}

TEST(Publish, QuietRunSaysNothingWhileItWorks) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Subscriber subscriber(broker.Port(), {"uvra/#"});
  ASSERT_TRUE(WaitFor([&] { return subscriber.Ready(); }));
  std::vector<std::string> args = PublishArgs(broker, {"--count", "2"});
  args.insert(args.begin(), "-q");
  Cli publisher(args);
  ASSERT_EQ(publisher.Wait(), 0) << publisher.Err();
  EXPECT_TRUE(publisher.Err().empty()) << publisher.Err();
  EXPECT_TRUE(publisher.Out().empty()) << publisher.Out();
  EXPECT_TRUE(WaitFor([&] { return subscriber.On(kState).size() == 2; }));
}

TEST(Publish, BrokerAwayAtStartAndRestartedIsReconnectedAndSaidSo) {
  LocalBroker broker;
  // Url() is used before Start(), and the publisher has to outlast the refused attempts: it
  // reports them and goes on trying.
  Cli publisher(PublishArgs(broker));
  ASSERT_TRUE(WaitFor([&] { return publisher.Err().find("not reachable") != std::string::npos; }))
      << publisher.Err();
  ASSERT_TRUE(broker.Start()) << broker.Log();
  {
    Subscriber subscriber(broker.Port(), {"uvra/#"});
    ASSERT_TRUE(WaitFor([&] { return subscriber.Last(kAvailability) == "online"; })) << publisher.Err();
    ASSERT_TRUE(WaitFor([&] { return !subscriber.On(kState).empty(); }));
    broker.Kill();
  }
  // The restart waits until the publisher has noticed the loss, so that the messages after it
  // belong to a new connection.
  ASSERT_TRUE(WaitFor([&] { return publisher.Err().find("lost") != std::string::npos; })) << publisher.Err();
  ASSERT_TRUE(broker.Start()) << broker.Log();
  // A new subscriber starts with an empty list; the earlier one would still hold "online" from
  // before the restart.
  Subscriber subscriber(broker.Port(), {"uvra/#"});
  // A broker without persistence forgot every retained message: "online" is there because it was sent again.
  EXPECT_TRUE(WaitFor([&] { return subscriber.Last(kAvailability) == "online"; })) << publisher.Err();
  EXPECT_TRUE(WaitFor([&] { return !subscriber.On(kState).empty(); }));
  EXPECT_TRUE(WaitFor([&] { return publisher.Err().find(" again; ") != std::string::npos; })) << publisher.Err();
  publisher.Process().Signal(SIGINT);
  EXPECT_EQ(publisher.Wait(), 0) << publisher.Err();
  EXPECT_TRUE(WaitFor([&] { return subscriber.Last(kAvailability) == "offline"; }));
}

TEST(Publish, LoginWithThePasswordFileOnly) {
  TemporaryDirectory directory;
  const std::string passwords = directory.File("passwords");
  {
    const char* tool = std::getenv("UVRA_MOSQUITTO_PASSWD");
    Child make({tool ? tool : "/usr/bin/mosquitto_passwd", "-b", "-c", passwords, "tech", "s3cret"},
               directory.File("passwd.out"), directory.File("passwd.err"));
    ASSERT_EQ(make.Wait(), 0) << ReadWhole(directory.File("passwd.err"));
  }
  LocalBroker broker("allow_anonymous false\npassword_file " + passwords + "\n");
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Subscriber subscriber(broker.Port(), {"uvra/#"}, "tech", "s3cret");
  ASSERT_TRUE(WaitFor([&] { return subscriber.Ready(); }));

  const auto owner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::ofstream(directory.File("wrong")) << "guessed\n";
  std::filesystem::permissions(directory.File("wrong"), owner);
  Cli wrong(PublishArgs(broker, {"--username", "tech", "--password-file", directory.File("wrong")}));
  EXPECT_EQ(wrong.Wait(), 1);
  const std::string err = wrong.Err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("refused the connection"), std::string::npos) << err;
  EXPECT_NE(err.find("not authorised"), std::string::npos) << err;

  std::ofstream(directory.File("right")) << "s3cret\n";
  std::filesystem::permissions(directory.File("right"), owner);
  Cli right(PublishArgs(broker, {"--username", "tech", "--password-file", directory.File("right"), "--count", "3"}));
  EXPECT_EQ(right.Wait(), 0) << right.Err();
  EXPECT_TRUE(WaitFor([&] { return subscriber.On(kState).size() >= 3; }));
}

TEST(Publish, LastWillSaysOfflineWhenThePublisherIsKilled) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Subscriber subscriber(broker.Port(), {"uvra/#"});
  ASSERT_TRUE(WaitFor([&] { return subscriber.Ready(); }));
  Cli publisher(PublishArgs(broker));
  ASSERT_TRUE(WaitFor([&] { return !subscriber.On(kState).empty(); })) << publisher.Err();
  ASSERT_EQ(subscriber.Last(kAvailability), "online");
  // SIGKILL can't be caught, so the publisher has no chance to send "offline" itself; it has to
  // come from the broker as the last will.
  publisher.Process().Signal(SIGKILL);
  EXPECT_EQ(publisher.Wait(), -SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return subscriber.Last(kAvailability) == "offline"; }));
}

TEST(Publish, RemoveDiscoveryClearsTheRetainedConfigs) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  Cli publisher(PublishArgs(broker, {"--homeassistant", "--count", "1"}));
  ASSERT_EQ(publisher.Wait(), 0) << publisher.Err();
  // Counts what a fresh subscriber is given: eleven configs and the mark make 12, less 1 is 11.
  // The mark's topic has to be last in the list. A timeout gives -1, which can't pass for the 0
  // expected after removal.
  const auto retainedConfigs = [&] {
    Subscriber subscriber(broker.Port(), {"homeassistant/#", "test/mark"}, {}, {}, true);
    if (!WaitFor([&] { return !subscriber.On("test/mark").empty(); })) return -1;
    return static_cast<int>(subscriber.Messages().size()) - 1;
  };
  EXPECT_EQ(retainedConfigs(), 11);

  Cli remove({"publish", "--broker", broker.Url(), "--name", "bench", "--remove-discovery"});
  EXPECT_EQ(remove.Wait(), 0) << remove.Err();
  EXPECT_EQ(retainedConfigs(), 0);
}

// A self-signed certificate for 127.0.0.1, its own CA.
bool MakeCertificate(const TemporaryDirectory& directory, const std::string& name) {
  const char* tool = std::getenv("UVRA_OPENSSL");
  // -nodes leaves the key without a passphrase, so the broker can load it unattended. The
  // subjectAltName carries the address because clients check the host they connect to against it.
  Child openssl({tool ? tool : "/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                 "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                 "subjectAltName=IP:127.0.0.1", "-keyout", directory.File(name + ".key"), "-out",
                 directory.File(name + ".pem")},
                directory.File(name + ".out"), directory.File(name + ".err"));
  return openssl.Wait() == 0;
}

TEST(Publish, TlsTrustsTheGivenCaAndAFailedHandshakeEndsTheStart) {
  TemporaryDirectory directory;
  ASSERT_TRUE(MakeCertificate(directory, "server"));
  // Same subject and address as "server" but another key, so a refusal can only come from the CA.
  ASSERT_TRUE(MakeCertificate(directory, "other"));
  LocalBroker tls("allow_anonymous true\ncertfile " + directory.File("server.pem") + "\nkeyfile " +
                  directory.File("server.key") + "\n");
  ASSERT_TRUE(tls.Start()) << tls.Log();
  LocalBroker plain;
  ASSERT_TRUE(plain.Start()) << plain.Log();
  const std::string tlsUrl = "mqtts://127.0.0.1:" + std::to_string(tls.Port());
  const std::string plainAsTls = "mqtts://127.0.0.1:" + std::to_string(plain.Port());

  struct Case {
    std::string url, ca;
    int exitStatus;
  };
  // In turn: the right CA, a CA that didn't sign the server's certificate, and a broker that
  // doesn't speak TLS at all. Both failures have to end the program with one line naming TLS, not
  // start a round of retries.
  const std::vector<Case> cases{{tlsUrl, "server.pem", 0}, {tlsUrl, "other.pem", 1}, {plainAsTls, "server.pem", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.ca);
    Cli publisher({"--demo", "publish", "--broker", c.url, "--cafile", directory.File(c.ca), "--name", "bench",
                   "--interval", "0.05", "--count", "2"});
    EXPECT_EQ(publisher.Wait(), c.exitStatus) << publisher.Err();
    if (c.exitStatus == 0) continue;
    const std::string err = publisher.Err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("TLS"), std::string::npos) << err;
  }
}

// What the user gets for a name, an address or a password file that cannot
// be used: the exit status, one line on standard error, and no secret in
// anything printed. A case refused as bad input must not even wait for the
// broker; the others run one block against it.
TEST(Publish, BadNamesAddressesAndPasswordFilesAreOneLineWithoutASecret) {
  LocalBroker broker;
  ASSERT_TRUE(broker.Start()) << broker.Log();
  TemporaryDirectory directory;
  const auto privateFile = [&](const std::string& name, const std::string& content) {
    const std::string path = directory.File(name);
    std::ofstream(path) << content;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
  };
  const std::string empty = privateFile("empty", "");
  const std::string tooLong = privateFile("too-long", std::string(65536, 'p') + "\n");
  const std::string readable = privateFile("readable", "s3cret\n");
  std::filesystem::permissions(readable, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  const std::string fifo = directory.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = directory.File("folder");
  std::filesystem::create_directory(folder);
  const std::string missing = directory.File("missing");

  struct Case {
    std::string what;
    std::vector<std::string> args;
    int exitStatus;
    std::string errMentions;
  };
  const std::string password = privateFile("password", "s3cret\n");
  const std::string huge(70000, 'p');
  const std::vector<Case> cases{
      {"a name not UTF-8", {"--name", "bench\xff\xfe"}, 2, "--name is not valid UTF-8"},
      {"a name too long", {"--name", huge}, 2, "--name is 70000 bytes long; MQTT takes at most 65535"},
      {"a name too long for its client ID", {"--name", std::string(65531, 'p')}, 2, "the client ID uvra-NAME"},
      {"a client ID not UTF-8", {"--client-id", "\xc3("}, 2, "--client-id is not valid UTF-8"},
      {"a client ID with a control character", {"--client-id", "uvra\x01"}, 2, "--client-id is not valid UTF-8"},
      {"a client ID too long", {"--client-id", huge}, 2, "--client-id is 70000 bytes long"},
      {"a prefix too long for its topics",
       {"--topic-prefix", std::string(65520, 'p')},
       2,
       "the topic made of --topic-prefix and --name is 65539 bytes long"},
      {"a discovery prefix too long for its topics",
       {"--homeassistant", std::string(65500, 'p')},
       2,
       "the discovery topic made of --homeassistant and --name is"},
      {"a prefix the broker keeps", {"--topic-prefix", "$SYS"}, 2, "--topic-prefix \"$SYS\" starts with $"},
      {"a shared-subscription prefix", {"--topic-prefix", "$share/uvra"}, 2, "starts with $"},
      {"a discovery prefix the broker keeps", {"--homeassistant", "$SYS/ha"}, 2, "--homeassistant \"$SYS/ha\""},
      {"a prefix with a wildcard, long", {"--topic-prefix", huge.substr(0, 1000) + "/#"}, 2, "...\" (1002 bytes)"},
      {"a user name not UTF-8",
       {"--username", "tech\xff", "--password-file", password},
       2,
       "--username is not valid UTF-8"},
      {"a user name too long", {"--username", huge, "--password-file", password}, 2, "--username is 70000 bytes"},
      {"user and password, wrong scheme", {"--broker", "tcp://tech:s3cret@127.0.0.1"}, 2, "tcp://tech:***@127.0.0.1"},
      {"user and password, right scheme", {"--broker", "mqtt://tech:s3cret@127.0.0.1"}, 2, "--password-file"},
      {"a token as the user-info", {"--broker", "ws://s3cret@127.0.0.1:1883"}, 2, "ws://***@127.0.0.1:1883"},
      {"an address where the subcommand should be", {"tcp://tech:s3cret@127.0.0.1"}, 2, "tcp://tech:***@127.0.0.1"},
      {"a password holding / and @", {"--broker", "tcp://tech:s3cret/@x@127.0.0.1"}, 2, "tcp://tech:***@127.0.0.1"},
      {"a missing password file",
       {"--username", "tech", "--password-file", missing},
       2,
       "cannot read the password file " + missing + ": No such file or directory"},
      {"a folder as the password file",
       {"--username", "tech", "--password-file", folder},
       2,
       "cannot read the password file " + folder + ": Is a directory"},
      {"a FIFO nobody writes to",
       {"--username", "tech", "--password-file", fifo},
       2,
       "cannot read the password file " + fifo + ": it is not a regular file"},
      {"an empty password file", {"--username", "tech", "--password-file", empty}, 2, "holds no password"},
      {"a password too long for MQTT", {"--username", "tech", "--password-file", tooLong}, 2, "65535 bytes"},
      {"a password file every user can read",
       {"--username", "tech", "--password-file", readable},
       0,
       "warning: every user of this computer can read the password file " + readable + " (mode 0604)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--demo", "publish", "--count", "1", "--interval", "0.05"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const auto& [option, standard] :
         {std::pair<std::string, std::string>{"--broker", broker.Url()}, {"--name", "bench"}}) {
      if (std::find(args.begin(), args.end(), option) == args.end()) args.insert(args.end(), {option, standard});
    }
    Cli publisher(args);
    EXPECT_EQ(publisher.Wait(std::chrono::seconds(5)), c.exitStatus) << publisher.Err();
    std::string err = publisher.Err();
    // A run that goes on after its warning says where it publishes too, after it.
    if (c.exitStatus == 0) {
      const std::string publishing = "uvra-cli: publishing uvra/bench/state every 0.05 s to " + broker.Url() + "\n";
      EXPECT_TRUE(err.ends_with(publishing)) << err;
      if (err.ends_with(publishing)) err.resize(err.size() - publishing.size());
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.starts_with("uvra-cli: ")) << err;
    EXPECT_NE(err.find(c.errMentions), std::string::npos) << err;
    for (const std::string& printed : {err, publisher.Out()}) {
      EXPECT_EQ(printed.find("s3cret"), std::string::npos) << printed;
      EXPECT_EQ(printed.find(std::string(100, 'p')), std::string::npos) << printed.substr(0, 200);
    }
  }
}

TEST(Publish, ReconnectWaitsDoubleFromOneSecondAtStartAndAfterALostConnection) {
  using std::chrono::milliseconds;
  cli::ReconnectWaits waits;
  std::vector<milliseconds> atStart;
  for (int i = 0; i < 7; ++i) atStart.push_back(waits.After(false));
  EXPECT_EQ(atStart, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                                milliseconds(8000), milliseconds(16000), milliseconds(30000),
                                                milliseconds(30000)}));
  EXPECT_EQ(waits.After(true), milliseconds(1000));
  EXPECT_EQ(waits.After(false), milliseconds(2000));
  EXPECT_EQ(waits.After(false), milliseconds(4000));
}

}  // namespace
