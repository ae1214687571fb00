/*
 * Keeps the faces shown for each seat and checks them against the seed the table committed to. The
 * commitment and the rolls must be in place before reveal(), which tests the commitment, then the
 * seed's hash, then every face against a replay. The first test that does not hold ends the check
 * through fail(), which stores the reason and the outcome.
 */
#include "match/DiceLedger.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.hpp"
#include "offline/rules/CommittedDice.hpp"

namespace ludo::match {

using rules::CommittedDice;

// Assigning a fresh ledger resets every field, including any added later.
void DiceLedger::clear() {
    *this = DiceLedger{};
}

void DiceLedger::setCommitment(std::string_view hex) {
    if (hex.empty()) return;
    std::string lower(hex);
    // Lower case on both sides keeps the same digits in another case from counting as a change.
    // The unsigned char cast is needed because tolower is undefined for negative values.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (commitment_.empty()) {
        commitment_ = std::move(lower);
    } else if (lower != commitment_ && !commitmentChanged_) {
        commitmentChanged_ = true;
        engine::Log::warn("DiceLedger: the table's dice commitment changed during the match");
    }
}

// The name is updated before the duplicate test, so a repeated roll can still supply it. Rolls
// without an index are always appended, since nothing tells a repeat from a new roll.
void DiceLedger::record(int seat, int index, int face, std::string_view name) {
    Seat& s = seats_[seat];
    if (!name.empty()) s.name = std::string(name);
    if (index >= 0 &&
        std::any_of(s.rolls.begin(), s.rolls.end(), [&](const Roll& r) { return r.index == index; }))
        return;
    s.rolls.push_back({index, face});
}

DiceLedger::Outcome DiceLedger::fail(std::string reason) {
    reason_ = std::move(reason);
    outcome_ = Outcome::failed;
    engine::Log::warn("DiceLedger: dice check failed: {}", reason_);
    return outcome_;
}

DiceLedger::Outcome DiceLedger::reveal(std::string_view seedHex) {
    seed_ = std::string(seedHex);
    reason_.clear();
    if (!committed()) return fail("no commitment was sent at the start");
    const auto commitment = CommittedDice::fromHex(commitment_);
    if (!commitment) return fail("the commitment is not 64 hex digits");
    if (commitmentChanged_) return fail("the commitment changed during the match");
    if (seedHex.empty()) return fail("the seed was not revealed");
    const auto seed = CommittedDice::fromHex(seedHex);
    if (!seed) return fail("the seed is not 64 hex digits");
    if (CommittedDice::commitmentOf(*seed) != *commitment)
        return fail("the seed does not match the commitment");
    for (const auto& [pos, seat] : seats_) {
        std::size_t needed = 0;
        // Finds how far the replay must run. An indexed roll needs index + 1 faces, one without an
        // index counts by its position in the list: indexes 0, 1 and 5 need 6 faces, though only
        // three were recorded.
        for (std::size_t k = 0; k < seat.rolls.size(); ++k)
            needed = std::max(
                needed, seat.rolls[k].index >= 0 ? static_cast<std::size_t>(seat.rolls[k].index) + 1 : k + 1);
        const auto replay = CommittedDice::replay(*seed, pos, needed);
        for (std::size_t k = 0; k < seat.rolls.size(); ++k) {
            const Roll& r = seat.rolls[k];
            // Must follow the same rule as the loop above, which keeps `at` below `needed`.
            const std::size_t at = r.index >= 0 ? static_cast<std::size_t>(r.index) : k;
            if (replay[at] != r.face)
                return fail("seat " + std::to_string(pos) + ", roll " + std::to_string(at + 1) + ": shown " +
                            std::to_string(r.face) + ", the seed gives " + std::to_string(replay[at]));
        }
    }
    outcome_ = Outcome::verified;
    return outcome_;
}

std::vector<int> DiceLedger::counts(const Seat& seat) {
    // Seven slots let a face be its own index; values outside 1 to 6 are left out.
    std::vector<int> c(7, 0);
    for (const Roll& r : seat.rolls)
        if (r.face >= 1 && r.face <= 6) ++c[static_cast<std::size_t>(r.face)];
    return c;
}

} // namespace ludo::match
