// DiceLedger: every face a board was shown, by seat and order, and the check of those faces against a
// table's committed seed once it is revealed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::match {

class DiceLedger {
public:
    struct Roll {
        int index = -1; ///< the roll's number in its seat's stream; -1 when the sender gave none
        int face = 0;
    };
    struct Seat {
        std::string name;
        std::vector<Roll> rolls;
    };
    enum class Outcome { pending, verified, failed };

    void clear();
    /// The commitment as sent (hex text); an empty text keeps the one already known. The first one
    /// counts: a different one later (an operator changing its mind) makes the check fail.
    void setCommitment(std::string_view hex);
    /// A face shown for `seat` (the table's seat position, 0-3). A roll already recorded under the
    /// same index is not recorded twice (a resumed board is told the current roll again).
    void record(int seat, int index, int face, std::string_view name = {});
    /// Checks the faces against `seedHex`: the seed must hash to the commitment and replaying each
    /// seat's bag from it must give every recorded face at its place.
    Outcome reveal(std::string_view seedHex);

    bool committed() const { return !commitment_.empty(); }
    Outcome outcome() const { return outcome_; }
    /// Why the check failed, in words; empty otherwise.
    const std::string& reason() const { return reason_; }
    const std::string& commitment() const { return commitment_; }
    const std::string& seed() const { return seed_; }
    const std::map<int, Seat>& seats() const { return seats_; }
    /// How often each face 1-6 came for a seat (index 0 unused).
    static std::vector<int> counts(const Seat& seat);

private:
    Outcome fail(std::string reason);

    std::string commitment_;
    bool commitmentChanged_ = false;
    std::string seed_;
    std::map<int, Seat> seats_;
    Outcome outcome_ = Outcome::pending;
    std::string reason_;
};

} // namespace ludo::match
