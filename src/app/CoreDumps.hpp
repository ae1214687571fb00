// CoreDumps: keeps this process's memory out of core files and debugger attachments.
//
// The memory holds every secret of the deployment settings and the player's access token, and a core
// file lands wherever the system's core pattern says, readable by whoever collects crashes. So the
// program turns off core dumps at start (the process becomes non-dumpable and its core size limit
// 0) unless LUDO_ALLOW_CORE_DUMPS=1 asks to keep them for debugging.
#pragma once

#include <string>

#include "app/Environment.hpp"

namespace ludo::app {

struct CoreDumps {
    bool allowedBySwitch = false; ///< LUDO_ALLOW_CORE_DUMPS=1
    bool dumpable = true;         ///< the process's dumpable flag, read back after the change
    bool coreLimitZero = false;   ///< the core size limit, read back after the change
    std::string failure;          ///< what could not be turned off, empty when all went well

    static constexpr const char* kSwitch = "LUDO_ALLOW_CORE_DUMPS";

    /// Applies the policy to this process and reads the result back. Never throws.
    static CoreDumps restrict(const Environment& env);

    /// One line for the log: what holds now.
    std::string describe() const;
};

} // namespace ludo::app
