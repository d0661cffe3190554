// Where the log lives, from the environment the program is given.

#include <gtest/gtest.h>

#include <map>

#include "store/location/log_location.h"

namespace {

using Environment = std::map<std::string, std::string>;

struct Case {
  const char* name;
  Environment environment;
  store::LogKind kind;
  std::optional<std::string> file;
};

TEST(LogLocation, FileFollowsTheEnvironment) {
  const std::vector<Case> cases = {
      {"named file", {{"UVRA_LOG", "/data/bench.sqlite3"}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/data/bench.sqlite3"},
      {"off", {{"UVRA_LOG", "off"}, {"HOME", "/home/u"}}, store::LogKind::Device, std::nullopt},
      {"named file for the demo too", {{"UVRA_LOG", "/data/bench.sqlite3"}}, store::LogKind::Demo,
       "/data/bench.sqlite3"},
      {"systemd state folder, first of several",
       {{"STATE_DIRECTORY", "/var/lib/uvra:/var/lib/other"}, {"HOME", "/home/u"}},
       store::LogKind::Device,
       "/var/lib/uvra/log.sqlite3"},
      {"XDG state home", {{"XDG_STATE_HOME", "/home/u/state"}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/home/u/state/uvra/log.sqlite3"},
      {"relative XDG state home is ignored", {{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}},
       store::LogKind::Device, "/home/u/.local/state/uvra/log.sqlite3"},
      {"home only", {{"HOME", "/home/u"}}, store::LogKind::Device, "/home/u/.local/state/uvra/log.sqlite3"},
      {"demo beside it", {{"HOME", "/home/u"}}, store::LogKind::Demo, "/home/u/.local/state/uvra/demo.sqlite3"},
      {"empty value counts as unset", {{"UVRA_LOG", ""}, {"HOME", "/home/u"}}, store::LogKind::Device,
       "/home/u/.local/state/uvra/log.sqlite3"},
      {"nothing known", {}, store::LogKind::Device, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lookup = [&](const char* name) -> std::optional<std::filesystem::path> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end() || found->second.empty()) return std::nullopt;
      return std::filesystem::path(found->second);
    };
    const auto file = store::LogLocation(c.kind, lookup);
    if (c.file) {
      ASSERT_TRUE(file);
      EXPECT_EQ(file->string(), *c.file);
    } else {
      EXPECT_FALSE(file);
    }
  }
}

}  // namespace
