#include "ui/shell/display_check.h"

#include <filesystem>

namespace ui {
namespace {

// Windows always has its desktop: only the other systems look for a display.
#ifndef _WIN32
bool IsSet(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  return value != nullptr && *value != '\0';
}

std::string ProgramName(const char* programPath) {
  if (programPath == nullptr || *programPath == '\0') return "uvra";
  const std::string name = std::filesystem::path(programPath).filename().string();
  return name.empty() ? "uvra" : name;
}
#endif

}  // namespace

std::optional<std::string> NoDisplayMessage(const char* programPath, const EnvironmentLookup& lookup) {
#ifdef _WIN32
  (void)programPath;
  (void)lookup;
  return std::nullopt;
#else
  const std::string missing = ProgramName(programPath) + " needs a display: none found (";
  if (IsSet(lookup, "QT_QPA_PLATFORM")) {
    // A platform chosen by hand: its own display must be there. Anything
    // else (offscreen, a list to try, a platform's options) is Qt's to judge.
    const std::string platform = lookup("QT_QPA_PLATFORM");
    if (platform == "xcb" && !IsSet(lookup, "DISPLAY")) return missing + "DISPLAY)";
    if (platform == "wayland" && !IsSet(lookup, "WAYLAND_DISPLAY")) return missing + "WAYLAND_DISPLAY)";
    return std::nullopt;
  }
  if (IsSet(lookup, "DISPLAY") || IsSet(lookup, "WAYLAND_DISPLAY")) return std::nullopt;
  return missing + "DISPLAY or WAYLAND_DISPLAY)";
#endif
}

}  // namespace ui
