// The notification dialog as scene content: a root of its own, kept across scene loads.
#pragma once

namespace ludo::engine {
class Scene;
}
namespace ludo::lobby {
class NotificationView;
}

namespace ludo::scenes {

/// The notification dialog, hidden, as a new root of `scene`.
lobby::NotificationView& buildNotificationView(engine::Scene& scene);

} // namespace ludo::scenes
