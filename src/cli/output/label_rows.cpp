#include "cli/output/label_rows.h"

#include <algorithm>

namespace cli {
namespace {

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace

void WriteRows(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, DisplayWidth(row.first));
  for (const auto& [label, value] : rows) {
    out << label << std::string(widest - DisplayWidth(label) + 2, ' ') << value << '\n';
  }
}

}  // namespace cli
