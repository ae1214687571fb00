// The headless frontend's platform services: every one records what was asked of it, so tests and
// the automation driver can see it and answer. Linking this frontend registers them as the engine's
// filler, so any member of the process-wide set left empty is the headless one.
#pragma once

#include <memory>

#include "engine/services/Services.hpp"

namespace ludo::frontend::headless {

/// Fills every empty member of `services` with the headless implementation.
void fillMissing(engine::Services& services);

/// Every service headless.
std::unique_ptr<engine::Services> services();

} // namespace ludo::frontend::headless
