// HeadlessDeviceInfo: fixed facts that tests can set.
#pragma once

#include "engine/DeviceInfo.hpp"

namespace ludo::engine {

class HeadlessDeviceInfo final : public DeviceInfo {
public:
    HeadlessDeviceInfo() = default;
    explicit HeadlessDeviceInfo(DeviceFacts facts) : values(std::move(facts)) {}

    const DeviceFacts& facts() const override { return values; }

    DeviceFacts values{"Headless", "Linux (headless)", "headless-device", "1.0"};
};

} // namespace ludo::engine
