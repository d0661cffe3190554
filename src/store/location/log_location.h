#pragma once
// The log's file. UVRA_LOG names another file, or is `off` for none; a
// service run by systemd logs into its STATE_DIRECTORY; otherwise
// $XDG_STATE_HOME/uvra/log.sqlite3 (~/.local/state/uvra/log.sqlite3 without
// it) on Linux and %LOCALAPPDATA%\uvra\log.sqlite3 on Windows. The demo logs
// to demo.sqlite3 beside it, so that simulated polls never mix with real ones.

#include <filesystem>
#include <functional>
#include <optional>

namespace store {

// An environment variable, or nothing when it is unset or empty.
using EnvironmentLookup = std::function<std::optional<std::filesystem::path>(const char* name)>;
std::optional<std::filesystem::path> ProcessEnvironment(const char* name);

enum class LogKind { Device, Demo };

// Nothing when logging is off or no folder is known.
std::optional<std::filesystem::path> LogLocation(LogKind kind, const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace store
