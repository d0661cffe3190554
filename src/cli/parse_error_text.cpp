/*
 * Rewords the errors of CLI11 after a failed parse. ParseErrorText first collects the subcommands
 * reached, then either names a left-over argument or lets Translate match the exception's type and
 * message against patterns. The option name caught by a pattern is looked up in the parser again
 * to say what that option takes. The patterns follow the library's English wording: a message that
 * fits none of them is passed on nearly as it is, so a changed wording costs the better text but
 * not the message.
 */
#include "cli/parse_error_text.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <regex>
#include <string_view>
#include <vector>

#include "cli/publish/broker_address.h"

namespace cli {
namespace {

// The subcommands the parse had reached, outermost first.
std::vector<CLI::App*> ReachedCommands(CLI::App& app) {
  std::vector<CLI::App*> reached;
  CLI::App* current = &app;
  // Without a filter, get_subcommands() lists the subcommands that were parsed, so each turn goes
  // one level down, along the last one, and the loop ends where none was parsed.
  for (;;) {
    const std::vector<CLI::App*> parsed = current->get_subcommands();
    if (parsed.empty()) break;
    current = parsed.back();
    reached.push_back(current);
  }
  return reached;
}

std::string CommandPath(const std::vector<CLI::App*>& reached) {
  std::string path;
  for (const CLI::App* command : reached) path += (path.empty() ? "" : " ") + command->get_name();
  return path;
}

// The option called `name` in the innermost subcommand reached that has it.
const CLI::Option* FindOption(CLI::App& app, const std::vector<CLI::App*>& reached, const std::string& name) {
  // Searched from the inside out, so a name used at several levels means the option of the
  // subcommand being read. The program's own parser comes last, and the result is null when it has
  // no such option either.
  for (auto command = reached.rbegin(); command != reached.rend(); ++command) {
    if (const CLI::Option* option = (*command)->get_option_no_throw(name)) return option;
  }
  return app.get_option_no_throw(name);
}

// What an option's values are, in words, from the type it names in the help.
std::string WhatItTakes(const CLI::Option* option) {
  if (option == nullptr) return "a value";
  std::string type = option->get_type_name();
  // The library appends the descriptions of an option's checks after a colon; only the type before
  // it is wanted. Without a colon find() gives npos, and substr keeps the whole text.
  type = type.substr(0, type.find(':'));
  if (type == "FLOAT") return "a number";
  if (type == "INT" || type == "UINT") return "a whole number";
  if (type == "ID") return "an ID (a whole number)";
  if (type == "DAYS") return "whole days";
  if (type == "SECONDS") return "seconds";
  if (type == "TEXT" || type.empty()) return "a value";
  return type;  // the option's own placeholder: PATH, V1,V2,V3,V4, ...
}

// The placeholder after a required option's name, unless it says no more than "a value".
std::string Placeholder(const CLI::Option* option) {
  // A positional argument's name already stands for its value, so nothing follows it.
  if (option == nullptr || option->get_positional()) return {};
  const std::string what = WhatItTakes(option);
  return what == "a value" ? std::string() : " " + what;
}

// A positional argument is named with its subcommand: "log settings ID".
std::string Named(const std::string& name, const std::vector<CLI::App*>& reached) {
  // Options begin with a dash and are clear by themselves; a bare ID would not say which command
  // wants it.
  if (name.empty() || name[0] == '-' || reached.empty()) return name;
  return CommandPath(reached) + " " + name;
}

// "0.001000" as "0.001", "1000.000000" as "1000"; whole numbers as they are.
std::string PlainNumber(std::string text) {
  // Without this check the loop below would turn 1000 into 1.
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  // 1000.000000 has become "1000." by now, while 0.001000 ended at 0.001 and has no point to lose.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// "text,json,csv" as "text, json or csv".
std::string Choices(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : list) {
    if (c == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item has no comma after it, so the loop has not stored it yet.
  items.push_back(item);
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // "or" goes before the last item and a comma before the others; a single item gets neither.
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

// A value given on the command line, quoted; an address may carry a password.
std::string Quoted(const std::string& value) { return "\"" + MaskedAddress(value) + "\""; }

std::string Sentence(const std::string& message) {
  std::string text = message;
  // The text follows a prefix on the same line, so it starts in lower case. The cast matters
  // because tolower is undefined for a negative char, which a UTF-8 byte can be.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string Translate(const CLI::ParseError& error, CLI::App& app, const std::vector<CLI::App*>& reached) {
  // The match results point into this string, so it must be a named copy that lives as long as
  // `m`.
  const std::string message = error.what();
  const std::string command = CommandPath(reached);
  std::smatch m;

  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    static const std::regex convert("^Could not convert: (\\S+) = (.*)$");
    if (std::regex_match(message, m, convert)) {
      return Named(m[1], reached) + " takes " + WhatItTakes(FindOption(app, reached, m[1])) + ", not " + Quoted(m[2]);
    }
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    // For a FLOAT option --x, "--x: Value 7 not in range 0.500000 to 2.000000" becomes: --x takes
    // a number from 0.5 to 2, not "7".
    static const std::regex range("^(\\S+): Value (.*) not in range (\\S+) to (\\S+)$");
    static const std::regex member("^(\\S+): (.*) not in \\{(.*)\\}$");
    if (std::regex_match(message, m, range)) {
      return Named(m[1], reached) + " takes " + WhatItTakes(FindOption(app, reached, m[1])) + " from " +
             PlainNumber(m[3]) + " to " + PlainNumber(m[4]) + ", not " + Quoted(m[2]);
    }
    if (std::regex_match(message, m, member)) {
      // The names between the braces come separated by commas, which is the form Choices splits.
      return Named(m[1], reached) + " takes " + Choices(m[3]) + ", not " + Quoted(m[2]);
    }
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    static const std::regex missing("^(\\S+): \\d+ required .* missing$");
    static const std::regex repeated("^(\\S+): At Most \\d+ required but received \\d+$");
    if (std::regex_match(message, m, missing)) {
      return Named(m[1], reached) + " needs " + WhatItTakes(FindOption(app, reached, m[1])) + " after it";
    }
    if (std::regex_match(message, m, repeated)) return Named(m[1], reached) + " is given more than once";
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    static const std::regex option("^(\\S+) is required$");
    if (message == "A subcommand is required") {
      // The subcommand is lacking below the innermost one reached, or below the program itself
      // when none was.
      CLI::App& innermost = reached.empty() ? app : *reached.back();
      std::string names;
      // With a filter, even one that accepts everything, the call lists the subcommands defined
      // and not those parsed, which are none here.
      for (const CLI::App* sub : innermost.get_subcommands([](CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ",") + sub->get_name();
      }
      return (reached.empty() ? std::string("a subcommand is needed: ") : command + " needs a subcommand: ") +
             Choices(names);
    }
    if (std::regex_match(message, m, option)) {
      return command + " needs " + std::string(m[1]) + Placeholder(FindOption(app, reached, m[1]));
    }
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    static const std::regex excludes("^(\\S+) excludes (\\S+)$");
    if (std::regex_match(message, m, excludes)) {
      return std::string(m[1]) + " and " + std::string(m[2]) + " exclude each other";
    }
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
    static const std::regex needs("^(\\S+) requires (\\S+)$");
    if (std::regex_match(message, m, needs)) return std::string(m[1]) + " needs " + std::string(m[2]);
  }
  // Reached by error types without a branch above and by messages that fit no pattern; an empty
  // message is replaced by the error's name.
  return Sentence(message.empty() ? error.get_name() : message);
}

}  // namespace

std::string ParseErrorText(const CLI::ParseError& error, CLI::App& app) {
  const std::vector<CLI::App*> reached = ReachedCommands(app);
  // Points to the help of the subcommand being read: after "log settings" that is uvra-cli log
  // settings --help.
  const std::string help = reached.empty() ? "uvra-cli --help" : "uvra-cli " + CommandPath(reached) + " --help";
  std::string text;
  // An unknown subcommand or option is left over rather than named by the parser.
  const auto leftOver = app.remaining();
  // Left-over arguments go before the error itself, and only the first of them is named, because
  // those after it may merely belong to it.
  if (!leftOver.empty()) {
    text = "unknown subcommand or argument " + Quoted(leftOver.front());
  } else {
    text = Translate(error, app, reached);
  }
  return text + " (" + help + " for the usage)";
}

}  // namespace cli
