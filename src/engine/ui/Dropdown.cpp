/*
 * Keeps a list of texts, a chosen index and a caption in step: changes to any of them end in
 * refreshShownValue(). setValue() and taps go through set(), the one place that notifies.
 */
#include "engine/ui/Dropdown.hpp"

#include <algorithm>

namespace ludo::engine {

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // The old index is kept where it still fits: index 4 with 3 new options becomes 2, without
    // notifying.
    value_ = options_.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

std::string Dropdown::captionValue() const {
    if (value_ < 0 || value_ >= static_cast<int>(options_.size())) return {};
    return options_[static_cast<std::size_t>(value_)];
}

void Dropdown::setCaptionText(Text* t) {
    caption_ = Weak<Text>(t);
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* t = caption_.get()) t->text = captionValue();
}

void Dropdown::onEnable() {
    Selectable::onEnable();
    refreshShownValue();
}

void Dropdown::pointerClick() {
    if (options_.empty()) return;
    // With 3 options, index 2 steps to 3 % 3 = 0; the check above prevents a modulo by zero.
    setValue((value_ + 1) % static_cast<int>(options_.size()));
}

void Dropdown::set(int index, bool notify) {
    const int clamped = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    const bool changed = clamped != value_;
    value_ = clamped;
    refreshShownValue();
    // Raised last, so handlers see the new value and caption.
    if (changed && notify) onValueChanged.raise(value_);
}

} // namespace ludo::engine
