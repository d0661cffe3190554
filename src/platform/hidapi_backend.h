#pragma once
// The real HID backend, on hidapi (hidraw on Linux, the HID class driver on Windows).

#include <filesystem>
#include <memory>
#include <string>

#include "hid_backend.h"

namespace platform {

// Lists only interfaces with the given IDs, so that a search never opens
// the technician's keyboard or any other device.
// Adapters are claimed through lock files in `lockDirectory`.
std::unique_ptr<HidBackend> MakeHidapiBackend(HidIds onlyIds,
                                              std::filesystem::path lockDirectory = DefaultLockDirectory());

// hidapi on Windows words a failed system call as "<operation>: (0x<code>)
// <system message>"; the link shows the system message alone, as for every
// other failed platform call. Any other text is returned unchanged.
std::string SystemMessageOfHidapiError(std::string text);

}  // namespace platform
