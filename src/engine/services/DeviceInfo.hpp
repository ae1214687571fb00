// DeviceInfo: facts about the device the client runs on, as the install report sends them.
#pragma once

#include <string>

namespace ludo::engine {

struct DeviceFacts {
    std::string model;    ///< the device model text
    std::string system;   ///< the operating system's description
    std::string uniqueId; ///< stable for this installation; never a raw hardware or machine id
    std::string version;  ///< the client's version text ("1.0")
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual const DeviceFacts& facts() const = 0;

    const std::string& model() const { return facts().model; }
    const std::string& system() const { return facts().system; }
    const std::string& uniqueIdentifier() const { return facts().uniqueId; }
    const std::string& version() const { return facts().version; }
};

} // namespace ludo::engine
