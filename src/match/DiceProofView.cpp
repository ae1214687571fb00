/*
 * Feeds commitments, rolls and the revealed seed into a DiceLedger and displays the result as
 * small marks and a detailed panel. Online games come in through onStart(), onRoll() and onExit(),
 * offline ones through startLocal(), recordLocal() and revealLocal(). Both end in reveal(), which
 * runs the check and then refresh(). refresh() redraws marks and panel from the ledger alone, so
 * they show the same outcome.
 */
#include "match/DiceProofView.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "net/PvObject.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

DiceProofView* DiceProofView::instance = nullptr;

namespace {

// Bright enough to read on the dark panel.
const engine::Color kVerified = engine::Color::rgba8(96, 224, 120);
const engine::Color kFailed = engine::Color::rgba8(255, 110, 96);

// 64 hex digits in two lines of 32, so they fit the panel at a readable size.
std::string twoLines(const std::string& hex) {
    // Covers the empty seed before a reveal, which stays an empty line.
    if (hex.size() <= 32) return hex;
    return hex.substr(0, 32) + "\n" + hex.substr(32);
}

} // namespace

DiceProofView::DiceProofView() {
    instance = this;
}

DiceProofView::~DiceProofView() {
    if (instance == this) instance = nullptr;
}

// A mark starts hidden and appears with the first refresh() after the check has an outcome. Its
// root, button, label and badge are each optional.
void DiceProofView::addMark(Mark mark) {
    if (mark.root) mark.root->setActive(false);
    if (mark.button) clicks_.push_back(mark.button->onClick.add([this] { openPanel(); }));
    marks_.push_back(mark);
}

// Nothing here guards against a repeat: a second call would add another handler and play the click
// sound twice, so call it once, after closeButton is set.
void DiceProofView::bindClose() {
    if (closeButton) clicks_.push_back(closeButton->onClick.add([this] { closePanel(); }));
}

// Unlike startLocal() this does not clear the ledger, so a start message repeated with the same
// commitment leaves the recorded rolls in place.
void DiceProofView::onStart(const net::PvObject& param) {
    ledger_.setCommitment(param.GetUtfString("DICE_COMMITMENT"));
}

// Without a commitment there is nothing to check against, so such a table records no rolls.
void DiceProofView::onRoll(const net::PvObject& param) {
    if (!ledger_.committed()) return;
    const int face = param.GetInt("DICE");
    if (face < 1 || face > 6) {
        engine::Log::warn("DiceProofView: a roll of {} is no face; not recorded", face);
        return;
    }
    const net::PvObject player = param.GetPvObject("PLAYER");
    // 0 is a valid index, so a missing key is turned into -1, which the ledger takes as "no index
    // given".
    const int index = param.ContainsKey("DICE_INDEX") ? param.GetInt("DICE_INDEX") : -1;
    ledger_.record(player.GetInt("pos"), index, face, player.GetUtfString("name"));
}

void DiceProofView::onExit(const net::PvObject& param) {
    ledger_.setCommitment(param.GetUtfString("DICE_COMMITMENT"));
    // A table that never committed stops here and its marks stay hidden. Going on to reveal()
    // would report a failed check for a table that promised nothing.
    if (!ledger_.committed()) return;
    reveal(param.GetUtfString("DICE_SEED"));
}

void DiceProofView::startLocal(const std::string& commitmentHex) {
    // The clear has to come first: with the last game's commitment still held, the new one would
    // count as a change and fail the check.
    ledger_.clear();
    ledger_.setCommitment(commitmentHex);
    refresh();
}

void DiceProofView::recordLocal(int seat, int index, int face, const std::string& name) {
    ledger_.record(seat, index, face, name);
}

void DiceProofView::revealLocal(const std::string& seedHex) {
    reveal(seedHex);
}

// Only success is logged here, because the ledger logs its own failures. The display is refreshed
// either way.
void DiceProofView::reveal(const std::string& seedHex) {
    const auto outcome = ledger_.reveal(seedHex);
    if (outcome == DiceLedger::Outcome::verified)
        engine::Log::info("DiceProofView: every face of the table matches its revealed seed");
    refresh();
}

void DiceProofView::refresh() {
    const auto outcome = ledger_.outcome();
    const bool verified = outcome == DiceLedger::Outcome::verified;
    // Label and badge have just two looks, verified and failed; the pending state is covered by
    // switching the root off.
    for (const Mark& m : marks_) {
        if (m.root) {
            m.root->setActive(outcome != DiceLedger::Outcome::pending);
            m.root->setAsLastSibling(); // over the screen's decorations
        }
        if (m.label) m.label->text = verified ? "Dice verified" : "Dice check failed";
        if (m.badge)
            m.badge->sprite =
                engine::Resources::instance().sprite(verified ? "Ui/button-green" : "Ui/button-red");
    }
    if (statusText) {
        statusText->text = verified ? "Dice verified: every face came from the committed seed"
                           : outcome == DiceLedger::Outcome::failed ? "Dice check FAILED: " + ledger_.reason()
                                                                    : "Dice not revealed yet";
        statusText->color = verified ? kVerified : kFailed;
    }
    if (commitmentText) commitmentText->text = twoLines(ledger_.commitment());
    if (seedText) seedText->text = twoLines(ledger_.seed());
    std::size_t row = 0;
    for (const auto& [pos, seat] : ledger_.seats()) {
        // Seats come in ascending position, so if there are more seats than text fields the
        // highest positions are left out.
        if (row >= seatTexts.size()) break;
        const auto c = DiceLedger::counts(seat);
        // The seat position is the one a replay needs (ludo-wire dice --seat).
        std::string line = (seat.name.empty() ? std::string("Player") : seat.name) + " (seat " +
                           std::to_string(pos) + "): " + std::to_string(seat.rolls.size()) + " rolls\n";
        // For rolls 6, 2, 6 the second line counts one 2 and two 6s with zeros for the other
        // faces, and the third line reads "626", the order in which they were recorded.
        for (int f = 1; f <= 6; ++f)
            line += (f > 1 ? "    " : "") + std::to_string(f) + ": " +
                    std::to_string(c[static_cast<std::size_t>(f)]);
        line += "\n";
        for (const auto& r : seat.rolls)
            line += std::to_string(r.face);
        if (seatTexts[row]) {
            seatTexts[row]->text = line;
            seatTexts[row]->gameObject().setActive(true);
        }
        ++row;
    }
    // Hides the fields left over when this table has fewer seats than there are fields, so no text
    // from an earlier game remains.
    for (; row < seatTexts.size(); ++row)
        if (seatTexts[row]) seatTexts[row]->gameObject().setActive(false);
}

void DiceProofView::openPanel() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    // Recording a roll does not redraw anything, so the panel is brought up to date before it is
    // shown.
    refresh();
    gameObject().setActive(true);
    gameObject().setAsLastSibling();
}

void DiceProofView::closePanel() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    gameObject().setActive(false);
}

} // namespace ludo::match
