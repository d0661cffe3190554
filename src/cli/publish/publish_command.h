#pragma once
// uvra-cli publish on the command line: its options, their check, and the
// run. A build without libmosquitto has no publish subcommand.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands/commands.h"
#include "cli/publish/publish_options.h"

namespace CLI {
class App;
}

namespace cli {

// Polls like status --watch and publishes every block to an MQTT broker.
int Publish(Context& context, const PublishOptions& options);

class PublishCommand {
 public:
  // Adds the subcommand to `app`, where this build can publish.
  explicit PublishCommand(CLI::App& app);

  // True when publish is the subcommand given.
  bool Given() const;
  // Checks what was given; nothing, or the usage error's message. `interval`
  // turns --interval's seconds into the wait (and refuses what it cannot).
  std::optional<std::string> Check(const std::function<std::chrono::milliseconds(double)>& interval);
  int Run(Context& context);
  // Its lines in the list of subcommands; none where this build cannot publish.
  static std::string UsageLines();

 private:
  CLI::App* command_ = nullptr;
  PublishOptions options_;
  double intervalSeconds_ = 0.8;
  unsigned long count_ = 0;
};

}  // namespace cli
