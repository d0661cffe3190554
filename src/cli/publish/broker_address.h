#pragma once
// The broker's address as --broker gives it: mqtt://HOST[:PORT] or
// mqtts://HOST[:PORT] (TLS), an IPv6 address in brackets.

#include <optional>
#include <string>

namespace cli {

struct BrokerAddress {
  bool tls = false;
  std::string host;
  int port = 1883;
  friend bool operator==(const BrokerAddress&, const BrokerAddress&) = default;
};

// The address, or nothing with the reason in `error`. A user or password in
// the address is refused: they belong in --username and --password-file.
std::optional<BrokerAddress> ParseBrokerAddress(const std::string& url, std::string& error);

// `url` as a message may show it: a password (or a lone user-info, which may
// be a token) in it replaced by ***.
std::string MaskedAddress(const std::string& url);

// mqtt://host:port, as messages name the broker.
std::string BrokerText(const BrokerAddress& address);

}  // namespace cli
