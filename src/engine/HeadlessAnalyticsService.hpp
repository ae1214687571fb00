// HeadlessAnalyticsService: keeps every accepted event in memory.
#pragma once

#include <vector>

#include "engine/AnalyticsService.hpp"

namespace ludo::engine {

class HeadlessAnalyticsService final : public AnalyticsService {
public:
    std::vector<AnalyticsEvent> events; ///< oldest first

protected:
    void record(const AnalyticsEvent& event) override { events.push_back(event); }
};

} // namespace ludo::engine
