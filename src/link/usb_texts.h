/*
 * Holds fixed texts and builders for messages that carry a number. Names ending in Prefix, and the
 * byte-count texts, are fragments that the link completes by concatenation, so their blanks
 * matter.
 */
#pragma once
// The link's messages, as the technician reads them in the status bar.

#include <chrono>
#include <cstddef>
#include <string>

namespace usb_texts {

inline const std::string kNotFound = "N-ORBE QL5 USB Adapter not found";
inline const std::string kFoundPrefix = "N-ORBE QL5 USB Adapter found: VID=";
inline const std::string kFoundProductPrefix = " PID=";
inline const std::string kNothingToClose = "No connection to N-ORBE QL5 USB Adapter to close";
inline const std::string kClosed = "Connection to N-ORBE QL5 USB Adapter closed";
// Follows the count directly, hence the leading blank: 65 gives "65 bytes sent".
inline const std::string kBytesSent = " bytes sent";
inline const std::string kBytesReceived = " bytes received";
// The system's own error text is appended after the colon.
inline const std::string kCannotOpenPrefix = "N-ORBE QL5 USB Adapter found but cannot be opened: ";
inline const std::string kInUse = "N-ORBE QL5 USB Adapter in use by another program";
inline const std::string kCannotClaimPrefix = "N-ORBE QL5 USB Adapter found but cannot be locked: ";

inline std::string ShortReply(std::size_t count) {
  return "Short reply from N-ORBE QL5 USB Adapter: " + std::to_string(count) + " bytes";
}

// Prints whole milliseconds: a bound of 250 gives "within 250 ms".
inline std::string NoReplyWithin(std::chrono::milliseconds bound) {
  return "No reply from N-ORBE QL5 USB Adapter within " + std::to_string(bound.count()) + " ms";
}

}  // namespace usb_texts
