// HeadlessAnalyticsService: keeps every accepted event in memory.
#pragma once

#include <vector>

#include "engine/services/AnalyticsService.hpp"

namespace ludo::frontend {

class HeadlessAnalyticsService final : public engine::AnalyticsService {
public:
    std::vector<engine::AnalyticsEvent> events; ///< oldest first

protected:
    void record(const engine::AnalyticsEvent& event) override { events.push_back(event); }
};

} // namespace ludo::frontend
