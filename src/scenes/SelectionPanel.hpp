// A table selection panel as scene content (colour, players, mode, entry, private-table tabs, each as
// the panel's kind asks), bound to SelectionColor.
#pragma once

#include "ui/TextLocalization.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class SelectionColor;
}

namespace ludo::scenes {

struct SelectionPanelSpec {
    const char* name;
    const char* title;
    ui::TextLocalization::Key titleKey;
    bool players = false;      ///< the player-count toggles
    bool threePlayers = false; ///< with a three-player choice
    bool teams = false;        ///< single or team-up
    bool stake = false;        ///< entry amount with plus and minus
    bool prize = false;
    bool privateTabs = false;
};

/// The panel, hidden, as the next child of `canvas`.
lobby::SelectionColor& buildSelectionPanel(engine::GameObject& canvas, const SelectionPanelSpec& spec);

} // namespace ludo::scenes
