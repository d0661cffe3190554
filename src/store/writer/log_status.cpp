/*
 * Turns an SQLite result code into the sentences shown to the user. Both messages take their cause
 * from FailureWords; one promises a later write, the other counts what is lost.
 */
#include "store/writer/log_status.h"

#include <sqlite3.h>

namespace store {

std::string FailureWords(int code) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE (778) masks to 10,
  // SQLITE_IOERR, and needs no case of its own.
  switch (code & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "the file or its folder is read-only";
    case SQLITE_CANTOPEN: return "the file cannot be opened or created (is its folder read-only?)";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program holds the file locked";
    case SQLITE_IOERR: return "the disk reported an input/output error";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "the file is damaged";
    case SQLITE_PERM: return "access to the file is denied";
    default: return sqlite3_errstr(code);
  }
}

std::string FailureMessage(const std::filesystem::path& file, int code) {
  return "The bench log cannot be written: " + FailureWords(code) + " (" + file.string() +
         "). Polls are kept in memory and written once it can.";
}

std::string LostAtEndMessage(const std::filesystem::path& file, int code, std::size_t polls, std::size_t others) {
  std::string lost = std::to_string(polls) + (polls == 1 ? " poll" : " polls");
  // Zero polls are still named, zero others are not: 0 and 1 give "0 polls and 1 other entry".
  if (others > 0) lost += " and " + std::to_string(others) + (others == 1 ? " other entry" : " other entries");
  return "The bench log cannot be written: " + FailureWords(code) + " (" + file.string() + "). " + lost +
         " kept in memory are lost as the program ends.";
}

}  // namespace store
