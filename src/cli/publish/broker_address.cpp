/*
 * Takes a broker address apart, masks it for messages and writes it out again. ParseBrokerAddress
 * makes the masked copy first and uses only that in its errors; then it strips the scheme, refuses
 * user-info, splits host from port and checks both. A port that is left out keeps the scheme's
 * default, 1883 or 8883.
 */
#include "cli/publish/broker_address.h"

#include <charconv>

namespace cli {

std::string MaskedAddress(const std::string& url) {
  // The user-info runs from after the scheme to the last @: a password may hold / or @ itself.
  const auto scheme = url.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto at = url.rfind('@');
  // Without an @ after the scheme there is no user-info, and the text is returned unchanged.
  if (at == std::string::npos || at < start) return url;
  const auto colon = url.find(':', start);
  // A user with a password keeps the user; a lone user-info may be a token: none of it is shown.
  const bool hasPassword = colon != std::string::npos && colon < at;
  const std::string shown = hasPassword ? url.substr(start, colon - start) + ":***" : "***";
  return url.substr(0, start) + shown + url.substr(at);
}

std::optional<BrokerAddress> ParseBrokerAddress(const std::string& url, std::string& error) {
  BrokerAddress address;
  const std::string shown = MaskedAddress(url);
  std::string rest;
  if (url.starts_with("mqtt://")) {
    rest = url.substr(7);
  } else if (url.starts_with("mqtts://")) {
    rest = url.substr(8);
    address.tls = true;
    address.port = 8883;
  } else {
    error = "--broker takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not \"" + shown + "\"";
    return std::nullopt;
  }
  // One slash at the end is accepted; a slash left in the host is refused below.
  if (rest.ends_with('/')) rest.pop_back();
  if (rest.find('@') != std::string::npos) {
    error = "--broker: give the user with --username and the password in --password-file, not in the address";
    return std::nullopt;
  }
  std::string port;
  // An IPv6 address holds colons itself, so the brackets mark its end: [::1]:1884 gives the host
  // ::1 and ":1884" after it.
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string::npos) {
      error = "--broker: \"" + shown + "\" has no closing ] after its IPv6 address";
      return std::nullopt;
    }
    address.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) {
      error = "--broker: \"" + shown + "\" is not HOST[:PORT]";
      return std::nullopt;
    }
    if (!after.empty()) port = after.substr(1);
    if (after == ":") port = ":";  // an empty port is an error below
  } else {
    // The first colon splits, so ::1 without brackets leaves an empty host and is refused below.
    const auto colon = rest.find(':');
    address.host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
    // An empty `port` means that none was given. The lone colon keeps "host:" apart from that, and
    // the number check then refuses it.
    if (colon != std::string::npos && port.empty()) port = ":";
  }
  if (address.host.empty() || address.host.find_first_of("/ ") != std::string::npos) {
    error = "--broker: \"" + shown + "\" names no host";
    return std::nullopt;
  }
  if (!port.empty()) {
    int number = 0;
    const auto [end, code] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit, so 1883x is caught only by
    // comparing `end`; a number too large for int is reported in `code`.
    if (code != std::errc{} || end != port.data() + port.size() || number < 1 || number > 65535) {
      error = "--broker: the port in \"" + shown + "\" is not a number from 1 to 65535";
      return std::nullopt;
    }
    address.port = number;
  }
  return address;
}

std::string BrokerText(const BrokerAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return std::string(address.tls ? "mqtts://" : "mqtt://") + (ipv6 ? "[" + address.host + "]" : address.host) + ':' +
         std::to_string(address.port);
}

}  // namespace cli
