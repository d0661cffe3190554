#pragma once
// The real HID backend, on hidapi's hidraw implementation.

#include <filesystem>
#include <memory>

#include "hid_backend.h"

namespace platform {

// Lists only interfaces with the given IDs, so that a search never opens
// the technician's keyboard or any other device.
// Adapters are claimed through lock files in `lockDirectory`.
std::unique_ptr<HidBackend> MakeHidapiBackend(HidIds onlyIds,
                                              std::filesystem::path lockDirectory = DefaultLockDirectory());

}  // namespace platform
