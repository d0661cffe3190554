// Signals during a settings write on the simulated controller, with the
// program's own handlers: SIGINT, SIGTERM and SIGHUP (a closed terminal, a
// dropped ssh session) are put off past the end command and the read-back,
// and a second one stops the write before its end command. Each case runs in
// a child process of its own, as the handlers keep their state for the life
// of the process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/interrupt.h"
#include "cli/run.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "protocol/byte_fields.h"
#include "protocol/commands.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "state_folder.h"

namespace {

using protocol::TSettingsBlock;

// The cases at the end of the file fill these fields by position, so a new or moved field means
// changing each of them.
struct SignalCase {
  const char* name;
  std::vector<int> signals;  // raised, in order, as the byte command `atByte` reaches the controller
  // Counted from zero as the offset in the command, while the case names count from one: 19 here
  // is "AtByte20".
  std::size_t atByte;        // 0 to 46
  int exitStatus;
  bool committed;           // the controller holds the new value
  std::string noteOnStderr;  // a line the handler writes to standard error
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// The value in c[4] is left out of the match, so a byte command is recognised by its offset
// whatever it writes.
bool IsByteCommand(std::span<const std::uint8_t, 64> c, std::size_t offset) {
  return c[0] == protocol::kCommandCode && c[1] == protocol::kCommandLength && c[2] == protocol::kSettingsFrame &&
         c[3] == offset && c[5] == protocol::kSettingsFrame;
}

// An end command has 0xFF as both offset and value. A byte command that writes 0xFF is not
// counted, as its offset is 46 at most.
std::size_t EndCommands(const std::vector<sim::Payload>& sent) {
  std::size_t ends = 0;
  for (const auto& c : sent) {
    ends += c[0] == protocol::kCommandCode && c[2] == protocol::kSettingsFrame && c[3] == 0xFF && c[4] == 0xFF &&
            c[5] == protocol::kSettingsFrame;
  }
  return ends;
}

// What the child found, one line each; empty when all held.
std::string RunCase(const SignalCase& c, const std::string& errFile) {
  // The handlers write to file descriptor 2, which is not a terminal here.
  std::FILE* capture = std::freopen(errFile.c_str(), "w", stderr);
  // Standard error is no longer usable here, so the failure travels back in the returned text like
  // any other finding.
  if (capture == nullptr) return "standard error could not be redirected\n";
  // Must come before the run: without a handler, the default action of these signals would end the
  // child at the first raise.
  cli::InstallInterruptHandler();

  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::ControllerModel controller;
  // A copy taken before the write, against which a stopped write is compared.
  const TSettingsBlock before = controller.Settings();
  std::vector<sim::Payload> sent;
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = [&](std::span<const std::uint8_t, 64> command) {
                   // The span only views the sender's buffer, so the bytes are copied to be
                   // counted after the run.
                   sim::Payload copy;
                   std::copy(command.begin(), command.end(), copy.begin());
                   sent.push_back(copy);
                   // The controller handles the byte before the signals are raised, so they arrive
                   // with this byte already taken and its reply not yet returned.
                   auto reply = controller.HandleCommand(command);
                   if (IsByteCommand(command, c.atByte)) {
                     // raise returns only after the handler has run in this thread, so two signals
                     // are handled one after the other, both before the reply goes back.
                     for (const int signal : c.signals) ::raise(signal);
                   }
                   return reply;
                 }});
  sim::SimulatedBus demo{clock};
  clitest::StateFolder state;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // The two stop queries are the program's own functions, not stubs, so what the handlers record
  // is what the run sees.
  cli::Environment environment{.adapters = bus,
                               .demo = demo,
                               .clock = clock,
                               .in = in,
                               .out = out,
                               .err = err,
                               .interrupted = cli::Interrupted,
                               .writeStopped = cli::WriteStopRequested,
                               .variables = state.Lookup()};
  const int status = cli::Run({"settings", "set", "warning_cell_voltage=3.55"}, environment);

  std::ostringstream found;
  if (status != c.exitStatus) found << "exit status " << status << ", not " << c.exitStatus << ": " << err.str() << '\n';
  const float held = protocol::ReadSingle(controller.Settings().bytes, TSettingsBlock::kWarningCellVoltage);
  if (c.committed && held != 3.55f) found << "the controller holds " << held << ", not the value written\n";
  // The whole block is compared, not just the one setting: the bytes sent before the stop must
  // leave no trace in it.
  if (!c.committed && controller.Settings().bytes != before.bytes) found << "a stopped write changed the controller\n";
  // An exact count, so a committed write that sends its end command twice fails too.
  if (EndCommands(sent) != (c.committed ? 1u : 0u)) found << EndCommands(sent) << " end commands reached it\n";
  if (c.committed) {
    // The read-back ran after the end command: a settings request followed it.
    const bool readBack = std::any_of(sent.rbegin(), sent.rend(), [](const sim::Payload& p) {
      return p[0] == protocol::kCommandCode && p[2] == protocol::kStatusFrame && p[5] == protocol::kSettingsFrame;
    });
    if (!readBack) found << "no read-back\n";
    if (out.str().find("Settings written and verified.\n") == std::string::npos) found << "not verified: " << out.str();
  }
  std::fflush(stderr);
  std::ifstream noted(errFile);
  const std::string notes((std::istreambuf_iterator<char>(noted)), std::istreambuf_iterator<char>());
  // The file holds what went to descriptor 2, while messages the run writes to its own error
  // stream land in `err`.
  if (notes.find(c.noteOnStderr) == std::string::npos) found << "standard error lacks the note; it holds: " << notes << '\n';
  if (notes.find("Ctrl-C") != std::string::npos) found << "asks for Ctrl-C with no terminal: " << notes << '\n';
  return found.str();
}

// Searched for as one exact piece of text, so a change of wording or line end in the handler must
// be repeated here.
const std::string kFinishing =
    "uvra-cli: asked to stop during a settings write; finishing it so that the controller is not left half-written; "
    "a second stop signal stops it before the controller commits it\n";
const std::string kStopping = "uvra-cli: stopping the settings write before the controller commits it\n";

class SignalDuringWrite : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringWrite, IsPutOffPastTheEndCommandOrStopsBeforeIt) {
  const SignalCase& c = GetParam();
  // The case name goes into both file names and the test name, so it must be unique and use only
  // letters, digits or underscores.
  const std::string base = ::testing::TempDir() + "uvra-signal-" + c.name;
  const std::string errFile = base + ".err";
  const std::string resultFile = base + ".result";
  // Text still buffered at the fork would be copied into the child and could come out twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const std::string found = RunCase(c, errFile);
    // The temporary stream closes at the end of this statement, which puts the text in the file
    // before _Exit, which runs no destructors.
    std::ofstream(resultFile) << found;
    // Leaves without returning into the test runner. The status is 0 even when something was
    // found, as the findings travel in the file.
    std::_Exit(0);
  }
  int waited = 0;
  ASSERT_EQ(::waitpid(child, &waited, 0), child);
  // A signal that no handler caught shows up here, with its number.
  ASSERT_TRUE(WIFEXITED(waited)) << "the child was ended by signal " << (WIFSIGNALED(waited) ? WTERMSIG(waited) : 0);
  std::ifstream result(resultFile);
  const std::string found((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
  EXPECT_EQ(found, "");
  std::remove(errFile.c_str());
  std::remove(resultFile.c_str());
}

// One signal at the first, a middle or the last byte lets the write finish with status 0. Two at
// offset 19 stop it: bytes 0 to 19 have arrived, no end command follows, the settings stay as they
// were and the status is 130, whichever signals were sent.
INSTANTIATE_TEST_SUITE_P(
    Cli, SignalDuringWrite,
    ::testing::Values(SignalCase{"HangUpAtFirstByte", {SIGHUP}, 0, 0, true, kFinishing},
                      SignalCase{"HangUpAtByte20", {SIGHUP}, 19, 0, true, kFinishing},
                      SignalCase{"HangUpAtLastByte", {SIGHUP}, 46, 0, true, kFinishing},
                      SignalCase{"TerminateAtByte20", {SIGTERM}, 19, 0, true, kFinishing},
                      SignalCase{"InterruptAtByte20", {SIGINT}, 19, 0, true, kFinishing},
                      SignalCase{"HangUpTwiceAtByte20", {SIGHUP, SIGHUP}, 19, 130, false, kStopping},
                      SignalCase{"TerminateThenHangUpAtByte20", {SIGTERM, SIGHUP}, 19, 130, false, kStopping}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
