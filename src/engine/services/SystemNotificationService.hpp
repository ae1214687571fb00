// SystemNotificationService: the system's own notifications (outside the game's window), for news that
// should reach a player who is looking at something else.
#pragma once

#include <string>

namespace ludo::engine {

class SystemNotificationService {
public:
    virtual ~SystemNotificationService() = default;
    /// Whether the player is looking at the game now (its window has the input focus).
    virtual bool focused() const = 0;
    /// Shows a notification with `title` and `body`; the outcome is the system's.
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

} // namespace ludo::engine
