/*
 * Pairs the text of each status row with the label at the same index, so both lists must keep one
 * order, and prints them aligned.
 */
#include "cli/output/status_view.h"

#include <utility>
#include <vector>

#include "cli/output/label_rows.h"
#include "model/status/status_texts.h"

namespace cli {

void WriteStatusText(std::ostream& out, const protocol::TStatusBlock& block) {
  const auto texts = model::StatusTexts(block, '.');
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t row = 0; row < texts.size(); ++row) rows.emplace_back(model::kStatusLabels[row], texts[row]);
  WriteRows(out, rows);
}

}  // namespace cli
