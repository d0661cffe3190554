#include "cli/settings/write_verified.h"

#include <string>

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/output/standard_output.h"
#include "cli/settings/settings_rules_gate.h"
#include "model/device/exchange.h"
#include "model/settings/settings_texts.h"

namespace cli {
namespace {

// "[##########..........]  24/48" on one line that each command redraws.
void DrawProgress(std::ostream& err, std::size_t sent) {
  constexpr std::size_t kWidth = 30;
  const std::size_t filled = sent * kWidth / model::kWriteCommandCount;
  err << "\rWriting settings [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << sent
      << '/' << model::kWriteCommandCount;
  if (sent == model::kWriteCommandCount) err << '\n';
  err.flush();
}

}  // namespace

int WriteVerified(Context& context, Session& session, const protocol::TSettingsBlock& before,
                  protocol::TSettingsBlock wanted, std::string* failure, const SettingsBlockReport& report) {
  wanted.SetLeadMarker(protocol::TSettingsBlock::kMarker);
  wanted.SetTailMarker(protocol::TSettingsBlock::kMarker);

  Environment& environment = context.environment;
  if (!context.quiet && context.format == Format::Text) {
    const auto old = model::SettingsTexts(before, '.');
    const auto now = model::SettingsTexts(wanted, '.');
    for (std::size_t row = 0; row < old.size(); ++row) {
      if (old[row] != now[row]) {
        environment.out << model::kSettingsRowLabels[row] << ": " << old[row] << " -> " << now[row] << '\n';
      }
    }
    OutputHolds(environment.out, context.output);
  }

  const bool showProgress = environment.errIsTerminal && !context.quiet;
  Session::WriteOutcome outcome;
  std::size_t drawn = 0;
  // A Ctrl-C that came while the controller's block was being read means: no write.
  const bool interruptedBefore = environment.interrupted();
  {
    // Stopped half-way, the controller would hold part of the new block.
    const WriteInProgress guard;
    outcome = session.WriteSettings(
        wanted.bytes, [&](std::size_t sent) {
          if (showProgress) DrawProgress(environment.err, sent);
          drawn = sent;
        },
        [&] { return interruptedBefore || environment.writeStopped(); });
  }
  if (report) report(model::SettingsDirection::Written, wanted, outcome.problem.value_or("verified"));
  if (outcome.problem) {
    if (failure) *failure = *outcome.problem;
    // A progress bar cut short ends its line before the message.
    if (showProgress && drawn > 0 && drawn < model::kWriteCommandCount) environment.err << '\n';
    Complain(context, *outcome.problem);
    return outcome.stopped ? kInterrupted : kControllerFailure;
  }
  if (!context.quiet && context.format == Format::Text) {
    environment.out << "Settings written and verified.\n";
    OutputHolds(environment.out, context.output);
  }
  return kDone;
}

int WriteChanges(Context& context, Session& session, const Changes& changes, bool force,
                 const SettingsBlockReport& report) {
  // The rows not given keep what the controller holds, so its block comes first.
  protocol::TSettingsBlock block;
  const model::SettingsReadOutcome outcome = session.ReadSettings(block);
  if (!outcome.Succeeded()) {
    Complain(context, outcome.FailureMessage() + "; nothing was written");
    return kControllerFailure;
  }
  if (report) report(model::SettingsDirection::Read, block, "complete");
  const protocol::TSettingsBlock before = block;
  for (std::size_t row = 0; row < changes.size(); ++row) {
    if (changes[row]) StoreSetting(block, row, *changes[row]);
  }
  // The whole block as the controller would hold it, the rows kept included.
  if (!PassesSettingsRules(context, block, force)) return kBadInput;
  return WriteVerified(context, session, before, block, nullptr, report);
}

}  // namespace cli
