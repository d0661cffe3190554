#include "cli/publish/mqtt_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/publish/reconnect_waits.h"

namespace cli {
namespace {

constexpr int kKeepAliveSeconds = 30;
// The network thread checks for a stop this often while it waits on the socket.
constexpr int kLoopTimeoutMs = 100;
constexpr int kTurnsToDisconnect = 20;
// A connection attempt that brings no CONNACK within this is given up and retried.
constexpr std::chrono::seconds kAnswerBound{5};

// libmosquitto wants its global set-up once per process, before any client.
class Library {
 public:
  Library() {
    mosquitto_lib_init();
#ifndef _WIN32
    // A write to a socket the broker has closed must fail, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
  }
  ~Library() { mosquitto_lib_cleanup(); }
};

void EnsureLibrary() { static Library library; }

// Set on a client's network thread, which publishes before a connection counts as made.
thread_local bool onNetworkThread = false;

MqttClient& Of(void* userdata) { return *static_cast<MqttClient*>(userdata); }

// A failure's reason: the system's for a socket error, libmosquitto's otherwise.
std::string ErrorText(int code, int savedErrno) {
  if (code == MOSQ_ERR_ERRNO) return std::strerror(savedErrno);
  if (code == MOSQ_ERR_CONN_LOST || code == MOSQ_ERR_NO_CONN) return "the broker closed the connection";
  return mosquitto_strerror(code);
}

}  // namespace

MqttClient::MqttClient(MqttSettings settings, std::function<void()> onConnected)
    : settings_(std::move(settings)), onConnected_(std::move(onConnected)) {
  EnsureLibrary();
  errno = 0;
  client_ = mosquitto_new(settings_.clientId.c_str(), true, this);
  if (!client_) {
    fault_ = errno == ENOMEM ? "no memory for the MQTT client"
                             : "libmosquitto refused the client ID (UTF-8 of at most 65535 bytes)";
    return;
  }
  mosquitto_threaded_set(client_, true);
  mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int code) { Of(self).OnConnack(code); });
  mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int id) { Of(self).OnPublished(id); });
  mosquitto_log_callback_set(client_,
                             [](mosquitto*, void* self, int level, const char* text) { Of(self).OnLog(level, text); });
  const auto refused = [this](int code, const std::string& what) {
    if (code != MOSQ_ERR_SUCCESS && fault_.empty()) {
      fault_ = "libmosquitto refused " + what + ": " + mosquitto_strerror(code);
    }
  };
  if (settings_.username) {
    refused(mosquitto_username_pw_set(client_, settings_.username->c_str(), settings_.password.c_str()),
            "the user name or the password");
  }
  if (settings_.willTopic) {
    refused(mosquitto_will_set(client_, settings_.willTopic->c_str(), 7, "offline", 1, true),
            "the availability topic as the last will");
  }
  if (settings_.broker.tls) {
    if (settings_.cafile) {
      refused(mosquitto_tls_set(client_, settings_.cafile->c_str(), nullptr, nullptr, nullptr, nullptr),
              "the CA file " + *settings_.cafile);
    } else {
      refused(mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1), "the system's CAs");
    }
  }
}

std::string MqttClient::Fault() const {
  std::lock_guard lock(mutex_);
  return fault_;
}

void MqttClient::Start() {
  if (!Fault().empty()) return;
  network_ = std::thread([this] { NetworkLoop(); });
}

MqttClient::~MqttClient() {
  Close();
  if (client_) mosquitto_destroy(client_);
}

void MqttClient::OnLog(int level, const char* text) {
  if (level != MOSQ_LOG_ERR || !text) return;
  std::lock_guard lock(mutex_);
  lastLogError_ = text;
}

void MqttClient::OnConnack(int code) {
  if (code != 0) {
    Failed(std::string("the broker refused the connection: ") + mosquitto_connack_string(code), true);
    return;
  }
  // Retained messages first, so that a subscriber sees them before any state.
  if (onConnected_) onConnected_();
  std::lock_guard lock(mutex_);
  state_.connected = true;
  ++state_.connections;
  if (!first_) first_ = FirstOutcome::Connected;
  changed_.notify_all();
}

void MqttClient::OnPublished(int messageId) {
  std::lock_guard lock(mutex_);
  lastConfirmed_ = messageId;
  changed_.notify_all();
}

void MqttClient::Failed(const std::string& reason, bool refused) {
  std::lock_guard lock(mutex_);
  state_.connected = false;
  state_.lastFailure = reason;
  if (refused) refusedThisAttempt_ = true;
  if (!first_) {
    first_ = refused ? FirstOutcome::Refused : FirstOutcome::Unreachable;
    firstMessage_ = reason;
  }
  changed_.notify_all();
}

std::string MqttClient::LastErrorOr(const std::string& fallback) const {
  std::lock_guard lock(mutex_);
  return lastLogError_.empty() ? fallback : lastLogError_;
}

void MqttClient::NetworkLoop() {
  onNetworkThread = true;
  ReconnectWaits waits;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      refusedThisAttempt_ = false;
      lastLogError_.clear();
    }
    const unsigned long connectionsBefore = State().connections;
    // Asynchronous, so that a stop is not held up by a connect to a silent host.
    int code =
        mosquitto_connect_async(client_, settings_.broker.host.c_str(), settings_.broker.port, kKeepAliveSeconds);
    int savedErrno = errno;
    // After a stop the loop runs on only to send the DISCONNECT (a connection
    // still being made is dropped), and for a bounded number of turns.
    int turnsAfterStop = 0;
    const auto attemptStart = std::chrono::steady_clock::now();
    bool unanswered = false;
    while (code == MOSQ_ERR_SUCCESS) {
      bool accepted = false;
      {
        std::lock_guard lock(mutex_);
        if (stopping_ && (!state_.connected || ++turnsAfterStop > kTurnsToDisconnect)) return;
        accepted = state_.connections != connectionsBefore;
      }
      const auto turnStart = std::chrono::steady_clock::now();
      code = mosquitto_loop(client_, kLoopTimeoutMs, 1);
      savedErrno = errno;
      if (code != MOSQ_ERR_SUCCESS || accepted) continue;
      // A connection that gets no answer is given up: libmosquitto reports
      // some failed TLS connects only as a loop that returns at once, forever.
      const auto now = std::chrono::steady_clock::now();
      if (now - attemptStart > kAnswerBound) {
        unanswered = true;
        break;
      }
      if (now - turnStart < std::chrono::milliseconds(1)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool stopping = false;
    bool refused = false;
    {
      std::lock_guard lock(mutex_);
      stopping = stopping_;
      refused = refusedThisAttempt_;
    }
    if (stopping) return;
    if (unanswered) {
      Failed("no answer from the broker within " + std::to_string(kAnswerBound.count()) + " s", false);
    } else if (!refused) {
      if (code == MOSQ_ERR_TLS) {
        Failed("TLS with the broker failed: " + LastErrorOr("no TLS handshake"), true);
      } else {
        Failed(ErrorText(code, savedErrno), false);
      }
    }
    const auto retry = waits.After(State().connections != connectionsBefore);
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, retry, [this] { return stopping_; })) return;
  }
}

MqttClient::FirstOutcome MqttClient::AwaitFirstOutcome(std::chrono::milliseconds bound,
                                                       const std::function<bool()>& interrupted,
                                                       std::string& message) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::unique_lock lock(mutex_);
  while (!first_ && std::chrono::steady_clock::now() < deadline && !interrupted()) {
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  }
  message = firstMessage_;
  return first_.value_or(FirstOutcome::Pending);
}

bool MqttClient::Publish(const std::string& topic, const std::string& payload, int qos, bool retain) {
  // The network thread publishes the retained messages of a new connection before it counts as connected.
  if (!State().connected && !onNetworkThread) return false;
  return Sent(topic, mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                       payload.data(), qos, retain));
}

bool MqttClient::PublishConfirmed(const std::string& topic, const std::string& payload, bool retain,
                                  std::chrono::milliseconds bound) {
  if (!State().connected) return false;
  int id = 0;
  if (!Sent(topic, mosquitto_publish(client_, &id, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                                     retain))) {
    return false;
  }
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return lastConfirmed_ == id || !state_.connected; }) &&
         lastConfirmed_ == id;
}

bool MqttClient::Sent(const std::string& topic, int code) {
  if (code == MOSQ_ERR_SUCCESS) return true;
  // A lost link drops the message; anything else is the message itself, which would be refused every time.
  const bool link = code == MOSQ_ERR_NO_CONN || code == MOSQ_ERR_CONN_LOST || code == MOSQ_ERR_ERRNO ||
                    code == MOSQ_ERR_PROTOCOL;
  if (link) return false;
  constexpr std::size_t kShown = 60;
  const std::string shown = topic.size() > kShown ? topic.substr(0, kShown) + "..." : topic;
  std::lock_guard lock(mutex_);
  if (fault_.empty()) fault_ = "libmosquitto refused a message to " + shown + ": " + mosquitto_strerror(code);
  return false;
}

MqttClient::LinkState MqttClient::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void MqttClient::Close() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !network_.joinable()) return;
    stopping_ = true;
    changed_.notify_all();
  }
  // The network thread sends the DISCONNECT, then its loop ends for want of a connection.
  if (client_) mosquitto_disconnect(client_);
  if (network_.joinable()) network_.join();
}

}  // namespace cli
