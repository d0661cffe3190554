// uvra-cli list: every adapter present, one a line.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands/commands.h"
#include "cli/exit_status.h"
#include "cli/output/standard_output.h"
#include "link/usb.h"
#include "link/usb_texts.h"

namespace cli {
namespace {

// Four lower-case hex digits, padded with zeros on the left: 0x4d8 gives "04d8". The buffer has
// room for exactly those four and the terminating NUL, which is enough because a 16-bit value
// never goes past ffff.
std::string Hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
  return text;
}

// Gathers every matching adapter into one JSON array first and writes only then, so text and JSON
// come from the same entries and nothing is printed until the last device has been tried.
int ListAdapters(Context& context) {
  platform::HidBackend& adapters = context.adapters;
  const auto count = adapters.ListInterfaces();
  // No count means the listing itself failed. A count of 0 is not a failure here: it passes
  // through the loop and ends below as kNoAdapter.
  if (!count) {
    context.environment.err << "uvra-cli: no device list: " << platform::TrimSystemMessage(adapters.LastErrorText())
                            << '\n';
    return kControllerFailure;
  }
  const platform::HidIds wanted{USB::AdapterVendorID, USB::AdapterProductID};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t index = 0; index < *count; ++index) {
    const auto path = adapters.InterfacePath(index);
    // An index that yields no path is passed over like a foreign device, so one such interface
    // does not end the listing.
    if (!path || adapters.ListedIds(index) != wanted) continue;
    nlohmann::ordered_json entry;
    entry["path"] = *path;
    entry["vendor_id"] = Hex4(wanted.vendorId);
    entry["product_id"] = Hex4(wanted.productId);
    // Opening only reads the device's strings: nothing is sent, so an adapter
    // that another program uses is listed without disturbing it.
    if (const auto device = adapters.Open(*path)) {
      // A string that cannot be read becomes an empty one, and the adapter stays in the list.
      entry["manufacturer"] = device->ManufacturerString().value_or("");
      entry["product"] = device->ProductString().value_or("");
    } else {
      // Both keys are set here too, because the text output below reads them from every entry.
      // Only "error" may be absent, and it is tested for before it is read.
      entry["manufacturer"] = "";
      entry["product"] = "";
      entry["error"] = "cannot be opened: " + platform::TrimSystemMessage(adapters.LastErrorText());
    }
    list.push_back(entry);
  }

  std::ostream& out = context.environment.out;
  if (context.format == Format::Json) {
    out << list.dump(2) << '\n';
  } else {
    for (const auto& entry : list) {
      out << entry["path"].get<std::string>() << '\t' << entry["vendor_id"].get<std::string>() << ':'
          << entry["product_id"].get<std::string>() << '\t' << entry["manufacturer"].get<std::string>() << '\t'
          << entry["product"].get<std::string>();
      if (entry.contains("error")) out << '\t' << entry["error"].get<std::string>();
      out << '\n';
    }
  }
  // The list is written even when it is empty, so a JSON reader still gets [] on the output while
  // the message goes to the error stream and the exit status says that no adapter was found.
  OutputHolds(out, context.output);
  if (list.empty()) {
    context.environment.err << "uvra-cli: " << usb_texts::kNotFound << '\n';
    return kNoAdapter;
  }
  return kDone;
}

class ListCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ =
        parent.add_subcommand("list", "every adapter present: device path, vendor:product, manufacturer, product");
    // A subcommand takes its parent's footer when it is made; the empty text keeps that footer out
    // of this command's help.
    command_->footer("");
  }
  bool Given() const override { return command_->parsed(); }
  std::optional<std::string> Check(const CheckContext&) override { return std::nullopt; }
  int Run(Context& context) override { return ListAdapters(context); }

 private:
  CLI::App* command_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace cli
