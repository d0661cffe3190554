// The bench log: what a poll costs the caller, what a commit costs the writer
// thread, how big a day and sixty days of polls from the simulated controller
// make the file, and how long reading 24 hours back takes (`log show`).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "sim/controller_model.h"
#include "store/query/log_reader.h"
#include "store/sqlite/database.h"
#include "store/sqlite/transaction.h"
#include "store/writer/batch_insert.h"
#include "store/writer/log_file.h"
#include "store/writer/log_writer.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kPoll = 800ms;
constexpr std::int64_t kPollsPerDay = 86'400'000 / 800;
constexpr std::int64_t kStartMs = 1'798'761'600'000;  // 2027-01-01

// Blocks from the demo's battery, so that values move as they do at the bench.
struct Source {
  sim::ControllerModel controller{1};
  Source() { controller.StartChargeCycle(1); }
  protocol::TStatusBlock Next() {
    controller.Step();
    return controller.CurrentStatus();
  }
};

std::filesystem::path Folder() {
  static const auto folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("uvra-bench-store-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void Remove(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    auto part = file;
    part += suffix;
    std::filesystem::remove(part);
  }
}

model::JournalStamp Stamp(std::uint64_t seq, std::int64_t steadyMs) {
  return {model::WallTime{std::chrono::milliseconds{kStartMs + steadyMs}}, seq, std::chrono::milliseconds{steadyMs}};
}

// `days` of polls every 800 ms through the writer, as the window logs them.
void LogDays(const std::filesystem::path& file, double days, const store::RetentionPolicy& retention = {}) {
  store::WriterOptions options;
  options.file = file;
  options.retention = retention;
  store::LogWriter writer(options);
  Source source;
  writer.BeginSession(Stamp(0, 0), {"uvra-bench", "1", "/dev/hidraw0", "N-ORBE QL5 USB Adapter"});
  const auto polls = static_cast<std::int64_t>(days * static_cast<double>(kPollsPerDay));
  for (std::int64_t i = 1; i <= polls; ++i) {
    const auto block = source.Next();
    writer.Poll(Stamp(static_cast<std::uint64_t>(i), i * kPoll.count()), &block);
    if (i % 20'000 == 0) writer.Flush();
  }
  writer.EndSession(Stamp(static_cast<std::uint64_t>(polls + 1), polls * kPoll.count()), "closed");
}

double Megabytes(const std::filesystem::path& file) {
  std::uintmax_t bytes = std::filesystem::file_size(file);
  auto wal = file;
  wal += "-wal";
  if (std::filesystem::exists(wal)) bytes += std::filesystem::file_size(wal);
  return static_cast<double>(bytes) / 1e6;
}

// The caller's side of a poll: the hand-over to the writer thread, which
// meanwhile commits every 2 s as it does in the program.
void BM_PollOnCallersPath(benchmark::State& state) {
  const auto file = Folder() / "poll.sqlite3";
  Remove(file);
  store::WriterOptions options;
  options.file = file;
  store::LogWriter writer(options);
  writer.BeginSession(Stamp(0, 0), {"uvra-bench", "1", "", ""});
  Source source;
  const auto block = source.Next();
  std::uint64_t seq = 0;
  for (auto _ : state) {
    ++seq;
    writer.Poll(Stamp(seq, static_cast<std::int64_t>(seq) * 800), &block);
    // The program polls every 800 ms: the queue is emptied far more often than here.
    if (seq % 50'000 == 0) {
      state.PauseTiming();
      writer.Flush();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PollOnCallersPath)->Iterations(200'000)->Repetitions(5)->ReportAggregatesOnly(true);

// One commit of the writer thread: `range(0)` polls (a 2 s batch holds 2 or 3).
void BM_CommitBatch(benchmark::State& state) {
  const auto file = Folder() / "commit.sqlite3";
  Remove(file);
  auto opened = store::OpenLogForWriting(file, 1000ms, std::chrono::system_clock::now());
  store::sqlite::Database& db = *opened.db;
  store::BatchInsert insert(db);
  const std::int64_t session = insert.Session({Stamp(0, 0), {"uvra-bench", "1", "", ""}});
  Source source;
  std::uint64_t seq = 0;
  for (auto _ : state) {
    store::sqlite::Transaction transaction(db);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      ++seq;
      insert.Sample(session, {Stamp(seq, static_cast<std::int64_t>(seq) * 800), source.Next()});
    }
    insert.Alive(session, kStartMs);
    transaction.Commit();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CommitBatch)->Arg(3)->Arg(2500)->Unit(benchmark::kMicrosecond);

void BM_FileSizeOfOneDay(benchmark::State& state) {
  const auto file = Folder() / "day.sqlite3";
  for (auto _ : state) {
    Remove(file);
    LogDays(file, 1.0);
  }
  state.counters["MB_per_day"] = Megabytes(file);
  state.counters["bytes_per_poll"] = Megabytes(file) * 1e6 / static_cast<double>(kPollsPerDay);
}
BENCHMARK(BM_FileSizeOfOneDay)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sixty days with the default retention (30 days of polls, 2 years of
// minutes), built once and read by the benchmark after it.
const std::filesystem::path& SixtyDays() {
  static const auto file = [] {
    const auto path = Folder() / "sixty.sqlite3";
    Remove(path);
    LogDays(path, 60.0);
    return path;
  }();
  return file;
}

void BM_FileSizeAfterSixtyDays(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SixtyDays());
  state.counters["MB"] = Megabytes(SixtyDays());
  store::LogReader reader(SixtyDays());
  const auto stats = reader.Stats();
  state.counters["samples"] = static_cast<double>(stats.samples);
  state.counters["minutes"] = static_cast<double>(stats.minutes);
}
BENCHMARK(BM_FileSizeAfterSixtyDays)->Iterations(1)->Unit(benchmark::kSecond);

// The last 24 hours of polls of the sixty-day file, blocks and all.
void BM_ReadLast24Hours(benchmark::State& state) {
  store::LogReader reader(SixtyDays());
  const auto end = model::WallTime{std::chrono::milliseconds{kStartMs + 60 * 86'400'000LL}};
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    reader.Samples(end - 24h, end, [&](const store::SampleRecord& sample) {
      benchmark::DoNotOptimize(sample.block);
      ++rows;
    });
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadLast24Hours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
