/*
 * Tests a settings block against the model's rules, reports each broken one through Complain and
 * returns whether the block may be written.
 */
#include "cli/settings/settings_rules_gate.h"

#include <string>

#include "cli/complain.h"
#include "model/settings/settings_rules.h"

namespace cli {

bool PassesSettingsRules(Context& context, const protocol::TSettingsBlock& block, bool force) {
  const auto broken = model::BrokenSettingsRules(block, '.');
  if (broken.empty()) return true;
  // Said even with --quiet: these are settings the controller should never hold.
  const std::string lead = force ? "--force: writing settings that break the rule " : "the settings would break the rule ";
  for (const model::BrokenSettingsRule& rule : broken) Complain(context, lead + std::string(rule.rule) + ": " + rule.text);
  if (!force) Complain(context, "nothing was written; --force writes settings that break a rule");
  // Only a block that breaks a rule gets this far, so force alone decides.
  return force;
}

}  // namespace cli
