#include "offline/rules/DiceBag.hpp"

namespace ludo::rules {

void DiceBag::refill() {
    numbers_ = kFill;
    size_ = numbers_.size();
}

void DiceBag::removeAt(std::size_t i) {
    // Order inside the bag does not matter for a uniform draw, but keeping it makes the bag's contents
    // easy to follow in tests.
    for (std::size_t k = i + 1; k < size_; ++k)
        numbers_[k - 1] = numbers_[k];
    --size_;
}

int DiceBag::next(RandomSource& random) {
    for (;;) {
        if (size_ == 0) refill();
        std::size_t i = random.index(size_);
        if (i >= size_) i %= size_; // a misbehaving source must not read past the bag
        const int value = numbers_[i];
        if (value == 6) {
            ++numforsix_;
            if (numforsix_ > 2) continue; // a third six in a row: the six stays, draw again
            ++continueNum_;
            ++sequence_;
            removeAt(i);
            if (size_ == 0) refill();
            return 6;
        }
        ++sequence_;
        numforsix_ = 0;
        if (sequence_ == 3 && continueNum_ == 0) {
            // No six in the first two rolls: the third is a six, and the drawn value stays.
            numforsix_ = 1;
            return 6;
        }
        removeAt(i);
        if (size_ == 0) refill();
        return value;
    }
}

} // namespace ludo::rules
