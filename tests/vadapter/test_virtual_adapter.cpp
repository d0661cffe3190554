// The controller behind the virtual adapter, whichever port serves it: which
// output reports it answers, and in which order held answers go out.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/commands.h"
#include "sim/controller_model.h"
#include "vadapter/adapter_port.h"
#include "vadapter/virtual_adapter.h"

namespace {

using namespace std::chrono_literals;

// A port that keeps the input reports it is given instead of delivering them.
class RecordingPort : public vadapter::AdapterPort {
 public:
  // No descriptor to poll: the tests call the adapter's Answer and SendDue themselves.
  int Fd() const override { return -1; }
  bool Receive(vadapter::VirtualAdapter&) override { return true; }
  bool SendInput(std::span<const std::uint8_t> report) override {
    // The report is recorded before the verdict is returned, so a refused one still lands in
    // `sent`.
    sent.emplace_back(report.begin(), report.end());
    return accepting;
  }
  std::string Name() const override { return "recording port"; }
  const std::string& LastError() const override { return error; }

  std::vector<std::vector<std::uint8_t>> sent;
  bool accepting = true;
  std::string error = "port closed";
};

std::array<std::uint8_t, 64> StatusRequest() {
  std::array<std::uint8_t, 64> command{};
  protocol::RequestStatus(command);
  return command;
}

std::array<std::uint8_t, 64> SettingsRequest() {
  std::array<std::uint8_t, 64> command{};
  protocol::RequestSettings(command);
  return command;
}

// hidraw hands on the report ID byte before the data, a gadget's host the data alone.
std::vector<std::uint8_t> AsWritten(const std::array<std::uint8_t, 64>& command, int reportId) {
  // A report ID of 0 gives 65 bytes, a 0 and then the command; -1 gives the 64 command bytes
  // alone.
  std::vector<std::uint8_t> report;
  if (reportId >= 0) report.push_back(static_cast<std::uint8_t>(reportId));
  report.insert(report.end(), command.begin(), command.end());
  return report;
}

struct ReportCase {
  const char* name;
  int reportId;       // -1: no report ID byte
  std::size_t cutTo;  // the report's length after cutting; 0: whole
  // How many input reports the port must have been given, 0 or 1.
  std::size_t answers;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class VirtualAdapterReports : public ::testing::TestWithParam<ReportCase> {};

// Feeds one status request, framed or cut as the case says, straight into the adapter and looks at
// what reached the port and the log.
TEST_P(VirtualAdapterReports, AnswersOnlyTheAdaptersReports) {
  const ReportCase& c = GetParam();
  sim::ControllerModel model;
  RecordingPort port;
  std::ostringstream log;
  vadapter::VirtualAdapter adapter(port, model, log);
  auto report = AsWritten(StatusRequest(), c.reportId);
  if (c.cutTo != 0) report.resize(c.cutTo);

  // True for an ignored report as well: a report the adapter does not take must not end serving,
  // so the refusal shows in the log and in the empty port.
  EXPECT_TRUE(adapter.Answer(report));
  // Has to be an ASSERT, since sent[0] is read below.
  ASSERT_EQ(port.sent.size(), c.answers);
  if (c.answers == 1) {
    EXPECT_EQ(port.sent[0].size(), 64u);
  } else {
    EXPECT_NE(log.str().find("Ignored an output report"), std::string::npos);
  }
}

// The first two cases carry the same 64 command bytes, with and without the leading 0, and both
// are answered. NumberedReport is 65 bytes long like the first, so its ID of 1 alone makes the
// difference; ShortReport lacks just the last of 64 bytes.
INSTANTIATE_TEST_SUITE_P(Reports, VirtualAdapterReports,
                         ::testing::Values(ReportCase{"HidrawWithReportId", 0, 0, 1},
                                           ReportCase{"GadgetDataAlone", -1, 0, 1},
                                           ReportCase{"NumberedReport", 1, 0, 0},
                                           ReportCase{"ShortReport", -1, 63, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualAdapter, SilentControllerSendsNothingAndPortFailureEndsServing) {
  sim::ControllerModel model;
  RecordingPort port;
  std::ostringstream log;
  vadapter::VirtualAdapter adapter(port, model, log);
  // Silence is no failure: Answer stays true although nothing goes out.
  model.answering = false;
  EXPECT_TRUE(adapter.Answer(AsWritten(StatusRequest(), -1)));
  EXPECT_TRUE(port.sent.empty());

  model.answering = true;
  // SendInput now returns false, and Answer has to pass that on to its caller.
  port.accepting = false;
  EXPECT_FALSE(adapter.Answer(AsWritten(StatusRequest(), -1)));
}

TEST(VirtualAdapter, LateAnswerHoldsUpTheNextInOrder) {
  sim::ControllerModel model;
  sim::ControllerModel twin;  // answers the same commands, to know what each answer must be
  RecordingPort port;
  std::ostringstream log;
  vadapter::VirtualAdapter adapter(port, model, log);

  // The delay is set before the status request and so falls on its reply; the settings reply has
  // none of its own but must wait behind it.
  adapter.DelayNextReply(400ms);
  ASSERT_TRUE(adapter.Answer(AsWritten(StatusRequest(), 0)));
  ASSERT_TRUE(adapter.Answer(AsWritten(SettingsRequest(), 0)));
  EXPECT_TRUE(port.sent.empty());
  const auto due = adapter.NextDue();
  ASSERT_TRUE(due.has_value());

  // The time is passed in, so the test never sleeps: 1 ms before the due time nothing may leave,
  // and at the due time both replies go out in one call.
  ASSERT_TRUE(adapter.SendDue(*due - 1ms));
  EXPECT_TRUE(port.sent.empty());
  ASSERT_TRUE(adapter.SendDue(*due));
  // The twin is asked in the order the adapter was, status and then settings, so that both models
  // have gone through the same commands.
  const auto first = twin.HandleCommand(StatusRequest());
  const auto second = twin.HandleCommand(SettingsRequest());
  ASSERT_EQ(port.sent.size(), 2u);
  EXPECT_TRUE(std::equal(port.sent[0].begin(), port.sent[0].end(), first->begin()));
  EXPECT_TRUE(std::equal(port.sent[1].begin(), port.sent[1].end(), second->begin()));
  EXPECT_FALSE(adapter.NextDue().has_value());
}

}  // namespace
