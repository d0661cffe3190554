/*
 * Puts the publish subcommand on the command line, binding its options to one PublishOptions that
 * the parser fills, Check completes and Run hands to Publish. AddTo has to run before parsing, and
 * the parse before Given and Check, since both ask command_ what was given. Run relies on Check
 * having returned no fault, because the broker address and the password are only filled in there.
 */
#include "cli/publish/publish_command.h"

#include <CLI/CLI.hpp>

#include "cli/commands/interval_option.h"
#include "cli/publish/mqtt_names.h"

namespace cli {
namespace {

class PublishCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "publish", "publish every status block to an MQTT broker, with Home Assistant discovery, until Ctrl-C");
    command_->add_option("--broker", options_.broker,
                         "mqtt://HOST[:PORT] or mqtts://HOST[:PORT] (default mqtt://localhost)");
    command_->add_option("--cafile", options_.cafile, "mqtts: the CA certificate to trust (default: the system's)");
    command_->add_option("--username", options_.username, "the user name to log in with");
    command_->add_option("--password-file", options_.passwordFile,
                         "the file whose first line is the password (never give it on the command line)");
    command_->add_option("--client-id", options_.clientId, "the MQTT client ID (default uvra-NAME)");
    command_->add_option("--name", options_.name,
                         "this controller's topic level (default: the host name and the adapter, e.g. "
                         "bench1-hidraw0)");
    command_->add_option("--topic-prefix", options_.topicPrefix, "the topics' first levels (default uvra)");
    // The value may be left out, so the option can be given while the prefix is still empty; Check
    // settles that case.
    command_->add_option("--homeassistant", options_.discoveryPrefix,
                         "publish Home Assistant discovery configs under this prefix (default homeassistant)")
        ->expected(0, 1);
    command_->add_flag("--remove-discovery", options_.removeDiscovery,
                       "remove the Home Assistant discovery configs of NAME from the broker, then stop");
    interval_.AddTo(*command_);
    // The range refuses 0, so 1 is the smallest limit.
    command_->add_option("-n,--count", count_, "stop after N blocks")->check(CLI::Range(1ul, 1000000000ul));
  }

  bool Given() const override { return command_->parsed(); }

  // Returns the first fault's message; nothing means Run may follow.
  std::optional<std::string> Check(const CheckContext&) override {
    if (auto fault = interval_.Check()) return fault;
    options_.interval = interval_.Interval();
    // The limit stays unset without --count; copying count_ regardless would hand Publish a limit
    // of 0.
    if (command_->count("--count") > 0) options_.count = count_;
    // --homeassistant alone takes Home Assistant's own prefix.
    if (command_->count("--homeassistant") > 0 && (!options_.discoveryPrefix || options_.discoveryPrefix->empty())) {
      options_.discoveryPrefix = "homeassistant";
    }
    // The texts first: a check below may quote them.
    if (auto fault = CheckMqttNames(options_)) return fault;
    // This call also changes options_: it parses the broker URL, reads the password file and gives
    // --remove-discovery its default prefix.
    return CheckPublishOptions(options_);
  }

  int Run(Context& context) override { return Publish(context, options_); }

 private:
  CLI::App* command_ = nullptr;
  PublishOptions options_;
  IntervalOption interval_;
  unsigned long count_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakePublishCommand() { return std::make_unique<PublishCommand>(); }

std::string PublishUsageLines() {
  return "  uvra-cli publish [--broker URL] [--cafile FILE] [--username NAME --password-file FILE]\n"
         "                  [--name NAME] [--homeassistant [PREFIX]] [--remove-discovery] [--interval SECONDS]\n";
}

}  // namespace cli
