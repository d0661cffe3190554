// Appending whole lines to a file that other processes append to as well.

#include "line_append.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>
#endif

namespace {

// Each test gets its own empty folder under the system's temp directory, named after the test, so
// tests that run at the same time do not share a file. The fixture only builds the path in file;
// the file itself is first created by the code under test.
class LineAppendTest : public ::testing::Test {
 protected:
  LineAppendTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() / (std::string("uvra-line-append-") + test->name());
    // A run that was killed never reached the destructor, so leftovers are cleared here too.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    file = (folder / "records.jsonl").string();
  }
  ~LineAppendTest() override { std::filesystem::remove_all(folder); }

  // Binary mode keeps the newline bytes as written. A file that cannot be opened also reads as
  // empty.
  std::string Contents() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder;
  std::string file;
};

TEST_F(LineAppendTest, CreatesTheFileAndClosesALineACrashLeftOpen) {
  ASSERT_EQ(platform::CheckAppendable(file), std::nullopt);
  EXPECT_EQ(Contents(), "");  // the check creates the file, and writes nothing
  ASSERT_EQ(platform::AppendLine(file, "{\"n\":1}"), std::nullopt);
  {
    std::ofstream torn(file, std::ios::app | std::ios::binary);
    torn << "{\"n\":2,\"cut";
  }
  // The torn record has no newline, so this append has to write one first. The fragment then stays
  // a line of its own and does not swallow record 3.
  ASSERT_EQ(platform::AppendLine(file, "{\"n\":3}"), std::nullopt);
  EXPECT_EQ(Contents(), "{\"n\":1}\n{\"n\":2,\"cut\n{\"n\":3}\n");
}

// The reasons are the C library's words, as for every other file the program
// names, on Windows too.
TEST_F(LineAppendTest, AFolderOrAMissingFolderIsRefusedWithTheReason) {
#ifdef _WIN32
  const std::string folderReason = "Permission denied";  // Windows opens no folder as a file
#else
  const std::string folderReason = "Is a directory";
#endif
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.string(), folderReason},
      {(folder / "missing" / "r.jsonl").string(), "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    const auto checked = platform::CheckAppendable(path);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(*checked, reason);
    EXPECT_EQ(platform::AppendLine(path, "x"), checked);
  }
}

#ifndef _WIN32
// Two processes append long lines at once: every line arrives whole.
TEST_F(LineAppendTest, TwoProcessesAtOnceLeaveEveryLineWhole) {
  constexpr int kLines = 60;
  constexpr std::size_t kLength = 9000;  // longer than a pipe's atomic write
  std::vector<pid_t> children;
  for (const char mark : {'a', 'b'}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < kLines; ++i) {
        const std::string line = std::string(1, mark) + std::to_string(i) + ":" + std::string(kLength, mark);
        if (platform::AppendLine(file, line)) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(Contents());
  std::vector<int> seen(2, 0);
  for (std::string line; std::getline(lines, line);) {
    const char mark = line.front();
    ASSERT_TRUE(mark == 'a' || mark == 'b') << line.substr(0, 40);
    const std::size_t colon = line.find(':');
    EXPECT_EQ(line.substr(colon + 1), std::string(kLength, mark)) << line.substr(0, 40);
    EXPECT_EQ(line.substr(1, colon - 1), std::to_string(seen[mark - 'a']));  // in each writer's order
    ++seen[mark - 'a'];
  }
  EXPECT_EQ(seen, (std::vector<int>{kLines, kLines}));
}

// A writer that holds the lock keeps another process from appending until it lets go.
TEST_F(LineAppendTest, AppendWaitsForTheLockOfAnotherProcess) {
  ASSERT_EQ(platform::CheckAppendable(file), std::nullopt);
  const int held = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held, F_SETLK, &lock), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(platform::AppendLine(file, "after the lock") ? 1 : 0);
  ::usleep(300 * 1000);
  EXPECT_EQ(Contents(), "");  // still waiting, however long it was given
  ::close(held);              // closing gives the lock up
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents(), "after the lock\n");
}
// An append the disk refuses part-way (here a file size limit, which fails a
// write the way a full disk does) leaves the file exactly as it was: no torn
// line for the next reader, whatever part of the line got through.
TEST_F(LineAppendTest, FailedAppendLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    std::string before;  // the file's content ahead of the append
    off_t room;          // bytes the disk takes beyond it before it refuses
  };
  const std::string record = "{\"time\":\"2026-12-16T03:41:08Z\",\"measured\":[3.3,6.6,9.9,13.2]}";
  const std::vector<Case> cases{
      {"half the line written", "{\"n\":1}\n", static_cast<off_t>(record.size() / 2)},
      {"nothing written", "{\"n\":1}\n", 0},
      {"all but the line break", "{\"n\":1}\n", static_cast<off_t>(record.size())},
      {"torn last line closed, then refused", "{\"n\":1}\n{\"n\"", 1},
      {"empty file", "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.before;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      struct rlimit limit {};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(c.before.size()) + static_cast<rlim_t>(c.room);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
      ::_exit(platform::AppendLine(file, record) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the append did not fail";
    EXPECT_EQ(Contents(), c.before);
    // The next append still works and stands on a line of its own.
    ASSERT_EQ(platform::AppendLine(file, "{\"n\":2}"), std::nullopt);
    const std::string after = Contents();
    EXPECT_EQ(after.substr(after.size() - 8), "{\"n\":2}\n");
  }
}
#endif

}  // namespace
