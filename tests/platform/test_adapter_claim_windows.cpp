// Lock files that keep a second program off an adapter, on Windows: a lock
// file opened without sharing refuses every other opener, in this process
// or another, and goes away when given up.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "adapter_claim.h"
#include "hid_backend.h"

namespace {

using platform::ClaimResult;

class AdapterClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                (std::string("uvra-claim-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::filesystem::path directory;
};

TEST_F(AdapterClaimTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const platform::LockFileClaims claims(directory);
  const std::string path = R"(\\?\hid#vid_04d8&pid_ea8e#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";
  auto first = claims.Claim(path);
  ASSERT_EQ(first.kind, ClaimResult::Kind::Held);
  EXPECT_EQ(claims.Claim(path).kind, ClaimResult::Kind::InUse);
  EXPECT_EQ(platform::LockFileClaims(directory).Claim(path).kind, ClaimResult::Kind::InUse);
  EXPECT_EQ(claims.Claim(path + "-other").kind, ClaimResult::Kind::Held) << "another adapter is another lock";

  first.claim.reset();
  EXPECT_FALSE(std::filesystem::exists(claims.LockFileFor(path))) << "the lock file goes with the claim";
  EXPECT_EQ(claims.Claim(path).kind, ClaimResult::Kind::Held);
}

TEST_F(AdapterClaimTest, LockFileNameIsFlatAndStaysInTheDirectory) {
  const platform::LockFileClaims claims(directory);
  EXPECT_EQ(claims.LockFileFor(R"(\\?\hid#vid_04d8)"), directory / "uvra-adapter-____hid_vid_04d8.lock");
  EXPECT_EQ(claims.LockFileFor(R"(..\..\Windows\win.ini)").parent_path(), directory);
}

// The system's words for a missing folder ("The system cannot find the path
// specified" on Windows, "Path not found" under Wine), not the C library's
// reading of the same number.
std::string SystemText(DWORD code) {
  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  return platform::TrimSystemMessage(text);
}

TEST_F(AdapterClaimTest, UnusableDirectoryFailsWithThePlatformsReason) {
  const auto result = platform::LockFileClaims(directory / "missing").Claim("adapter");
  EXPECT_EQ(result.kind, ClaimResult::Kind::Failed);
  EXPECT_EQ(result.error, SystemText(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
