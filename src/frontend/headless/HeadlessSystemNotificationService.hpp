// HeadlessSystemNotificationService: no desktop to notify; it records what it would have shown. The
// game counts as focused unless a test says otherwise.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/services/ServiceRecord.hpp"
#include "engine/services/SystemNotificationService.hpp"

namespace ludo::frontend {

class HeadlessSystemNotificationService final : public engine::SystemNotificationService {
public:
    bool focused() const override { return hasFocus; }
    void notify(const std::string& title, const std::string& body) override {
        shown.emplace_back(title, body);
        engine::keepLast(shown);
        engine::ServiceRecord::process().record("notifications", "notify",
                                                {{"title", title}, {"body", body}});
    }

    bool hasFocus = true;
    std::vector<std::pair<std::string, std::string>> shown;
};

} // namespace ludo::frontend
