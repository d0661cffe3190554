// Where the log lives, from the environment the program is given.

#include <gtest/gtest.h>

#include <map>

#include "store/location/log_location.h"

namespace {

using Environment = std::map<std::string, std::string>;

// One row of the table: the variables that are set, the kind of log asked for, and the outcome. A
// variable left out of the map counts as unset.
struct Case {
  const char* name;
  Environment environment;
  store::LogKind kind;
  // The expected path with forward slashes on every platform; nullopt means no log file is to be
  // kept or none can be placed.
  std::optional<std::string> file;
};

TEST(LogLocation, FileFollowsTheEnvironment) {
  // These rows hold on every platform, so none relies on a per-user folder for its result. The
  // systemd row takes the text before the first colon and adds only the file name: /var/lib/uvra
  // becomes /var/lib/uvra/log.sqlite3, without a second uvra folder.
  std::vector<Case> cases = {
      {"named file", {{"UVRA_LOG", "/data/bench.sqlite3"}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/data/bench.sqlite3"},
      {"off", {{"UVRA_LOG", "off"}, {"HOME", "/home/u"}}, store::LogKind::Device, std::nullopt},
      {"named file for the demo too", {{"UVRA_LOG", "/data/bench.sqlite3"}}, store::LogKind::Demo,
       "/data/bench.sqlite3"},
      {"systemd state folder, first of several",
       {{"STATE_DIRECTORY", "/var/lib/uvra:/var/lib/other"}, {"HOME", "/home/u"}},
       store::LogKind::Device,
       "/var/lib/uvra/log.sqlite3"},
      {"nothing known", {}, store::LogKind::Device, std::nullopt},
  };
#ifdef _WIN32
  // HOME is set beside LOCALAPPDATA in the first row and must not change the result; set without
  // it, in the last row, it must yield no file.
  const std::vector<Case> platform = {
      {"local application data", {{"LOCALAPPDATA", "C:/Users/u/AppData/Local"}, {"HOME", "/home/u"}},
       store::LogKind::Device, "C:/Users/u/AppData/Local/uvra/log.sqlite3"},
      {"demo beside it", {{"LOCALAPPDATA", "C:/Users/u/AppData/Local"}}, store::LogKind::Demo,
       "C:/Users/u/AppData/Local/uvra/demo.sqlite3"},
      {"empty value counts as unset", {{"UVRA_LOG", ""}, {"LOCALAPPDATA", "C:/Users/u/AppData/Local"}},
       store::LogKind::Device, "C:/Users/u/AppData/Local/uvra/log.sqlite3"},
      {"the Linux folders are not looked at", {{"XDG_STATE_HOME", "/home/u/state"}, {"HOME", "/home/u"}},
       store::LogKind::Device, std::nullopt},
  };
#else
  // An absolute XDG_STATE_HOME gets uvra/log.sqlite3 appended. A relative one falls through to
  // HOME, where .local/state comes in between.
  const std::vector<Case> platform = {
      {"XDG state home", {{"XDG_STATE_HOME", "/home/u/state"}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/home/u/state/uvra/log.sqlite3"},
      {"relative XDG state home is ignored", {{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}},
       store::LogKind::Device, "/home/u/.local/state/uvra/log.sqlite3"},
      {"home only", {{"HOME", "/home/u"}}, store::LogKind::Device, "/home/u/.local/state/uvra/log.sqlite3"},
      {"demo beside it", {{"HOME", "/home/u"}}, store::LogKind::Demo, "/home/u/.local/state/uvra/demo.sqlite3"},
      {"empty value counts as unset", {{"UVRA_LOG", ""}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/home/u/.local/state/uvra/log.sqlite3"},
      {"the Windows folder is not looked at", {{"LOCALAPPDATA", "/home/u/appdata"}}, store::LogKind::Device,
       std::nullopt},
  };
#endif
  cases.insert(cases.end(), platform.begin(), platform.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answers from the row's map instead of the process environment, so the variables of the
    // machine running the test have no effect.
    const auto lookup = [&](const char* name) -> std::optional<std::filesystem::path> {
      const auto found = c.environment.find(name);
      // Missing and empty both become nullopt here, so LogLocation sees no difference between them
      // in these rows.
      if (found == c.environment.end() || found->second.empty()) return std::nullopt;
      return std::filesystem::path(found->second);
    };
    const auto file = store::LogLocation(c.kind, lookup);
    if (c.file) {
      // Must come before the dereference below. A failure here ends the whole test, so the rows
      // after it are not run.
      ASSERT_TRUE(file);
      // Windows joins with a backslash; the generic form is the same text on Linux.
      EXPECT_EQ(file->generic_string(), *c.file);
    } else {
      EXPECT_FALSE(file);
    }
  }
}

}  // namespace
