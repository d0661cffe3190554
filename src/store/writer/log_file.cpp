/*
 * Opens the bench log for writing, or explains in a notice why it could not be used. The file is
 * probed before anything is created or changed: a newer schema is left alone and no connection is
 * returned, while a foreign or unreadable file is moved aside and a fresh log takes its place. The
 * connection is then configured, migrated and only at the end handed over.
 */
#include "store/writer/log_file.h"

#include <cstdio>
#include <system_error>

#include "store/schema/schema.h"

namespace store {

std::filesystem::path MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
  const auto day = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date{day};
  // What is left after whole days are taken off is the time since midnight UTC.
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - day)};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::filesystem::path aside = file;
  aside += std::string(".damaged-") + stamp;
  // The stamp counts whole seconds, so a second file moved within the same one gets "-2", the next
  // "-3".
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
  }
  // Failing to move the main file throws, so no new log is started over it. The side files follow
  // because the WAL may hold commits the main file lacks, and SQLite finds it by the database's
  // name; errors there are ignored.
  std::filesystem::rename(file, aside);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file, sideAside = aside;
    side += suffix;
    sideAside += suffix;
    std::error_code ignored;
    if (std::filesystem::exists(side, ignored)) std::filesystem::rename(side, sideAside, ignored);
  }
  return aside;
}

std::string DamagedNotice(const std::filesystem::path& file, const std::string& problem,
                          const std::filesystem::path& aside) {
  return "The bench log " + file.string() + " could not be read (" + problem + "). It was moved to " +
         aside.string() + " and a new log was started.";
}

OpenedLog OpenLogForWriting(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                            std::chrono::system_clock::time_point now, const std::string& vfs,
                            const std::function<void()>& beforeMigrationCommit) {
  OpenedLog opened;
  const FileSchema found = Probe(file, vfs);
  switch (found.kind) {
    case FileSchema::Kind::Newer:
      opened.notice = "The bench log " + file.string() + " was written by a newer uvra (schema " +
                      std::to_string(found.version) + "; this one knows " + std::to_string(SchemaVersion()) +
                      "). It is left as it is and nothing is logged.";
      return opened;
    case FileSchema::Kind::Unreadable:
    case FileSchema::Kind::Foreign: {
      const auto aside = MoveAside(file, now);
      opened.notice =
          DamagedNotice(file, found.kind == FileSchema::Kind::Foreign ? "it is not a bench log" : found.problem, aside);
      break;
    }
    default: break;
  }
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  sqlite::Database db(file, sqlite::Database::Mode::Create, vfs);
  db.SetBusyTimeout(static_cast<int>(busyTimeout.count()));
  // Before WAL, which writes the first page: auto_vacuum is fixed by then.
  if (found.kind == FileSchema::Kind::Missing || found.kind == FileSchema::Kind::Empty || !opened.notice.empty()) {
    // The newer case has returned by now, so a notice means the old file was moved aside and this
    // one starts without pages.
    db.Exec("PRAGMA auto_vacuum = INCREMENTAL");
  }
  db.Exec("PRAGMA journal_mode = WAL");
  // Durable across a crash of the program; a power loss may take the last commits.
  db.Exec("PRAGMA synchronous = NORMAL");
  // Does nothing when the schema is current. If it throws, db closes the connection on the way
  // out.
  Migrate(db, SchemaVersion(), beforeMigrationCommit);
  opened.db = std::move(db);
  return opened;
}

}  // namespace store
