// DiceProofView: the "Dice verified" mark of the result screens and the panel it opens, with the
// table's commitment, its revealed seed and every face per seat. The board feeds it the faces it is
// shown; the check itself is the DiceLedger's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "match/DiceLedger.hpp"

namespace ludo::net {
class PvObject;
}

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class DiceProofView : public engine::Component {
public:
    static DiceProofView* instance;

    DiceProofView();
    ~DiceProofView() override;

    /// One mark on a result screen: hidden until there is an outcome to show.
    struct Mark {
        engine::GameObject* root = nullptr;
        engine::Image* badge = nullptr;
        engine::Text* label = nullptr;
        engine::Button* button = nullptr;
    };
    void addMark(Mark mark);

    // Scene references of the panel (this component's object).
    engine::Text* statusText = nullptr;
    engine::Text* commitmentText = nullptr;
    engine::Text* seedText = nullptr;
    std::vector<engine::Text*> seatTexts; ///< one per seat row
    engine::Button* closeButton = nullptr;
    void bindClose();

    // Online: what the game server's messages carry (members it may leave out).
    /// "INIT_GAME_STATE" or a seat refresh: "DICE_COMMITMENT".
    void onStart(const net::PvObject& param);
    /// "PIN_TURN_EVENT": "DICE", "DICE_INDEX" and the roller's `pos` and `name`.
    void onRoll(const net::PvObject& param);
    /// "GAME_EXIT": "DICE_SEED" (and the commitment again). Nothing happens when no commitment was
    /// ever sent: an operator that does not commit gets the result screens as they always were.
    void onExit(const net::PvObject& param);

    // Offline: the local game's own seed, committed at its start.
    void startLocal(const std::string& commitmentHex);
    void recordLocal(int seat, int index, int face, const std::string& name);
    void revealLocal(const std::string& seedHex);

    const DiceLedger& ledger() const { return ledger_; }
    void openPanel();
    void closePanel();

private:
    void reveal(const std::string& seedHex);
    void refresh();

    DiceLedger ledger_;
    std::vector<Mark> marks_;
    std::vector<engine::Subscription> clicks_;
};

} // namespace ludo::match
