#include "offline/rules/DiceBag.hpp"

namespace ludo::rules {

int DiceBag::next(RandomSource& random) {
    for (;;) {
        if (size_ == 0) refill();
        std::size_t i = random.index(size_);
        if (i >= size_) i %= size_; // a misbehaving source must not read past the bag
        const int value = at(i);
        if (value == 6) {
            ++numforsix_;
            if (numforsix_ > 2) continue; // a third six in a row: the six stays, draw again
            ++continueNum_;
            ++sequence_;
            --counts_[6];
            if (--size_ == 0) refill();
            return 6;
        }
        ++sequence_;
        numforsix_ = 0;
        if (sequence_ == 3 && continueNum_ == 0) {
            // No six in the first two rolls: the third is a six, and the drawn value stays.
            numforsix_ = 1;
            return 6;
        }
        --counts_[static_cast<std::size_t>(value)];
        if (--size_ == 0) refill();
        return value;
    }
}

} // namespace ludo::rules
