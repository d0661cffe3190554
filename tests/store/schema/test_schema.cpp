// The schema's versions: a file of every earlier version is brought up to
// this one; a newer program's file is read, never altered; the columns
// computed from a sample's block say what the block says.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "store/query/log_reader.h"
#include "store/schema/schema.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store_test::Stamps;
using store_test::StatusLog;
using store_test::TempFolder;
using store_test::TestSession;

// Reads the main database file alone, not the -wal beside it, and in binary mode so no byte is
// translated. A file that cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The sink keeps a pointer to `status`, so the StatusLog must outlive the writer; the tests
// declare it first for that reason.
store::WriterOptions Options(const std::filesystem::path& file, StatusLog& status) {
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 5ms;
  options.retryEvery = 5ms;
  options.onStatus = status.Sink();
  return options;
}

// A file as a program of schema `version` left it: its steps applied, one
// session of that version's in it where it has tables. Version 0 is a file
// that was created and never set up.
void BuildFileOfVersion(const std::filesystem::path& file, std::int32_t version) {
  store::sqlite::Database db(file, store::sqlite::Database::Mode::Create);
  db.Exec("PRAGMA journal_mode = WAL");
  // Stopping at `version` leaves the tables as that version had them. The connection closes on
  // return, so the writer under test opens a file nobody holds.
  store::Migrate(db, version);
  if (version >= 1) {
    db.Exec("INSERT INTO session(started_ms, program, version, end_reason, ended_ms) VALUES (1, 'old', '0.9', 'closed', 2)");
  }
}

TEST(LogSchema, FileOfEveryEarlierVersionIsBroughtUpAndKeepsItsRows) {
  for (std::int32_t version = 0; version < store::SchemaVersion(); ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    BuildFileOfVersion(file, version);
    StatusLog status;
    Stamps stamps;
    {
      // The writer lives in a block of its own, so it is destroyed before the file is opened again
      // and counted.
      store::LogWriter writer(Options(file, status));
      writer.BeginSession(stamps.Start(), TestSession());
      // A poll without a block still makes a sample row, which the count of 1 below relies on.
      writer.Poll(stamps.Next(), nullptr);
      writer.EndSession(stamps.Next(), "closed");
    }
    // Bringing an old file up is silent: no status is reported for it.
    EXPECT_TRUE(status.Seen().empty());
    store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), store::SchemaVersion());
    EXPECT_EQ(db.QueryInt("PRAGMA application_id"), store::kApplicationId);
    // From version 1 on, the row BuildFileOfVersion put in must survive beside the new session,
    // giving 2. Version 0 had no table to hold one, so only the new session is there.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM session"), version >= 1 ? 2 : 1);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM sample"), 1);
  }
}

TEST(LogSchema, MissingAndZeroLengthFilesAreSetUpFresh) {
  for (const bool touch : {false, true}) {
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    if (touch) std::ofstream(file).close();
    // Probed before the writer opens the file, since the writer sets it up and both cases then
    // read as Current.
    EXPECT_EQ(store::Probe(file).kind, touch ? store::FileSchema::Kind::Empty : store::FileSchema::Kind::Missing);
    StatusLog status;
    Stamps stamps;
    {
      store::LogWriter writer(Options(file, status));
      writer.BeginSession(stamps.Start(), TestSession());
    }
    EXPECT_EQ(store::Probe(file).kind, store::FileSchema::Kind::Current);
  }
}

TEST(LogSchema, NewerFileIsLeftUntouchedAndSaysSo) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  {
    store::sqlite::Database db(file, store::sqlite::Database::Mode::Create);
    db.Exec("PRAGMA journal_mode = WAL");
    store::Migrate(db);
    db.Exec("CREATE TABLE future(x)");
    // One above what this program knows is enough to count as newer; the extra table stands for
    // content it has never heard of.
    db.Exec("PRAGMA user_version = " + std::to_string(store::SchemaVersion() + 1));
    // Empties the WAL into the main file, so that the bytes taken below hold the whole database.
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const std::string before = Bytes(file);
  ASSERT_EQ(store::Probe(file).kind, store::FileSchema::Kind::Newer);
  StatusLog status;
  Stamps stamps;
  {
    store::LogWriter writer(Options(file, status));
    writer.BeginSession(stamps.Start(), TestSession());
    // Ten polls, an event and a flush all meet the refusal, yet just one status may come of them,
    // as checked below.
    for (int i = 0; i < 10; ++i) writer.Poll(stamps.Next(), nullptr);
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    writer.Flush();
    EXPECT_EQ(writer.Status().state, store::LogStatus::State::ReadOnly);
  }
  // Compared after the writer is gone, so whatever it does on closing is covered too.
  EXPECT_EQ(Bytes(file), before);
  const auto told = status.Seen();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].message.find("newer uvra"), std::string::npos) << told[0].message;
  EXPECT_NE(told[0].message.find(file.string()), std::string::npos);
  // Still readable by what this program knows of it.
  store::LogReader reader(file);
  // The file never had a session, and the writer's BeginSession must not have added one.
  EXPECT_EQ(reader.Sessions().size(), 0u);
}

TEST(LogSchema, ComputedColumnsMatchTheBlockForEveryByteValue) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  store::sqlite::Database db(file, store::sqlite::Database::Mode::Create);
  store::Migrate(db);
  // The fixed seed gives the same blocks on each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::vector<protocol::TStatusBlock> blocks;
  for (int i = 0; i < 600; ++i) {
    protocol::TStatusBlock b;
    for (auto& byte : b.bytes) byte = static_cast<std::uint8_t>(random());
    // Every value of each computed byte turns up.
    for (std::size_t at : {33u, 42u, 43u, 44u, 45u, 48u}) b.bytes[at] = static_cast<std::uint8_t>(i + at);
    // Makes the values 1 to 4 frequent in this byte: i = 0, 3, 6, 9 give 1, 4, 3, 2. The sweep
    // above stays complete, because each value comes up at two or more i that lie 256 apart, and
    // two such i are never both multiples of 3. The same holds for 5 on the next line.
    if (i % 3 == 0) b.bytes[44] = static_cast<std::uint8_t>(1 + i % 4);
    if (i % 5 == 0) b.bytes[45] = static_cast<std::uint8_t>(1 + i % 4);
    blocks.push_back(b);
    auto insert = db.Prepare("INSERT INTO sample(id, t_ms, steady_ms, block) VALUES (?1, 0, 0, ?2)");
    // The id carries the session in its upper 32 bits and the sequence number in the lower: i = 5
    // gives 3 * 4294967296 + 5 = 12884901893. Ids therefore rise with i, and ORDER BY id returns
    // the rows in the order of `blocks`.
    insert.Bind(1, (std::int64_t{3} << 32) | i).Bind(2, std::span<const std::uint8_t>(b.bytes)).Step();
  }
  auto row = db.Prepare(
      "SELECT session, seq, temperature_c, highest_cell, lowest_cell, balancing, warning, fault FROM sample ORDER BY id");
  for (const auto& b : blocks) {
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Int(0), 3);
    // The expected values come from the program's own decoding of the block, so the SQL
    // expressions and the C++ code are held to the same answer.
    const std::uint8_t marks = model::SampleMarks(b);
    EXPECT_EQ(row.Int(2), b.Temperature());
    EXPECT_EQ(row.Int(3), b.HighestCell());
    EXPECT_EQ(row.Int(4), b.LowestCell());
    // The low four bits of the marks are compared as one number, while warning and fault are
    // single bits that the columns give as 0 or 1.
    EXPECT_EQ(row.Int(5), marks & 0x0f);
    EXPECT_EQ(row.Int(6), (marks & model::mark::kWarning) ? 1 : 0);
    EXPECT_EQ(row.Int(7), (marks & model::mark::kFault) ? 1 : 0);
  }
}

}  // namespace
