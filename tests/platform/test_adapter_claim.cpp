// Lock files that keep a second program off an adapter: refused while held,
// free again when given up or when the holding process ends.

#include "adapter_claim.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

using platform::ClaimResult;

class AdapterClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("uvra-claim-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // What a separate process gets when it tries to claim `path`.
  ClaimResult::Kind ClaimInChild(const std::string& path) const {
    const pid_t child = ::fork();
    if (child == 0) {
      const auto result = platform::LockFileClaims(directory).Claim(path);
      ::_exit(static_cast<int>(result.kind));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<ClaimResult::Kind>(WEXITSTATUS(status));
  }

  std::filesystem::path directory;
};

TEST_F(AdapterClaimTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const platform::LockFileClaims claims(directory);
  auto first = claims.Claim("/dev/hidraw3");
  ASSERT_EQ(first.kind, ClaimResult::Kind::Held);
  EXPECT_EQ(claims.Claim("/dev/hidraw3").kind, ClaimResult::Kind::InUse);
  EXPECT_EQ(ClaimInChild("/dev/hidraw3"), ClaimResult::Kind::InUse);
  // Another adapter is another lock.
  EXPECT_EQ(claims.Claim("/dev/hidraw4").kind, ClaimResult::Kind::Held);

  first.claim.reset();
  EXPECT_EQ(ClaimInChild("/dev/hidraw3"), ClaimResult::Kind::Held);
  EXPECT_EQ(claims.Claim("/dev/hidraw3").kind, ClaimResult::Kind::Held);
}

TEST_F(AdapterClaimTest, AProcessThatEndsLeavesNoStaleClaim) {
  // The child takes the lock and ends without giving it up.
  EXPECT_EQ(ClaimInChild("/dev/hidraw0"), ClaimResult::Kind::Held);
  EXPECT_TRUE(std::filesystem::exists(platform::LockFileClaims(directory).LockFileFor("/dev/hidraw0")));
  EXPECT_EQ(platform::LockFileClaims(directory).Claim("/dev/hidraw0").kind, ClaimResult::Kind::Held);
}

TEST_F(AdapterClaimTest, LockFileNameIsFlatAndStaysInTheDirectory) {
  const platform::LockFileClaims claims(directory);
  EXPECT_EQ(claims.LockFileFor("/dev/hidraw3"), directory / "uvra-adapter-_dev_hidraw3.lock");
  EXPECT_EQ(claims.LockFileFor("../../etc/passwd").parent_path(), directory);
}

TEST_F(AdapterClaimTest, UnusableDirectoryFailsWithThePlatformsReason) {
  const auto result = platform::LockFileClaims(directory / "missing").Claim("/dev/hidraw3");
  EXPECT_EQ(result.kind, ClaimResult::Kind::Failed);
  EXPECT_EQ(result.error, "No such file or directory");
}

}  // namespace
