#pragma once
// Time stamps as uvra-cli's lines and the records of both front ends write them.

#include <chrono>
#include <string>

namespace model {

// UTC, ISO 8601 with milliseconds: 2026-12-16T03:41:08.123Z.
std::string IsoTime(std::chrono::system_clock::time_point time);

}  // namespace model
