#pragma once
// The shape of every uvra-cli subcommand: it adds itself and its own options
// to the parser, checks what it was given before anything is opened, and runs.

#include <optional>
#include <string>

#include "cli/context.h"

namespace CLI {
class App;
}

namespace cli {

class Command {
 public:
  virtual ~Command() = default;

  // Adds the subcommand below `parent` (the program, or a group such as
  // settings) with its options, its help and its footer.
  virtual void AddTo(CLI::App& parent) = 0;
  // True when the command line named this subcommand.
  virtual bool Given() const = 0;
  // Whether it writes in `format`; every subcommand writes text and json.
  virtual bool Writes(Format format) const { return format == Format::Text || format == Format::Json; }
  // The usage error in what it was given, in one line; nothing when it may
  // run. It opens no adapter, so a refusal sends nothing (exit status 2).
  virtual std::optional<std::string> Check(const CheckContext& context) = 0;
  // Runs it once Check passed; the exit status (cli/exit_status.h).
  virtual int Run(Context& context) = 0;
};

}  // namespace cli
