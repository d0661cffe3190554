// Runs inside the test's virtual machine after the uhid run: the adapter as a
// USB HID gadget on the dummy USB controller, found by the USB host stack and
// usbhid like the plugged-in adapter, its hidraw node's access set by udevd
// from the project's rule, and uvra-cli run by users who are not root.
//
// Usage: uvra-vm-gadget-test <uvra-virtual-adapter> <uvra-cli> <udevadm> <installed rules file>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "adapter_process.h"
#include "command_run.h"
#include "link/usb.h"
#include "link/usb_texts.h"
#include "link_checks.h"
#include "platform/hidapi_backend.h"
#include "protocol/commands.h"
#include "vadapter/usb_gadget.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vmtest::Account;
using vmtest::Checks;
using vmtest::Shown;

// The last line printed begins with one of these two markers, and the exit status agrees with it:
// 0 after a pass, 1 after failed checks, 2 after a wrong argument count.
const std::string kResultPass = "UVRA-VM-GADGET-RESULT: PASS";
const std::string kResultFail = "UVRA-VM-GADGET-RESULT: FAIL";
// The users that the guest's /etc/passwd holds: one in plugdev, one not.
const std::string kTechnician = "tech";
const std::string kVisitor = "visitor";
const std::string kController = "dummy_udc.0";
// GadgetNode compares this with a whole line of the uevent file, so the zero padding and the
// capital hex digits matter. 0003 is the kernel's bus number for USB; the rest is the vendor and
// product that `uvra-cli list` shows as 04d8:ea8e.
const std::string kAdapterHidId = "HID_ID=0003:000004D8:0000EA8E";
const std::string kFoundGadget =
    usb_texts::kFoundPrefix + "N-ORBE" + usb_texts::kFoundProductPrefix + "QL5 USB Adapter";
// Compared with the whole of standard error, newline included, so one further word from uvra-cli
// fails the check.
const std::string kPermissionDenied = "uvra-cli: " + usb_texts::kCannotOpenPrefix + "Permission denied\n";

constexpr auto kNodeBound = 20s;  // from a bind to the hidraw node, on an emulated CPU
constexpr auto kCliBound = 60s;   // a settings write takes about 12 s, more on an emulated CPU
constexpr auto kUnplugAfter = 4s;  // into a settings write: past its read, within its byte commands
constexpr auto kUnpluggedFor = 1s;

// Filled by position from argv in main. All four are strings, so a changed order of the fields
// would still compile and hand the wrong path to each step.
struct Tools {
  std::string adapter;
  std::string cli;
  std::string udevadm;
  std::string rules;
};

// Looks the user up with its supplementary groups, which decide whether a group-owned node opens
// for it. Gives nothing for an unknown name or for a user in more than 16 groups, where
// getgrouplist returns -1.
std::optional<Account> AccountOf(const std::string& name) {
  const passwd* entry = ::getpwnam(name.c_str());
  if (!entry) return std::nullopt;
  Account account{entry->pw_uid, entry->pw_gid, {}};
  int count = 16;
  account.groups.resize(static_cast<std::size_t>(count));
  if (::getgrouplist(name.c_str(), entry->pw_gid, account.groups.data(), &count) < 0) return std::nullopt;
  // getgrouplist has set count to the number found. Without this cut the unused entries would stay
  // 0, which is root's group: a user in 2 groups would carry 14 more zeros.
  account.groups.resize(static_cast<std::size_t>(count));
  return account;
}

// The hidraw node whose HID device is the adapter on a USB bus, if there is one.
std::optional<std::string> GadgetNode() {
  // With the error code given, a missing /sys/class/hidraw yields an empty walk instead of an
  // exception, and so no node.
  std::error_code code;
  for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", code)) {
    std::ifstream uevent(entry.path() / "device/uevent");
    std::string line;
    bool adapter = false;
    while (std::getline(uevent, line)) adapter = adapter || line == kAdapterHidId;
    // The device entry is a symbolic link, and only its resolved path tells which bus the device
    // hangs on. The ID alone is not enough: a uhid device can state the same one, but its path has
    // no part starting with "usb". If resolving fails the path is empty and the entry is passed
    // over.
    const std::string parent = fs::canonical(entry.path() / "device", code).string();
    if (adapter && parent.find("/usb") != std::string::npos) return "/dev/" + entry.path().filename().string();
  }
  return std::nullopt;
}

// Waits for udevd to empty its event queue. udevadm gives up by itself after 20 s; the outer bound
// is 25 s so that it can end with its own status before it is cut off.
bool Settle(const Tools& tools) {
  return vmtest::RunCommand({tools.udevadm, "settle", "--timeout=20"}, kNodeBound + 5s).exitStatus == 0;
}

// Waits until the gadget's node is there (and udevd has handled it) or gone.
bool WaitForNode(const Tools& tools, bool present) {
  const auto deadline = std::chrono::steady_clock::now() + kNodeBound;
  // Polls sysfs, since the node comes and goes some time after the UDC file is written.
  while (GadgetNode().has_value() != present) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  // The kernel makes the node before udevd sets its group and mode. Without this wait a check of
  // the access, or a command run as the technician, could come between the two.
  return Settle(tools);
}

// Plugs the gadget into the dummy controller or out of it, as its UDC file does.
bool Plug(bool in) {
  std::ofstream udc(vadapter::GadgetDir() + "/UDC");
  // Writing a controller's name binds the gadget to it; writing an empty line unbinds it.
  udc << (in ? kController : std::string()) << '\n';
  // The write reaches the kernel here, so a refusal shows in the stream's state. Left to the
  // destructor, it would come after the result was already taken.
  udc.flush();
  return static_cast<bool>(udc);
}

// Makes a new node, because udevd applies its rules when a device is added, not when they are
// reloaded. The wait for the old node to go matters: otherwise the second wait could be satisfied
// by that one.
bool Replug(const Tools& tools) {
  return Plug(false) && WaitForNode(tools, false) && Plug(true) && WaitForNode(tools, true);
}

// The owner and group are names, or numbers where the guest has no entry for the ID. Question
// marks with mode 0 mean that stat failed.
struct NodeAccess {
  std::string owner;
  std::string group;
  unsigned mode = 0;
  std::string Shown() const {
    // Room enough for four octal digits and the terminator: AccessOf masks the mode with 07777, so
    // 0660 is printed as "0660" without the file type bits.
    char octal[8];
    std::snprintf(octal, sizeof(octal), "%04o", mode);
    return "owner " + owner + ", group " + group + ", mode " + octal;
  }
};

NodeAccess AccessOf(const std::string& node) {
  struct stat info {};
  if (::stat(node.c_str(), &info) != 0) return {"?", "?", 0};
  const passwd* user = ::getpwuid(info.st_uid);
  const group* grp = ::getgrgid(info.st_gid);
  return {user ? user->pw_name : std::to_string(info.st_uid), grp ? grp->gr_name : std::to_string(info.st_gid),
          static_cast<unsigned>(info.st_mode & 07777)};
}

// Looks the node up afresh, so the text describes the moment of printing, which can be slightly
// later than the state that was checked.
std::string NodeShown() {
  const auto node = GadgetNode();
  return node ? *node + ": " + AccessOf(*node).Shown() : std::string("no hidraw node of the gadget");
}

// Holds only for exactly 0660: a wider mode such as 0666 fails as well as a narrower one. With no
// node the default access is never compared.
bool RuleGrants(Checks& checks, const std::string& what) {
  const auto node = GadgetNode();
  const NodeAccess access = node ? AccessOf(*node) : NodeAccess{};
  return checks.Expect(node && access.group == "plugdev" && access.mode == 0660, what, NodeShown());
}

// Without the rule, udevd leaves the node as the kernel made it, and the technician gets the README's message.
void WithoutTheRule(const Tools& tools, const Account& technician, Checks& checks) {
  // The new suffix takes the file out of udevd's sight while it stays in the same directory, as
  // udevd reads only names ending in .rules.
  const std::string aside = tools.rules + ".off";
  // The order counts: rename, reload so that the running udevd forgets the rule, then replug so
  // that a new node is made under the changed rules.
  const bool removed = std::rename(tools.rules.c_str(), aside.c_str()) == 0 &&
                       vmtest::RunCommand({tools.udevadm, "control", "--reload"}, 10s).exitStatus == 0;
  const bool replugged = removed && Replug(tools);
  if (!checks.Expect(replugged, "rule removed and the gadget plugged in again", NodeShown())) return;
  const auto node = GadgetNode();
  const NodeAccess access = node ? AccessOf(*node) : NodeAccess{};
  checks.Expect(node && access.owner == "root" && access.group == "root" && access.mode == 0600,
                "without the rule the hidraw node is root's alone", NodeShown());
  const auto refused = vmtest::RunCommand({tools.cli, "status"}, kCliBound, technician);
  checks.Expect(refused.exitStatus == 1 && refused.err == kPermissionDenied,
                "without the rule the plugdev user cannot open the adapter", Shown(refused));

  // The same three steps backwards, so that the guest ends with its rule in force as at the start.
  const bool restored = std::rename(aside.c_str(), tools.rules.c_str()) == 0 &&
                        vmtest::RunCommand({tools.udevadm, "control", "--reload"}, 10s).exitStatus == 0;
  const bool back = restored && Replug(tools);
  checks.Expect(back, "rule restored and the gadget plugged in again", NodeShown());
  RuleGrants(checks, "with the rule back the node is plugdev's again, mode 0660");
}

// Gives -1 when the output did not parse to an object, has no list of settings, or holds no number
// under the key. No value that the checks look for is negative, so -1 cannot pass for a reading.
double SettingValue(const nlohmann::json& settings, const std::string& key) {
  if (!settings.is_object() || !settings["settings"].is_array()) return -1;
  for (const auto& entry : settings["settings"])
    if (entry.value("key", "") == key && entry["value"].is_number()) return entry["value"].get<double>();
  return -1;
}

void AsPlugdevUser(const Tools& tools, const Account& technician, Checks& checks) {
  const auto list = vmtest::RunCommand({tools.cli, "list"}, kCliBound, technician);
  const bool strings = list.out.find("N-ORBE") != std::string::npos &&
                       list.out.find("QL5 USB Adapter") != std::string::npos &&
                       list.out.find("04d8:ea8e") != std::string::npos;
  checks.Expect(list.exitStatus == 0 && strings, "plugdev user: uvra-cli list shows the adapter's USB strings",
                Shown(list) + ", " + list.out.substr(0, list.out.find('\n')));

  const auto status = vmtest::RunCommand({tools.cli, "status", "--format", "json"}, kCliBound, technician);
  // Parsing without exceptions: bad output becomes a discarded value, is_object is then false and
  // the check fails with the output's first 80 characters shown.
  const auto record = nlohmann::json::parse(status.out, nullptr, false);
  const bool plausible = status.exitStatus == 0 && record.is_object() && record["cell1_voltage"].is_number() &&
                         record["cell1_voltage"].get<double>() > 2.0 && record["cell1_voltage"].get<double>() < 5.0;
  checks.Expect(plausible, "plugdev user: uvra-cli status --format json shows a status block",
                Shown(status) + ", " + status.out.substr(0, 80));

  // The technician has no home to keep a bench log in: --no-log, so that standard error holds the write's words only.
  const auto set = vmtest::RunCommand(
      {tools.cli, "--quiet", "--no-log", "settings", "set", "warning_cell_voltage=3.45", "fault_temperature=58"},
      kCliBound, technician);
  // A second process reads the settings back from the adapter, so the check does not rest on the
  // exit status of the write alone.
  const auto read =
      vmtest::RunCommand({tools.cli, "--no-log", "settings", "read", "--format", "json"}, kCliBound, technician);
  const auto settings = nlohmann::json::parse(read.out, nullptr, false);
  const double warning = SettingValue(settings, "warning_cell_voltage");
  // The comparison is exact: "3.45" in the JSON parses to the same double as the literal, while
  // 3.4501 would fail.
  checks.Expect(set.exitStatus == 0 && set.err.empty() && read.exitStatus == 0 && warning == 3.45,
                "plugdev user: uvra-cli settings set writes and verifies",
                "set " + Shown(set) + "; read " + Shown(read) + ", warning_cell_voltage " + std::to_string(warning));
}

// Runs while the rule is in force, so it shows that mode 0660 keeps out a user outside the group.
// Empty standard output is asked for too.
void AsOtherUser(const Tools& tools, const Account& visitor, Checks& checks) {
  const auto refused = vmtest::RunCommand({tools.cli, "status"}, kCliBound, visitor);
  checks.Expect(refused.exitStatus == 1 && refused.err == kPermissionDenied && refused.out.empty(),
                "user not in plugdev: uvra-cli status refused, nothing sent", Shown(refused));
}

// The adapter unplugged in the middle of a settings write and plugged in again a second later.
void UnpluggedDuringWrite(const Tools& tools, const Account& technician, Checks& checks) {
  // Written by this program but read by uvra-cli as the technician, hence the chmod to 0644
  // whatever the umask. The stream is a temporary, so the file is complete and closed before the
  // command starts.
  const std::string file = "/tmp/unplugged-write.json";
  // Every row new, the factors at the front of the block included: whichever
  // byte commands the unplugging loses, the controller cannot end up holding this block.
  std::ofstream(file) << R"({"settings": [{"key": "warning_cell_voltage", "value": 3.61},)"
                      << R"( {"key": "fault_cell_voltage", "value": 3.71}, {"key": "safe_cell_voltage", "value": 2.93},)"
                      << R"( {"key": "balance_voltage_difference", "value": 0.031},)"
                      << R"( {"key": "warning_temperature", "value": 47}, {"key": "fault_temperature", "value": 57},)"
                      << R"( {"key": "min_balancing_duration", "value": 17},)"
                      << R"( {"key": "max_balancing_duration", "value": 777},)"
                      << R"( {"key": "fudge_factor_1", "value": 1.013}, {"key": "fudge_factor_2", "value": 2.027},)"
                      << R"( {"key": "fudge_factor_3", "value": 3.041}, {"key": "fudge_factor_4", "value": 4.057}]})";
  ::chmod(file.c_str(), 0644);
  // Set by the thread and read only after the join, so it needs no lock.
  bool plugged = true;
  // RunCommand blocks until uvra-cli ends, so the plug is pulled from a second thread. Its 4 s
  // start just before the command does and include the program's start.
  std::thread unplug([&] {
    std::this_thread::sleep_for(kUnplugAfter);
    const bool out = Plug(false);
    std::this_thread::sleep_for(kUnpluggedFor);
    plugged = out && Plug(true);
  });
  const auto started = std::chrono::steady_clock::now();
  const auto write = vmtest::RunCommand({tools.cli, "--quiet", "settings", "write", file}, kCliBound, technician);
  // Shown with the check: a time under about 4000 ms tells that the write ended before the plug
  // was pulled.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // Also waits for the gadget to be bound again when the command gives up early; the checks below
  // need it plugged in.
  unplug.join();
  checks.Expect(plugged, "gadget unbound " + std::to_string(kUnplugAfter.count()) + " s into the write, bound again " +
                             std::to_string(kUnpluggedFor.count()) + " s later");
  checks.Expect(write.exitStatus == 1 && !write.err.empty(), "unplugged settings write fails with a message",
                Shown(write) + ", after " + std::to_string(took.count()) + " ms");
  const bool back = WaitForNode(tools, true);
  const auto status = vmtest::RunCommand({tools.cli, "status"}, kCliBound, technician);
  checks.Expect(back && status.exitStatus == 0, "after plugging in again uvra-cli status works",
                Shown(status) + ", " + NodeShown());
}

// The window's link: finds the gadget, polls it, loses it when unplugged and finds it again.
void LinkFollowsThePlug(const Tools& tools, Checks& checks) {
  const auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  USB usb(*backend);
  // The first Transact only finds and opens the adapter and sends nothing; the status request goes
  // out with the Exchange after it.
  usb.Transact();
  checks.Expect(usb.USBError == USB::kReconnected && usb.USBStatusText == kFoundGadget,
                "link finds the gadget with its USB strings", vmtest::Outcome(usb));
  protocol::RequestStatus(usb.OutBuffer);
  vmtest::Exchange(usb, checks, "link polls the gadget");

  // Waits for the node to disappear first, so that the Transact below meets an adapter that is
  // really gone.
  const bool out = Plug(false) && WaitForNode(tools, false);
  protocol::RequestStatus(usb.OutBuffer);
  usb.Transact();
  checks.Expect(out && usb.USBError == USB::kNotFound && usb.USBStatusText == usb_texts::kNothingToClose,
                "link loses the unplugged gadget", vmtest::Outcome(usb));

  const bool in = Plug(true) && WaitForNode(tools, true);
  protocol::RequestStatus(usb.OutBuffer);
  usb.Transact();
  checks.Expect(in && usb.USBError == USB::kReconnected && usb.USBStatusText == kFoundGadget,
                "link finds the gadget plugged in again", vmtest::Outcome(usb));
  protocol::RequestStatus(usb.OutBuffer);
  vmtest::Exchange(usb, checks, "link polls the gadget again");
  usb.CloseAdapter();
}

// The steps share one gadget, and those that unplug it plug it in again for the next. Users,
// adapter and node are checked first, with an early return, because everything after depends on
// them.
int Run(const Tools& tools) {
  Checks checks;
  const auto technician = AccountOf(kTechnician);
  const auto visitor = AccountOf(kVisitor);
  if (!checks.Expect(technician && visitor, "the guest's users " + kTechnician + " and " + kVisitor + " exist"))
    return checks.Failures();

  // Names the same controller that Plug writes to the UDC file, so that replugging returns the
  // gadget to where it started.
  vmtest::AdapterProcess adapter(tools.adapter, {"--gadget", "--udc", kController});
  std::string error;
  if (!checks.Expect(adapter.Start(error), "gadget adapter started", error)) return checks.Failures();
  const bool appeared = WaitForNode(tools, true);
  if (!checks.Expect(appeared, "hidraw node of the gadget on a USB bus", NodeShown())) return checks.Failures();

  RuleGrants(checks, "the rule gives the node to plugdev, mode 0660");
  AsPlugdevUser(tools, *technician, checks);
  AsOtherUser(tools, *visitor, checks);
  UnpluggedDuringWrite(tools, *technician, checks);
  LinkFollowsThePlug(tools, checks);
  WithoutTheRule(tools, *technician, checks);

  const auto status = adapter.Stop(5s);
  std::error_code code;
  // The gadget's directory is looked at as well as the exit status, because a configfs gadget
  // outlives a process that ends without removing it.
  checks.Expect(status == 0 && !fs::exists(vadapter::GadgetDir(), code), "gadget removed on SIGTERM",
                status ? "exit " + std::to_string(*status) : "killed or crashed");
  return checks.Failures();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cout << kResultFail << " (usage: uvra-vm-gadget-test <uvra-virtual-adapter> <uvra-cli> <udevadm> <rules>)"
              << std::endl;
    return 2;
  }
  const int failures = Run({argv[1], argv[2], argv[3], argv[4]});
  if (failures == 0) {
    std::cout << kResultPass << std::endl;
    return 0;
  }
  std::cout << kResultFail << " (" << failures << " failed)" << std::endl;
  return 1;
}
