#include "offline/rules/DiceBag.hpp"

namespace ludo::rules {

int DiceBag::next(RandomSource& random) {
    for (;;) {
        if (size_ == 0) refill();
        std::size_t i = random.index(size_);
        if (i >= size_) i %= size_; // a misbehaving source must not read past the bag
        const int value = at(i);
        // The counters are read from locals after being stored: read back from the fields, a compiler
        // may join two of them into one wide load of values just written, which waits for the stores.
        if (value == 6) {
            const int sixes = numforsix_ + 1;
            numforsix_ = sixes;
            if (sixes > 2) continue; // a third six in a row: the six stays, draw again
            ++continueNum_;
            ++sequence_;
            remove(6);
            if (--size_ == 0) refill();
            return 6;
        }
        const int sequence = sequence_ + 1;
        const bool noSixYet = continueNum_ == 0;
        sequence_ = sequence;
        numforsix_ = 0;
        if (sequence == 3 && noSixYet) {
            // No six in the first two rolls: the third is a six, and the drawn value stays.
            numforsix_ = 1;
            return 6;
        }
        remove(value);
        if (--size_ == 0) refill();
        return value;
    }
}

} // namespace ludo::rules
