/*
 * Owns the process-wide set of services. instance() builds and fills a default set on first use,
 * while install() fills the given set before swapping it in, so a set is completed before others
 * reach it.
 */
#include "engine/services/Services.hpp"

namespace ludo::engine {
namespace {

// Constant-initialised, so a frontend may register its filler during static initialisation.
constinit Services::Filler registeredFiller = nullptr;

std::unique_ptr<Services>& slot() {
    static std::unique_ptr<Services> current;
    return current;
}

} // namespace

void Services::setFiller(Filler filler) {
    registeredFiller = filler;
}

void Services::fillMissing() {
    if (registeredFiller) registeredFiller(*this);
}

Services& Services::instance() {
    auto& current = slot();
    if (!current) {
        current = std::make_unique<Services>();
        current->fillMissing();
    }
    return *current;
}

std::unique_ptr<Services> Services::install(std::unique_ptr<Services> services) {
    if (services) services->fillMissing();
    auto previous = std::move(slot());
    // Null empties the slot, and the next instance() call builds a new default set.
    slot() = std::move(services);
    return previous;
}

} // namespace ludo::engine
