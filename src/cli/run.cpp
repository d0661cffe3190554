/*
 * Parses the arguments with CLI11, finds the one subcommand given and runs it, returning the exit
 * status. Commands are made first and add their own options to the parser; after the parse, the
 * format, the log options and the command's own Check must all pass before a backend is chosen and
 * handed over in a Context. Help and version end the run early through the parser's exceptions,
 * and a parse error or a failed check is said on the error stream and returns kBadInput. A
 * finished command's status goes through FinishOutput, whose result is what the caller gets.
 */
#include "cli/run.h"

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/commands/command.h"
#include "cli/commands/commands.h"
#include "cli/commands/log_commands.h"
#include "cli/context.h"
#include "cli/device/demo_settings_file.h"
#include "cli/device/one_device_backend.h"
#include "cli/exit_status.h"
#include "cli/log/log_target.h"
#include "cli/output/standard_output.h"
#include "cli/parse_error_text.h"
#include "cli/publish/publish_command.h"
#include "cli/version.h"

namespace cli {
namespace {

constexpr const char* kDescription =
    "uvra-cli - the N-ORBE QL5 battery controller from the command line: status, settings and calibration";

// Ends in a line feed because the publish lines, where the build has them, and then kFooterNotes
// follow directly.
constexpr const char* kFooter =
    "Subcommands in full:\n"
    "  uvra-cli list\n"
    "  uvra-cli status [--watch] [--interval SECONDS] [--count N] [--format text|json|csv|influx|prometheus]\n"
    "                 [-o FILE]   (prometheus: FILE replaced whole with each block)\n"
    "  uvra-cli settings read [--format text|json] [-o FILE]\n"
    "  uvra-cli settings write FILE|-|--from-log ID [--force]\n"
    "  uvra-cli settings set KEY=VALUE... [--force]\n"
    "  uvra-cli calibrate --measured V1,V2,V3,V4 [--max-deviation PERCENT]\n"
    "                     [--write [--no-check] [--samples N] [--tolerance MV]]\n"
    "                     [--record FILE [--operator TEXT] [--meter TEXT]]\n"
    "  uvra-cli records [FILE [--with-log]] [--format text|csv|json]   (no FILE: the log's calibrations)\n"
    "  uvra-cli log sessions|events|settings [ID]|stats|check|prune|backup FILE\n"
    "  uvra-cli log show [--from TIME] [--to TIME] [--session ID] [--format text|csv|json|influx]\n";

constexpr const char* kFooterNotes =
    "uvra-cli SUBCOMMAND --help lists a subcommand's own options.\n"
    "Global options may follow the subcommand. Numbers are written and read with a full stop.\n"
    "\n"
    "The bench log: status --watch (or --count), publish, calibrate and the settings commands log every\n"
    "poll, event and settings block to $XDG_STATE_HOME/uvra/log.sqlite3 (~/.local/state/uvra/; under a\n"
    "systemd service with StateDirectory= its $STATE_DIRECTORY; on Windows %LOCALAPPDATA%\\uvra\\);\n"
    "--demo to demo.sqlite3 beside it. UVRA_LOG=FILE or --log FILE names another, UVRA_LOG=off or\n"
    "--no-log keeps nothing. A log that cannot be written is said once; the command goes on.\n"
    "\n"
    "Exit status:\n"
    "  0  done (a settings write also verified by reading it back)\n"
    "  1  controller or link failure: no reply, settings not read or not stored as sent,\n"
    "     the adapter cannot be opened or is in use by another program; a calibration\n"
    "     whose check failed or did not complete (its factors stay written); log check: damaged\n"
    "  2  bad input or usage; nothing was sent to the controller; settings that break a rule\n"
    "     (settings write and set: read, nothing written); for log: a bad time, an unknown\n"
    "     session or ID, no log file, a file that cannot be read or written\n"
    "  3  no adapter found\n";

// The one subcommand the command line named; nullptr when none.
Command* GivenCommand(const std::vector<std::unique_ptr<Command>>& commands) {
  // The parser lets one subcommand through, so the first match is the only one.
  for (const auto& command : commands) {
    if (command->Given()) return command.get();
  }
  return nullptr;
}

}  // namespace

int Run(const std::vector<std::string>& args, Environment& environment) {
  CLI::App app{kDescription, "uvra-cli"};
  app.set_version_flag("--version", std::string("uvra-cli ") + kVersion);
  app.require_subcommand(1);
  // Lets a subcommand pass options it does not know up to this parser, so status --format json
  // works like --format json status. Subcommands inherit the setting when they are made, so it
  // must come before AddTo.
  app.fallthrough();

  // The parser writes into these locals by reference, so they must live until the parse is over.
  std::optional<std::string> device;
  bool demo = false;
  bool quiet = false;
  std::string format = "text";
  app.add_option("--device", device, "the adapter at this device path (default: the first found; see list)")
      ->type_name("PATH");
  app.add_flag("--demo", demo,
               "a simulated controller instead of an adapter; its settings are kept between runs in "
               "demo-controller.json in the user's state folder");
  // All five formats are accepted here whatever the subcommand; Writes below refuses those the
  // given one cannot produce.
  app.add_option("--format", format, "output: text or json; csv for status, records and log show; influx for status and "
                 "log show; prometheus for status")
      ->check(CLI::IsMember({"text", "json", "csv", "influx", "prometheus"}));
  app.add_flag("-q,--quiet", quiet, "no progress bar and no confirmations; data and errors only");
  std::optional<std::string> logFile;
  bool noLog = false;
  app.add_option("--log", logFile, "the bench log in FILE (default: UVRA_LOG, or the user's state folder)")
      ->type_name("FILE");
  app.add_flag("--no-log", noLog, "keep no bench log for this run");

  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(MakeListCommand());
  commands.push_back(MakeStatusCommand());
  commands.push_back(MakeSettingsCommand());
  commands.push_back(MakeCalibrateCommand());
  commands.push_back(MakeRecordsCommand());
  commands.push_back(MakeLogCommand());
  // A build without publishing returns nullptr here, and the loop below dereferences every entry.
  if (auto publish = MakePublishCommand()) commands.push_back(std::move(publish));
  for (const auto& command : commands) command->AddTo(app);
  // Set after the subcommands exist: a subcommand takes its parent's footer when it is made.
  app.footer(std::string(kFooter) + PublishUsageLines() + kFooterNotes);

  // CLI11's vector overload takes the arguments last first: status --watch goes in as --watch,
  // status.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // The help and version exceptions derive from ParseError, so their handlers must come first;
    // otherwise --help would be reported as an error and return kBadInput.
    app.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, environment.out, environment.err);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, environment.out, environment.err);
  } catch (const CLI::ParseError& error) {
    environment.err << "uvra-cli: " << ParseErrorText(error, app) << '\n';
    return kBadInput;
  }

  const std::map<std::string, Format> formats{{"text", Format::Text},     {"json", Format::Json},
                                              {"csv", Format::Csv},       {"influx", Format::Influx},
                                              {"prometheus", Format::Prometheus}};
  // The lookup cannot throw: the option's check admits only these names and the default is text. A
  // format added to one list needs adding to the other.
  const Format chosen = formats.at(format);
  if (Command* command = GivenCommand(commands)) {
    // Everything given is checked before the adapter is opened: bad input sends nothing.
    std::optional<std::string> fault;
    if (!command->Writes(chosen)) {
      fault = chosen == Format::Csv      ? "--format csv is for status, records and log show only"
              : chosen == Format::Influx ? "--format influx is for status and log show only"
                                         : "--format " + format + " is for status only";
    }
    if (!fault && logFile && noLog) fault = "--log FILE and --no-log exclude each other";
    const LogTarget log = ChooseLog(noLog, logFile, demo, environment.variables);
    // Check comes last and is skipped after an earlier fault, since it can do real work, such as
    // publish reading its password file.
    if (!fault) fault = command->Check(CheckContext{chosen, environment.in, log});
    if (fault) {
      environment.err << "uvra-cli: " << *fault << '\n';
      return kBadInput;
    }

    platform::HidBackend& chosenBackend = demo ? environment.demo : environment.adapters;
    std::unique_ptr<OneDeviceBackend> narrowed;
    // Wraps whichever backend was chosen, so --device applies under --demo too. The pointer is
    // declared outside the if because the wrapper must still exist while the command runs.
    if (device) narrowed = std::make_unique<OneDeviceBackend>(chosenBackend, *device);
    Context context{environment, narrowed ? *narrowed : chosenBackend, chosen, quiet, device, log, OutputLoss{}};
    // A demo run goes through a wrapper that receives the command as a callback, so it can act
    // before and after it; with a real adapter the command runs directly.
    const int status =
        demo ? RunWithKeptDemoSettings(environment, [&] { return command->Run(context); }) : command->Run(context);
    // Every command's output is checked at its end: a redirection to a full disk fails the run.
    return FinishOutput(environment.out, environment.err, context.output, status);
  }
  // Reached only when the parse succeeded but no command reports itself given; the arguments are
  // joined with single spaces for the message.
  std::string given;
  for (const std::string& arg : args) given += (given.empty() ? "" : " ") + arg;
  environment.err << "uvra-cli: no subcommand in \"" << given << "\" (uvra-cli --help for the usage)\n";
  return kBadInput;
}

}  // namespace cli
