#include "ui/display_check.h"

#include <filesystem>

namespace ui {
namespace {

bool IsSet(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  return value != nullptr && *value != '\0';
}

std::string ProgramName(const char* programPath) {
  if (programPath == nullptr || *programPath == '\0') return "uvra";
  const std::string name = std::filesystem::path(programPath).filename().string();
  return name.empty() ? "uvra" : name;
}

}  // namespace

std::optional<std::string> NoDisplayMessage(const char* programPath, const EnvironmentLookup& lookup) {
#ifdef _WIN32
  (void)programPath;
  (void)lookup;
  return std::nullopt;
#else
  if (IsSet(lookup, "QT_QPA_PLATFORM") || IsSet(lookup, "DISPLAY") || IsSet(lookup, "WAYLAND_DISPLAY")) {
    return std::nullopt;
  }
  return ProgramName(programPath) + " needs a display: none found (DISPLAY or WAYLAND_DISPLAY)";
#endif
}

}  // namespace ui
