#pragma once
// --device PATH: the adapter at one device path among several. The link then
// searches as always, but sees only that path.

#include <string>
#include <vector>

#include "platform/hid_backend.h"

namespace cli {

class OneDeviceBackend final : public platform::HidBackend {
 public:
  OneDeviceBackend(platform::HidBackend& inner, std::string path) : inner_(inner), path_(std::move(path)) {}

  std::optional<std::size_t> ListInterfaces() override {
    listed_.clear();
    const auto count = inner_.ListInterfaces();
    if (!count) return std::nullopt;
    for (std::size_t index = 0; index < *count; ++index) {
      if (inner_.InterfacePath(index) == path_) listed_.push_back(index);
    }
    return listed_.size();
  }
  std::optional<std::string> InterfacePath(std::size_t index) override {
    return index < listed_.size() ? inner_.InterfacePath(listed_[index]) : std::nullopt;
  }
  std::optional<platform::HidIds> ListedIds(std::size_t index) override {
    return index < listed_.size() ? inner_.ListedIds(listed_[index]) : std::nullopt;
  }
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override { return inner_.Open(path); }
  platform::ClaimResult Claim(const std::string& path) override { return inner_.Claim(path); }
  std::string LastErrorText() const override { return inner_.LastErrorText(); }

 private:
  platform::HidBackend& inner_;
  std::string path_;
  std::vector<std::size_t> listed_;  // the inner listing's indices that carry the path
};

}  // namespace cli
