// HeadlessDeviceInfo: fixed facts that tests can set.
#pragma once

#include "engine/services/DeviceInfo.hpp"

namespace ludo::frontend {

// facts() returns a reference to this object's own `values`, so a later edit to `values` shows
// through it, and the reference must not outlive the object.
class HeadlessDeviceInfo final : public engine::DeviceInfo {
public:
    HeadlessDeviceInfo() = default;
    explicit HeadlessDeviceInfo(engine::DeviceFacts facts) : values(std::move(facts)) {}

    const engine::DeviceFacts& facts() const override { return values; }

    engine::DeviceFacts values{"Headless", "Linux (headless)", "headless-device", "1.0"};
};

} // namespace ludo::frontend
