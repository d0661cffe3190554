// uvra-cli records: the calibrations that `calibrate --record` appended to a
// file and those the bench log keeps (the window's too), one line each, for
// people (text) or a spreadsheet (csv).

#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/commands.h"
#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/log/log_json.h"
#include "cli/log/log_reading.h"
#include "cli/output/calibration_record.h"
#include "cli/output/file_io.h"
#include "cli/output/standard_output.h"
#include "store/sqlite/error.h"

namespace cli {
namespace {

void WriteRecord(Context& context, const nlohmann::ordered_json& record) {
  std::ostream& out = context.environment.out;
  switch (context.format) {
    case Format::Text: out << RecordTextLine(record) << '\n'; break;
    case Format::Csv: out << RecordCsvLine(record) << '\n'; break;
    case Format::Json: out << record.dump() << '\n'; break;
    case Format::Influx:
    case Format::Prometheus: break;  // refused with the options: they are for status only
  }
}

// The log's calibrations, each with the time of its row where its record has none.
std::optional<std::vector<nlohmann::ordered_json>> LoggedRecords(Context& context) {
  std::vector<nlohmann::ordered_json> records;
  try {
    store::LogReader reader(*context.log.file);
    for (const store::CalibrationRecord& row : reader.Calibrations()) {
      nlohmann::ordered_json record = nlohmann::ordered_json::parse(row.record, nullptr, false);
      if (!record.is_object()) continue;
      if (!record.contains("time")) record["time"] = LogTimeText(row.place.utc);
      records.push_back(std::move(record));
    }
  } catch (const store::sqlite::Error& e) {
    Complain(context, "the bench log " + context.log.file->string() + " cannot be read: " + e.what());
    return std::nullopt;
  }
  return records;
}

// A line of a record file that holds something: its number from 1, and the
// record, or nothing where the line is not one.
struct RecordLine {
  std::size_t number = 0;
  std::optional<nlohmann::ordered_json> record;
};

std::vector<RecordLine> RecordLines(const std::string& content) {
  std::vector<RecordLine> lines;
  std::istringstream file(content);
  std::string line;
  std::size_t number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(line, nullptr, false);
    if (record.is_object() && record.contains("time")) {
      lines.push_back({number, std::move(record)});
    } else {
      lines.push_back({number, std::nullopt});
    }
  }
  return lines;
}

int ListRecords(Context& context, const std::optional<std::string>& recordFile, bool withLog) {
  // The log's: without FILE, or with --with-log beside it where there is a log.
  const bool fromLog = !recordFile || withLog;
  const auto missing = MissingLog(context.log);
  if (!recordFile && missing) {
    Complain(context, *missing);
    return kBadInput;
  }
  std::vector<nlohmann::ordered_json> logged;
  if (fromLog && !missing) {
    auto read = LoggedRecords(context);
    if (!read) return kBadInput;
    logged = std::move(*read);
  }
  std::optional<std::string> content;
  if (recordFile) {
    std::string error;
    content = ReadWholeFile(*recordFile, kRecordFileLimit, error);
    if (!content) {
      Complain(context, error);
      return kBadInput;
    }
  }
  std::ostream& out = context.environment.out;
  if (context.format == Format::Csv) out << RecordsCsvHeader() << '\n';
  std::size_t unreadable = 0;
  if (content) {
    const std::vector<RecordLine> lines = RecordLines(*content);
    // A file whose first line is no record is some other file given by mistake:
    // said once, not once for each of its lines.
    const bool recordsFile = lines.empty() || lines.front().record;
    if (!recordsFile) {
      Complain(context, *recordFile + " is not a records file: its line " + std::to_string(lines.front().number) +
                            " is not a calibration record");
    }
    for (const RecordLine& line : lines) {
      // A line that is not a record (torn by a crash, edited by hand) is named and skipped.
      if (!line.record) {
        if (recordsFile) {
          Complain(context,
                   *recordFile + " line " + std::to_string(line.number) + " is not a calibration record, skipped");
        }
        ++unreadable;
        continue;
      }
      WriteRecord(context, *line.record);
      // A calibration that is in both is listed once (the log keeps a record's keys in another order).
      std::erase_if(logged, [&](const nlohmann::ordered_json& other) {
        return nlohmann::json(other) == nlohmann::json(*line.record);
      });
    }
  }
  for (const nlohmann::ordered_json& record : logged) WriteRecord(context, record);
  OutputHolds(out, context.output);
  return unreadable > 0 ? kBadInput : kDone;
}

class RecordsCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "records", "the calibrations a --record file holds, or those the bench log keeps (the window's too)");
    command_->add_option("FILE", recordFile_, "the record file (none: the bench log's calibrations)");
    command_->add_flag("--with-log", withLog_,
                       "the bench log's calibrations after FILE's, each calibration in both listed once");
    command_->footer("");
  }
  bool Given() const override { return command_->parsed(); }
  bool Writes(Format format) const override { return format == Format::Csv || Command::Writes(format); }
  std::optional<std::string> Check(const CheckContext&) override { return std::nullopt; }
  int Run(Context& context) override { return ListRecords(context, recordFile_, withLog_); }

 private:
  CLI::App* command_ = nullptr;
  std::optional<std::string> recordFile_;
  bool withLog_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeRecordsCommand() { return std::make_unique<RecordsCommand>(); }

}  // namespace cli
