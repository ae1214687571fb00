// PrivateTablePlayerShareView: one slot of the private-table view for another player: name, picture
// (hidden while the slot is empty) and a share button that passes the table code on.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class PrivateTablePlayerShareView : public engine::Component {
public:
    engine::Text* fullName = nullptr;
    engine::Image* playerImage = nullptr;
    engine::Button* shareButton = nullptr;

    /// Empty name, picture hidden.
    void clear();
    /// Shows a player: the picture is downloaded when `image` is an address, otherwise it names the
    /// built-in avatar "Avtar/<image>".
    void fill(const std::string& name, const std::string& image);
    /// Whether the slot shows a player now.
    bool filled() const;
    /// Shares the stored table code.
    void shareClick();

protected:
    void awake() override;

private:
    engine::Subscription shareClick_;
};

} // namespace ludo::lobby
