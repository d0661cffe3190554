#include "cli/device/demo_settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace cli {
namespace {

constexpr const char* kFileName = "demo-controller.json";
constexpr const char* kBlockKey = "settings_block";
// A kept file is one short line; anything much longer is not one.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

// The demo block as its file holds it, or why the file is not one.
struct Loaded {
  std::optional<protocol::TSettingsBlock> block;
  std::string problem;
};

Loaded Load(const std::filesystem::path& file) {
  Loaded loaded;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return loaded;  // nothing kept yet
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kLargestFile) {
    loaded.problem = "it is not a small regular file";
    return loaded;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    loaded.problem = std::strerror(errno);
    return loaded;
  }
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  const auto bytes = json.is_object() && json.contains(kBlockKey) ? json[kBlockKey] : nlohmann::json();
  if (!bytes.is_array() || bytes.size() != protocol::TSettingsBlock::kSize) {
    loaded.problem = "it holds no settings block of 47 bytes";
    return loaded;
  }
  protocol::TSettingsBlock block;
  for (std::size_t i = 0; i < block.bytes.size(); ++i) {
    if (!bytes[i].is_number_unsigned() || bytes[i].get<unsigned>() > 0xFF) {
      loaded.problem = "byte " + std::to_string(i) + " of its settings block is not a number from 0 to 255";
      return loaded;
    }
    block.bytes[i] = static_cast<std::uint8_t>(bytes[i].get<unsigned>());
  }
  loaded.block = block;
  return loaded;
}

// Writes beside the file and renames it over, so that the kept file is
// always a whole one. Returns the system's reason on failure.
std::optional<std::string> Keep(const std::filesystem::path& file, const protocol::TSettingsBlock& block) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return error.message();
  // A name of its own, so that two runs at once never write into one file.
  const std::filesystem::path part = file.string() + "." + std::to_string(std::random_device{}()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{kBlockKey, std::vector<unsigned>(block.bytes.begin(), block.bytes.end())}}.dump() << '\n';
    out.flush();
    if (!out) {
      const std::string reason = std::strerror(errno);
      std::filesystem::remove(part, error);
      return reason;
    }
  }
  std::filesystem::rename(part, file, error);
  if (error) {
    const std::string reason = error.message();
    std::filesystem::remove(part, error);
    return reason;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DemoSettingsFile(const store::EnvironmentLookup& variables) {
  // The demo's bench log lies in the state folder, unless UVRA_LOG names
  // another file: the kept settings stay in the state folder either way.
  const store::EnvironmentLookup stateOnly = [&](const char* name) -> std::optional<std::filesystem::path> {
    if (std::string_view(name) == "UVRA_LOG") return std::nullopt;
    return variables(name);
  };
  const auto log = store::LogLocation(store::LogKind::Demo, stateOnly);
  if (!log) return std::nullopt;
  return log->parent_path() / kFileName;
}

int RunWithKeptDemoSettings(Environment& environment, const std::function<int()>& run) {
  const auto file = DemoSettingsFile(environment.variables);
  if (!file || !environment.demoSettings.read || !environment.demoSettings.restore) return run();
  const Loaded loaded = Load(*file);
  if (loaded.block) {
    environment.demoSettings.restore(*loaded.block);
  } else if (!loaded.problem.empty()) {
    environment.err << "uvra-cli: the demo controller's settings kept in " << file->string()
                    << " are not used (" << loaded.problem << "); it starts from its own\n";
  }
  const protocol::TSettingsBlock before = environment.demoSettings.read();
  const int status = run();
  const protocol::TSettingsBlock after = environment.demoSettings.read();
  if (after.bytes != before.bytes) {
    if (const auto problem = Keep(*file, after)) {
      environment.err << "uvra-cli: the demo controller's settings could not be kept in " << file->string() << ": "
                      << *problem << "; the next --demo run starts from the earlier ones\n";
    }
  }
  return status;
}

}  // namespace cli
