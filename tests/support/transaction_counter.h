#pragma once
// A HID backend for tests that passes everything to another one and tells
// when each of the link's transactions starts, so that a test can switch a
// fault on before transaction k and off again after it.
//
// A transaction starts with its write, or, when the link holds no open
// adapter and so writes nothing, with its search. The search that follows a
// failed write belongs to that write's transaction.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/hid_backend.h"

namespace testsupport {

class TransactionCounter final : public platform::HidBackend {
 public:
  explicit TransactionCounter(platform::HidBackend& inner) : inner_(inner) {}

  // Runs at the start of each transaction with its number, counting from 0.
  std::function<void(int transaction)> onTransaction = [](int) {};
  int Count() const { return count_; }

  std::optional<std::size_t> ListInterfaces() override {
    if (!searchFollowsFailedWrite_) Start();
    searchFollowsFailedWrite_ = false;
    return inner_.ListInterfaces();
  }
  std::optional<std::string> InterfacePath(std::size_t index) override { return inner_.InterfacePath(index); }
  std::optional<platform::HidIds> ListedIds(std::size_t index) override { return inner_.ListedIds(index); }
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override {
    auto device = inner_.Open(path);
    if (!device) return nullptr;
    return std::make_unique<Device>(*this, std::move(device));
  }
  platform::ClaimResult Claim(const std::string& path) override { return inner_.Claim(path); }
  std::string LastErrorText() const override { return inner_.LastErrorText(); }

 private:
  class Device final : public platform::HidDevice {
   public:
    Device(TransactionCounter& counter, std::unique_ptr<platform::HidDevice> inner)
        : counter_(counter), inner_(std::move(inner)) {}
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::optional<platform::HidIds> Ids() override { return inner_->Ids(); }
    std::optional<std::string> ManufacturerString() override { return inner_->ManufacturerString(); }
    std::optional<std::string> ProductString() override { return inner_->ProductString(); }
    void RequestTimeouts(std::chrono::milliseconds timeout) override { inner_->RequestTimeouts(timeout); }
    std::optional<std::size_t> Write(std::span<const std::uint8_t, platform::kReportSize> report) override {
      counter_.Start();
      auto written = inner_->Write(report);
      counter_.searchFollowsFailedWrite_ = !written;
      return written;
    }
    platform::ReadResult Read(std::span<std::uint8_t, platform::kReportSize> report,
                              std::chrono::milliseconds timeout) override {
      return inner_->Read(report, timeout);
    }
    bool Close() override { return inner_->Close(); }

   private:
    TransactionCounter& counter_;
    std::unique_ptr<platform::HidDevice> inner_;
  };

  void Start() { onTransaction(count_++); }

  platform::HidBackend& inner_;
  int count_ = 0;
  bool searchFollowsFailedWrite_ = false;
};

}  // namespace testsupport
