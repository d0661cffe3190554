// Runs inside the test's virtual machine: drives the adapter link through the
// real hidapi backend against uvra-virtual-adapter on the kernel's uhid, the
// way uvra meets the hardware, and ends with one result line for the host.
//
// Usage: uvra-vm-guest-test <path of uvra-virtual-adapter> <path of uvra-cli>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include <fstream>
#include <nlohmann/json.hpp>

#include "adapter_process.h"
#include "command_run.h"
#include "link_checks.h"
#include "link/usb.h"
#include "link/usb_texts.h"
#include "platform/hidapi_backend.h"
#include "protocol/byte_fields.h"
#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace {

using namespace std::chrono_literals;
using protocol::TSettingsBlock;

constexpr auto kAppearBound = 10s;  // from start of the adapter program to its hidraw node
constexpr auto kStopBound = 5s;
// The virtual adapter holds a late answer back 400 ms; by then it is queued.
constexpr auto kLateAnswerQueued = 500ms;
const std::string kResultPass = "UVRA-VM-RESULT: PASS";
const std::string kResultFail = "UVRA-VM-RESULT: FAIL";
const std::string kReceived65 = "65" + usb_texts::kBytesReceived;

using vmtest::Checks;
using vmtest::Exchange;
using vmtest::Outcome;
using vmtest::Reconnect;
using vmtest::Shown;

bool WaitUntilListed(platform::HidBackend& backend) { return vmtest::WaitUntilListed(backend, kAppearBound); }

// Fetches the block last asked for into `block`; the payload length the reply announced.
std::optional<std::size_t> FetchInto(USB& usb, Checks& checks, std::span<std::uint8_t> block,
                                     const std::string& what) {
  // Second half of a two-step read: the caller has already exchanged a request that names the
  // block, and this command brings it over. A fetch without that request would not say which block
  // is meant.
  protocol::FetchBlock(usb.OutBuffer);
  if (!Exchange(usb, checks, what)) return std::nullopt;
  // Unpacking works on a copy, so usb.InBuffer keeps the reply as it was received. The length
  // comes from that copy after unpacking.
  protocol::TReply reply = usb.InBuffer;
  protocol::UnpackReply(reply, block);
  return reply[protocol::kReplyLengthByte];
}

// Returns true only if both exchanges worked and the reply announced 47 bytes. The block is filled
// before the length is judged, so a caller must not use it after a false return.
bool ReadSettings(USB& usb, Checks& checks, TSettingsBlock& settings) {
  protocol::RequestSettings(usb.OutBuffer);
  if (!Exchange(usb, checks, "settings request")) return false;
  const auto length = FetchInto(usb, checks, settings.bytes, "settings fetch");
  return length && checks.Expect(*length == TSettingsBlock::kSize, "settings fetch carries the 47-byte block",
                                 "length " + std::to_string(*length));
}

// One full poll: request, fetch, then a look at the content. The other tests use it after a
// disturbance to show that request and reply are in step again.
bool StatusRound(USB& usb, Checks& checks) {
  protocol::RequestStatus(usb.OutBuffer);
  if (!Exchange(usb, checks, "status request")) return false;
  protocol::TStatusBlock status;
  const auto length = FetchInto(usb, checks, status.bytes, "status fetch");
  if (!length || !checks.Expect(*length == protocol::TStatusBlock::kSize, "status fetch carries the 49-byte block",
                                "length " + std::to_string(*length)))
    return false;
  // A block shifted by even one byte would not give four cell voltages of a charged cell.
  const float cells[] = {status.Cell1Voltage(), status.Cell2Voltage(), status.Cell3Voltage(), status.Cell4Voltage()};
  // Both limits are exclusive: 3.3 V passes, while a block of zeros fails on its first cell.
  const bool plausible = std::all_of(std::begin(cells), std::end(cells),
                                     [](float v) { return std::isfinite(v) && v > 2.0f && v < 5.0f; });
  return checks.Expect(plausible, "status block holds four plausible cell voltages",
                       std::to_string(cells[0]) + " " + std::to_string(cells[1]) + " " + std::to_string(cells[2]) +
                           " " + std::to_string(cells[3]) + " V");
}

// A settings block unlike the controller's initial one in every field.
TSettingsBlock BlockToWrite() {
  // The pass-through bytes count up from 0xA0, so two that change places show as a difference. The
  // duration 600 is 0x0258, which puts a different value in each of its two bytes, so a lost or
  // swapped one shows as well.
  TSettingsBlock block;
  block.SetLeadMarker(TSettingsBlock::kMarker);
  block.SetFudgeFactor1(2.01f);
  block.SetFudgeFactor2(3.02f);
  block.SetFudgeFactor3(3.97f);
  block.SetFudgeFactor4(5.04f);
  for (std::size_t i = 0; i < TSettingsBlock::kPassThroughSize; ++i)
    block.bytes[TSettingsBlock::kPassThroughBytes + i] = static_cast<std::uint8_t>(0xA0 + i);
  protocol::WriteSingle(block.bytes, TSettingsBlock::kWarningCellVoltage, 3.55f);
  protocol::WriteSingle(block.bytes, TSettingsBlock::kFaultCellVoltage, 3.65f);
  protocol::WriteSingle(block.bytes, TSettingsBlock::kSafeCellVoltage, 3.05f);
  protocol::WriteSingle(block.bytes, TSettingsBlock::kBalanceVoltageDifference, 0.04f);
  block.bytes[TSettingsBlock::kWarningTemperature] = 45;
  block.bytes[TSettingsBlock::kFaultTemperature] = 55;
  block.bytes[TSettingsBlock::kMinBalancingDuration] = 20;
  protocol::WriteU16(block.bytes, TSettingsBlock::kMaxBalancingDuration, 600);
  block.SetTailMarker(TSettingsBlock::kMarker);
  return block;
}

// Blocks that differ in bytes 3 and 7 give "differs at 3,7". Equal blocks give an empty text, and
// the check line then has no brackets.
std::string DifferingOffsets(const TSettingsBlock& a, const TSettingsBlock& b) {
  std::string offsets;
  for (std::size_t i = 0; i < TSettingsBlock::kSize; ++i)
    if (a.bytes[i] != b.bytes[i]) offsets += (offsets.empty() ? "differs at " : ",") + std::to_string(i);
  return offsets;
}

// Reads, writes and reads again. The first read shows that the controller does not already hold
// the block, for otherwise the last comparison would pass without any write. That check does not
// stop the test; a failed read does.
bool SettingsRoundTrip(USB& usb, Checks& checks) {
  const TSettingsBlock written = BlockToWrite();
  TSettingsBlock before;
  if (!ReadSettings(usb, checks, before)) return false;
  checks.Expect(before.bytes != written.bytes, "controller starts with other settings than the test writes");

  std::string firstMiss;
  // The index doubles as the offset sent with each byte. The loop goes on after a failure, so the
  // rest is still sent, and it keeps the first miss alone; the 47 commands thus make one check
  // line.
  for (std::size_t i = 0; i < TSettingsBlock::kSize; ++i) {
    protocol::WriteSettingsByte(usb.OutBuffer, static_cast<std::uint8_t>(i), written.bytes[i]);
    const bool exchanged = usb.Transact() && usb.USBStatusText == kReceived65;
    if (!exchanged && firstMiss.empty()) firstMiss = "byte " + std::to_string(i) + ": " + Outcome(usb);
  }
  checks.Expect(firstMiss.empty(), "47 settings byte commands each exchanged 65-byte reports", firstMiss);
  // Sent after the last byte, as the command that ends the write, and before the block is read
  // back.
  protocol::EndSettingsWrite(usb.OutBuffer);
  if (!Exchange(usb, checks, "end of settings write")) return false;

  TSettingsBlock after;
  if (!ReadSettings(usb, checks, after)) return false;
  return checks.Expect(after.bytes == written.bytes, "settings read gives back the block written",
                       DifferingOffsets(after, written));
}

// An answer that comes after the receive bound waits in the hidraw queue; the
// link discards it before the next send, so the next exchanges are in step.
void LateAnswer(USB& usb, const vmtest::AdapterProcess& adapter, Checks& checks) {
  // The signal concerns the next command alone, so the status round at the end gets its answers in
  // time and needs no signal to undo it.
  checks.Expect(adapter.Signal(SIGRTMIN), "controller told to answer the next command late");
  protocol::RequestStatus(usb.OutBuffer);
  const bool answered = usb.Transact();
  checks.Expect(!answered && usb.USBError == USB::kReceiveFailed &&
                    usb.USBStatusText == usb_texts::NoReplyWithin(USB::kReceiveBound),
                "late answer: the receive gives up at its bound", Outcome(usb));
  // The pause starts after the receive has given up, so at least 500 ms have passed since the
  // command, more than the 400 ms for which the answer is held.
  std::this_thread::sleep_for(kLateAnswerQueued);  // the late answer now waits on the handle
  StatusRound(usb, checks);
}

// Needs an exit status of its own other than 0, so a program killed at the bound does not pass.
// The line count is the number of newlines, which means that the message has to end with one.
bool AdapterRefusesWithoutAccess(const std::string& adapterProgram, Checks& checks) {
  const auto run = vmtest::RunUnprivileged(adapterProgram, kStopBound);
  const auto lines = std::count(run.output.begin(), run.output.end(), '\n');
  const bool saysUhid = run.output.find("/dev/uhid") != std::string::npos;
  std::string shown = run.output;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  return checks.Expect(run.exitStatus && *run.exitStatus != 0 && lines == 1 && saysUhid,
                       "without access to /dev/uhid the adapter says so in one line and fails", shown);
}

constexpr auto kCliBound = 60s;  // a settings write takes about 12 s, more on an emulated CPU

// uvra-cli through hidapi, in a process of its own, while `usb` (another
// program) holds the adapter and after it has let go.
void CommandLineProgram(USB& usb, const std::string& cli, Checks& checks) {
  // The caller's link still has the adapter open here, and the refusal depends on that. After
  // CloseAdapter the same command has to work.
  const auto refused = vmtest::RunCommand({cli, "status"}, kCliBound);
  checks.Expect(refused.exitStatus == 1 && refused.err == "uvra-cli: " + usb_texts::kInUse + "\n",
                "uvra-cli refused while another program holds the adapter", Shown(refused));
  usb.CloseAdapter();

  const auto status = vmtest::RunCommand({cli, "status", "--format", "json"}, kCliBound);
  if (checks.Expect(status.exitStatus == 0, "uvra-cli status --format json", Shown(status))) {
    const auto record = nlohmann::json::parse(status.out, nullptr, false);
    const bool plausible = record.is_object() && record["cell1_voltage"].is_number() &&
                           record["cell1_voltage"].get<double>() > 2.0 && record["cell1_voltage"].get<double>() < 5.0 &&
                           record["battery_voltage"].get<double>() > 8.0 && record["time"].is_string();
    checks.Expect(plausible, "its JSON holds a plausible status block", status.out.substr(0, 120));
  }

  // One setting is named by its key and the other by its label, so both ways of naming a row are
  // tried in one file.
  const std::string file = "/tmp/settings.json";
  std::ofstream(file) << R"({"settings": [{"key": "warning_cell_voltage", "value": 3.45},)"
                      << R"( {"label": "Fault Battery Temperature, °C", "value": 58}]})";
  const auto write = vmtest::RunCommand({cli, "--quiet", "settings", "write", file}, kCliBound);
  checks.Expect(write.exitStatus == 0 && write.err.empty(), "uvra-cli settings write, verified by its read-back",
                Shown(write));

  // A separate process, so what it prints was read from the controller and not remembered by the
  // writer.
  const auto read = vmtest::RunCommand({cli, "settings", "read", "--format", "json"}, kCliBound);
  const auto settings = nlohmann::json::parse(read.out, nullptr, false);
  // The rows are picked by position: the warning cell voltage is row 0 and the fault battery
  // temperature row 5. A change in the order of uvra-cli's JSON rows breaks this check.
  const bool stored = read.exitStatus == 0 && settings.is_object() &&
                      settings["settings"][0]["value"] == 3.45 && settings["settings"][5]["value"] == 58;
  checks.Expect(stored, "a new uvra-cli reads back what the other one wrote", Shown(read));
}

// Takes one link through the adapter's life: absent, found, silent, late, removed and made again.
// Steps that everything later needs return early on failure, and the others are counted while the
// run goes on.
int Run(const std::string& adapterProgram, const std::string& cliProgram) {
  Checks checks;
  AdapterRefusesWithoutAccess(adapterProgram, checks);

  const auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  USB usb(*backend);
  vmtest::AdapterProcess adapter(adapterProgram);
  std::string error;

  if (!checks.Expect(adapter.Start(error), "virtual adapter started", error)) return checks.Failures();
  if (!checks.Expect(WaitUntilListed(*backend), "adapter listed by hidapi")) return checks.Failures();
  if (!Reconnect(usb, checks, "first Transact finds and opens the adapter without sending"))
    return checks.Failures();
  StatusRound(usb, checks);
  SettingsRoundTrip(usb, checks);

  // Silence lasts until SIGUSR2, unlike the single late answer, so the signal below must come
  // before the next status round.
  checks.Expect(adapter.Signal(SIGUSR1), "controller told to stay silent");
  protocol::RequestStatus(usb.OutBuffer);
  const bool answered = usb.Transact();
  checks.Expect(!answered && usb.USBError == USB::kReceiveFailed &&
                    usb.USBStatusText == usb_texts::NoReplyWithin(USB::kReceiveBound),
                "silent controller: the receive gives up at its bound", Outcome(usb));
  checks.Expect(adapter.Signal(SIGUSR2), "controller told to answer again");
  // An exchange has to report kExchanged, and a link that had to reopen the adapter would report
  // kReconnected. This round therefore shows that the handle outlived the time-out.
  StatusRound(usb, checks);
  LateAnswer(usb, adapter, checks);

  const auto status = adapter.Stop(kStopBound);
  checks.Expect(status == 0, "adapter removed on SIGTERM and ended cleanly",
                status ? "exit " + std::to_string(*status) : "killed or crashed");
  // The link was not closed before the adapter went away, so this Transact meets the removal on a
  // handle it still holds, and its search afterwards must come up empty.
  protocol::RequestStatus(usb.OutBuffer);
  const bool sentToNothing = usb.Transact();
  checks.Expect(!sentToNothing && usb.USBError == USB::kNotFound && usb.USBStatusText == usb_texts::kNothingToClose,
                "removed adapter: send fails and it is not found again", Outcome(usb));

  if (!checks.Expect(adapter.Start(error), "virtual adapter started again", error)) return checks.Failures();
  if (!checks.Expect(WaitUntilListed(*backend), "re-created adapter listed by hidapi")) return checks.Failures();
  // The link needs one Transact to open the new adapter before a status round can work, so the
  // round is left out if that fails.
  if (Reconnect(usb, checks, "re-created adapter found and opened again")) StatusRound(usb, checks);
  // Closes the link on its way, so no exchange through usb follows it.
  CommandLineProgram(usb, cliProgram, checks);

  const auto finalStatus = adapter.Stop(kStopBound);
  checks.Expect(finalStatus == 0, "adapter removed at the end");
  return checks.Failures();
}

}  // namespace

// Returns 0 for a pass, 1 for failed checks and 2 for wrong arguments, with a result line printed
// in all three cases.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cout << kResultFail << " (usage: uvra-vm-guest-test <uvra-virtual-adapter> <uvra-cli>)" << std::endl;
    return 2;
  }
  const int failures = Run(argv[1], argv[2]);
  if (failures == 0) {
    std::cout << kResultPass << std::endl;
    return 0;
  }
  std::cout << kResultFail << " (" << failures << " failed)" << std::endl;
  return 1;
}
