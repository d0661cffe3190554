#pragma once
// The command-line parser's complaints said as uvra-cli says everything
// else: which option or subcommand, what it takes, and the value given.

#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace cli {

// One line without the "uvra-cli: " prefix, ending with where the usage is
// (the help of the subcommand that was being read). `app` is the program's
// parser after the failed parse: it tells which subcommands were reached.
std::string ParseErrorText(const CLI::ParseError& error, CLI::App& app);

}  // namespace cli
