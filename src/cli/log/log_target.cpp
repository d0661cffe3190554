/*
 * Settles where a run's bench log lies: the first source to answer wins. A result without a file
 * carries the reason instead, which MissingLog puts at the head of its message.
 */
#include "cli/log/log_target.h"

namespace cli {

LogTarget ChooseLog(bool noLog, const std::optional<std::string>& file, bool demo,
                    const store::EnvironmentLookup& variables) {
  if (noLog) return {std::nullopt, "logging is off (--no-log)"};
  // Tested before UVRA_LOG, so --log FILE still logs under UVRA_LOG=off; demo makes no difference
  // here.
  if (file) return {std::filesystem::path(*file), {}};
  if (const auto named = variables("UVRA_LOG"); named && *named == "off") {
    return {std::nullopt, "logging is off (UVRA_LOG=off)"};
  }
  if (auto location = store::LogLocation(demo ? store::LogKind::Demo : store::LogKind::Device, variables)) {
    return {std::move(location), {}};
  }
#ifdef _WIN32
  return {std::nullopt, "no folder for the bench log is known (LOCALAPPDATA is not set; --log FILE names one)"};
#else
  return {std::nullopt, "no folder for the bench log is known (neither XDG_STATE_HOME nor HOME is set; --log FILE "
                        "names one)"};
#endif
}

}  // namespace cli
