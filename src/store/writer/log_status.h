#pragma once
// What the front end shows about the log: whether it is written, and if not
// what failed and where, in plain words.

#include <cstddef>
#include <filesystem>
#include <string>

namespace store {

struct LogStatus {
  enum class State {
    Logging,   // rows reach the file
    Failing,   // they wait in memory and are written once the file takes them again
    ReadOnly,  // a newer program's file: read, never written
    Lost,      // the program ended while failing: what waited is lost
  };
  State state = State::Logging;
  std::string message;  // empty while all is well
};

// "the disk is full", "the file is locked by another program", ... for an
// extended SQLite result code.
std::string FailureWords(int code);

// The sentence a front end shows when writing `file` failed with `code`.
std::string FailureMessage(const std::filesystem::path& file, int code);

// The sentence said when the program ends while the file still fails with
// `code`: what waited in memory is lost, and how much. It stands alone, so a
// front end that has not yet shown the failure may show this instead.
std::string LostAtEndMessage(const std::filesystem::path& file, int code, std::size_t polls, std::size_t others);

}  // namespace store
