// What a controller sends back: input reports of any length and content,
// taken through the link as a poll and a settings read take them, unpacked
// into the status and settings blocks, and shown as the two tables' texts
// with both decimal separators.
//
// Input: byte 0 gives the length of the first report (modulo 66), then come
// its bytes (report ID first), then the second report (the rest, at most 65
// bytes). Each report answers every command of one round: a poll, then a
// settings read. The second round shows what the first one left behind.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fuzz_input.h"
#include "link/usb.h"
#include "model/device/exchange.h"
#include "model/settings/settings_texts.h"
#include "model/status/status_texts.h"
#include "platform/float_arith.h"
#include "protocol/commands.h"
#include "scripted_adapter.h"

namespace {

using protocol::TSettingsBlock;
using protocol::TStatusBlock;

// Both separators give the same texts but for the separator itself: no
// other full stop or comma may appear in a row.
template <typename Texts>
void CheckSeparators(const Texts& point, const Texts& comma, std::string_view table) {
  for (std::size_t row = 0; row < point.size(); ++row) {
    fuzz::Check(!point[row].empty(), table);
    fuzz::Check(fuzz::WithSeparator(point[row], '.', ',') == comma[row], table);
  }
}

void CheckStatusTexts(const TStatusBlock& status) {
  CheckSeparators(model::StatusTexts(status, '.'), model::StatusTexts(status, ','),
                  "status texts differ between separators");
}

// What the settings table shows must parse back, as a write would take it,
// into the same block: integers exactly, Singles to the shown digits, and
// nothing the rows do not edit touched.
void CheckSettingsRoundTrip(const TSettingsBlock& shown, char separator) {
  const model::SettingsRowTexts texts = model::SettingsTexts(shown, separator);
  TSettingsBlock parsed = shown;
  model::ParseSettingsRows(parsed, texts, separator);  // a shown value never overflows

  for (const std::size_t offset : {TSettingsBlock::kLeadMarker, TSettingsBlock::kTailMarker}) {
    fuzz::Check(parsed.bytes[offset] == shown.bytes[offset], "parsing the rows touched a marker");
  }
  for (std::size_t i = 0; i < TSettingsBlock::kPassThroughSize; ++i) {
    const std::size_t offset = TSettingsBlock::kPassThroughBytes + i;
    fuzz::Check(parsed.bytes[offset] == shown.bytes[offset], "parsing the rows touched the pass-through bytes");
  }
  for (const protocol::SettingsRow& row : protocol::kSettingsRows) {
    if (row.kind != protocol::SettingsRow::Kind::Single) {
      const std::size_t width = row.kind == protocol::SettingsRow::Kind::Word ? 2 : 1;
      for (std::size_t i = 0; i < width; ++i) {
        fuzz::Check(parsed.bytes[row.offset + i] == shown.bytes[row.offset + i],
                    "an integer row does not read back as shown");
      }
      continue;
    }
    const long double before = platform::WidenSingleForDisplay(protocol::ReadSingle(shown.bytes, row.offset));
    if (!std::isfinite(before)) continue;  // "INF" and "NAN" read back as the row's default
    const long double after = protocol::ReadSingle(parsed.bytes, row.offset);
    // Fixed(7, 4) keeps at most 7 significant digits and 4 decimals; the Single
    // adds half a unit in its last place.
    const long double magnitude = std::fabs(before);
    const long double shownStep = std::max(1e-4L, magnitude * 1e-6L);
    const long double tolerance = shownStep * 0.5L * 1.001L + magnitude * 0x1p-24L;
    fuzz::Check(std::fabs(after - before) <= tolerance, "a Single row does not read back as shown");
  }
}

void CheckSettingsTexts(const TSettingsBlock& settings) {
  CheckSeparators(model::SettingsTexts(settings, '.'), model::SettingsTexts(settings, ','),
                  "settings texts differ between separators");
  CheckSettingsRoundTrip(settings, '.');
  CheckSettingsRoundTrip(settings, ',');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::size_t firstLength = input.TakeByte() % (platform::kReportSize + 1);
  const auto first = input.TakeBytes(firstLength);
  const auto second = input.TakeBytes(platform::kReportSize);

  fuzz::ScriptedAdapter adapter;
  USB usb(adapter);
  fuzz::Check(usb.OpenAdapter(), "the scripted adapter was not found");

  protocol::TReply reply{};
  TStatusBlock status{};
  TSettingsBlock settings{};
  for (const auto report : {first, second}) {
    adapter.AnswerWith(report);

    // A poll shows only what a status request asked for.
    protocol::RequestStatus(usb.OutBuffer);
    usb.Transact();
    const TStatusBlock statusBefore = status;
    const bool fetched =
        model::Poll(usb, {}, [&] { model::TakeStatusReply(usb, reply, status); }) != model::PollFetch::Failed;
    // Only a whole report is a reply; a short one fails the fetch like a failed read.
    fuzz::Check(fetched == (report.size() == platform::kReportSize), "a short report passed as a reply");
    if (!fetched) fuzz::Check(status.bytes == statusBefore.bytes, "a failed fetch changed the status block");
    CheckStatusTexts(status);

    const TSettingsBlock settingsBefore = settings;
    const model::SettingsReadOutcome outcome = model::ReadSettings(usb, reply, settings, {});
    if (outcome.Succeeded()) {
      // A whole block came, and it is what the table shows.
      fuzz::Check(outcome.length >= TSettingsBlock::kSize, "a short settings reply passed as a whole block");
      fuzz::Check(std::equal(settings.bytes.begin(), settings.bytes.end(), reply.begin() + protocol::kReplyPayloadStart),
                  "the settings block is not the reply's payload");
    } else {
      fuzz::Check(settings.bytes == settingsBefore.bytes, "a failed settings read changed the settings block");
      fuzz::Check(!outcome.FailureMessage().empty(), "a failed settings read gave no reason");
    }
    CheckSettingsTexts(settings);
  }
  return 0;
}
