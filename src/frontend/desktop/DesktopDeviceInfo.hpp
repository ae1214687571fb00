// DesktopDeviceInfo: the facts of a Linux desktop.
//
// The unique identifier is 128 random bits written once to "device-id" in the data folder: stable
// for the installation, and unlike the machine id it tells nothing about the computer.
#pragma once

#include <filesystem>
#include <string>

#include "engine/services/DeviceInfo.hpp"

namespace ludo::frontend {

class DesktopDeviceInfo final : public engine::DeviceInfo {
public:
    static constexpr const char* idFileName = "device-id";

    /// Reads the facts; creates the identifier file in `dataDir` on the first run. When the folder
    /// cannot be written the identifier lasts for this run only (one log line).
    DesktopDeviceInfo(const std::filesystem::path& dataDir, std::string version);

    const engine::DeviceFacts& facts() const override { return facts_; }

private:
    engine::DeviceFacts facts_;
};

} // namespace ludo::frontend
