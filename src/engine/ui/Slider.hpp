// Slider: a value 0..1 shown by a fill image (a progress bar). The fill is a child's Image whose fill
// amount follows the value; the bar itself takes no input.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class Image;

class Slider : public Component {
public:
    float value() const { return value_; }
    /// Clamped to 0..1 (NaN counts as 0); raises onValueChanged when it changed.
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    Event<float> onValueChanged;

    /// The image that shows the value (borrowed; usually a child named "Fill").
    Image* fillImage() const { return fill_.get(); }
    void setFillImage(Image* image);

private:
    void set(float v, bool notify);
    void showValue();

    float value_ = 0;
    Weak<Image> fill_;
};

} // namespace ludo::engine
