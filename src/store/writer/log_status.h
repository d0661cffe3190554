#pragma once
// What the front end shows about the log: whether it is written, and if not
// what failed and where, in plain words.

#include <filesystem>
#include <string>

namespace store {

struct LogStatus {
  enum class State {
    Logging,   // rows reach the file
    Failing,   // they wait in memory and are written once the file takes them again
    ReadOnly,  // a newer program's file: read, never written
  };
  State state = State::Logging;
  std::string message;  // empty while all is well
};

// "the disk is full", "the file is locked by another program", ... for an
// extended SQLite result code.
std::string FailureWords(int code);

// The sentence a front end shows when writing `file` failed with `code`.
std::string FailureMessage(const std::filesystem::path& file, int code);

}  // namespace store
