#include "store/location/log_location.h"

#include <cstdlib>
#include <string>

namespace store {

std::optional<std::filesystem::path> ProcessEnvironment(const char* name) {
#ifdef _WIN32
  // The wide environment, so that a folder outside the ANSI code page survives.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
#else
  const char* value = std::getenv(name);
#endif
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> LogLocation(LogKind kind, const EnvironmentLookup& environment) {
  if (const auto named = environment("UVRA_LOG")) {
    if (*named == "off") return std::nullopt;
    return *named;
  }
  std::optional<std::filesystem::path> folder;
  if (const auto state = environment("STATE_DIRECTORY")) {
    // systemd passes one folder per StateDirectory=, separated by colons: the first is ours.
    const std::string first = state->string().substr(0, state->string().find(':'));
    folder = std::filesystem::path(first);
  } else {
#ifdef _WIN32
    if (const auto local = environment("LOCALAPPDATA")) folder = *local / "uvra";
#else
    if (const auto xdg = environment("XDG_STATE_HOME"); xdg && xdg->is_absolute()) {
      folder = *xdg / "uvra";
    } else if (const auto home = environment("HOME")) {
      folder = *home / ".local" / "state" / "uvra";
    }
#endif
  }
  if (!folder) return std::nullopt;
  return *folder / (kind == LogKind::Demo ? "demo.sqlite3" : "log.sqlite3");
}

}  // namespace store
