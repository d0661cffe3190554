#pragma once
// A fresh folder per test for the bench log, and the environment variables
// a test run of uvra-cli sees: XDG_STATE_HOME and HOME (read on Linux) and
// LOCALAPPDATA (read on Windows) point into the folder, nothing else is set,
// so that no test logs into the real state folder of whoever runs it, nor
// reads UVRA_LOG or STATE_DIRECTORY from there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "store/location/log_location.h"

namespace clitest {

class StateFolder {
 public:
  StateFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("uvra-state-") + (test ? std::string(test->test_suite_name()) + "-" + test->name()
                                                          : std::string("outside"));
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    variables["XDG_STATE_HOME"] = folder_.string();
    variables["HOME"] = folder_.string();
    variables["LOCALAPPDATA"] = folder_.string();
  }
  ~StateFolder() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }
  // Where uvra-cli logs by default, and with --demo.
  std::filesystem::path DeviceLog() const { return folder_ / "uvra" / "log.sqlite3"; }
  std::filesystem::path DemoLog() const { return folder_ / "uvra" / "demo.sqlite3"; }

  store::EnvironmentLookup Lookup() {
    return [this](const char* name) -> std::optional<std::filesystem::path> {
      const auto found = variables.find(name);
      if (found == variables.end() || found->second.empty()) return std::nullopt;
      return std::filesystem::path(found->second);
    };
  }

  std::map<std::string, std::string> variables;

 private:
  std::filesystem::path folder_;
};

}  // namespace clitest
