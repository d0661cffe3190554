#include "ui/settings_history/settings_log_listing.h"

#include <algorithm>
#include <exception>
#include <map>
#include <system_error>

#include "store/query/log_reader.h"

namespace ui {
namespace {

// A message as one line: SQLite's may hold line breaks.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

SettingsLogListing ReadSettingsLog(const std::optional<std::filesystem::path>& file) {
  if (!file) return {{}, kLogOffText};
  std::error_code missing;
  // The writer makes the file with the first row it writes.
  if (!std::filesystem::exists(*file, missing)) return {};
  SettingsLogListing listing;
  try {
    store::LogReader reader(*file);
    std::map<std::int64_t, store::SessionRecord> sessions;
    for (store::SessionRecord& session : reader.Sessions()) sessions.emplace(session.id, std::move(session));
    const std::vector<store::SettingsBlockRecord> blocks = reader.SettingsBlocks();
    listing.blocks.reserve(blocks.size());
    // The reader lists them in the order they happened; the newest go first.
    for (auto record = blocks.rbegin(); record != blocks.rend(); ++record) {
      LoggedSettingsBlock logged{record->id,          record->place.utc, record->direction, record->outcome,
                                 record->place.session, {},              {},                record->block};
      if (const auto session = sessions.find(record->place.session); session != sessions.end()) {
        logged.program = session->second.program;
        logged.adapterPath = session->second.adapterPath;
      }
      listing.blocks.push_back(std::move(logged));
    }
  } catch (const std::exception& error) {
    return {{}, OneLine("The bench log cannot be read: " + std::string(error.what()) + " (" + file->string() + ")")};
  }
  return listing;
}

}  // namespace ui
