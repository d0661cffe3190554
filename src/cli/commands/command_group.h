#pragma once
// A subcommand that only groups others (settings, log): exactly one of them
// must be named, and it is the one that is checked and run.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/command.h"

namespace cli {

class CommandGroup final : public Command {
 public:
  CommandGroup(std::string name, std::string description, std::string footer,
               std::vector<std::unique_ptr<Command>> commands);

  void AddTo(CLI::App& parent) override;
  bool Given() const override { return Chosen() != nullptr; }
  bool Writes(Format format) const override { return Chosen()->Writes(format); }
  std::optional<std::string> Check(const CheckContext& context) override { return Chosen()->Check(context); }
  int Run(Context& context) override { return Chosen()->Run(context); }

 private:
  // The one the command line named; nullptr when none.
  Command* Chosen() const;

  std::string name_;
  std::string description_;
  std::string footer_;
  std::vector<std::unique_ptr<Command>> commands_;
};

}  // namespace cli
