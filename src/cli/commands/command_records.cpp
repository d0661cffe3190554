// uvra-cli records: the calibrations that `calibrate --record` appended to a
// file, one line each, for people (text) or a spreadsheet (csv).

#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/commands/commands.h"
#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/output/calibration_record.h"
#include "cli/output/file_io.h"

namespace cli {
namespace {

int ListRecords(Context& context, const std::string& recordFile) {
  std::string error;
  const std::optional<std::string> content = ReadWholeFile(recordFile, error);
  if (!content) {
    Complain(context, error);
    return kBadInput;
  }
  std::istringstream file(*content);
  std::ostream& out = context.environment.out;
  if (context.format == Format::Csv) out << RecordsCsvHeader() << '\n';
  std::string line;
  std::size_t number = 0;
  std::size_t unreadable = 0;
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A line that is not a record (torn by a crash, edited by hand) is named and skipped.
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!record.is_object() || !record.contains("time")) {
      Complain(context, recordFile + " line " + std::to_string(number) + " is not a calibration record, skipped");
      ++unreadable;
      continue;
    }
    switch (context.format) {
      case Format::Text: out << RecordTextLine(record) << '\n'; break;
      case Format::Csv: out << RecordCsvLine(record) << '\n'; break;
      case Format::Json: out << record.dump() << '\n'; break;
      case Format::Influx:
      case Format::Prometheus: break;  // refused with the options: they are for status only
    }
  }
  out.flush();
  return unreadable > 0 ? kBadInput : kDone;
}

class RecordsCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand("records", "the calibrations a --record file holds, one line each");
    command_->add_option("FILE", recordFile_, "the record file")->required();
    command_->footer("");
  }
  bool Given() const override { return command_->parsed(); }
  bool Writes(Format format) const override { return format == Format::Csv || Command::Writes(format); }
  std::optional<std::string> Check(const CheckContext&) override { return std::nullopt; }
  int Run(Context& context) override { return ListRecords(context, recordFile_); }

 private:
  CLI::App* command_ = nullptr;
  std::string recordFile_;
};

}  // namespace

std::unique_ptr<Command> MakeRecordsCommand() { return std::make_unique<RecordsCommand>(); }

}  // namespace cli
