// Dropdown: a choice among texts. It shows the chosen option in its caption; a tap steps to the next
// option (wrapping), which keeps it usable by touch, by the window and by the automation driver
// without a pop-up list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::engine {

class Dropdown : public Selectable {
public:
    const std::vector<std::string>& options() const { return options_; }
    void setOptions(std::vector<std::string> options);
    void addOptions(const std::vector<std::string>& more);
    /// Removes every option; the value goes back to 0 without notifying.
    void clearOptions();

    /// Index of the chosen option (0 when there are none).
    int value() const { return value_; }
    /// Chooses option `index` (clamped to the options); raises onValueChanged when it changed.
    void setValue(int index) { set(index, true); }
    void setValueWithoutNotify(int index) { set(index, false); }
    Event<int> onValueChanged;

    /// The text of the chosen option, or "" without options.
    std::string captionValue() const;
    Text* captionText() const { return caption_.get(); }
    void setCaptionText(Text* t);
    /// Writes the chosen option into the caption.
    void refreshShownValue();

protected:
    void onEnable() override;
    void pointerClick() override;

private:
    void set(int index, bool notify);

    std::vector<std::string> options_;
    int value_ = 0;
    Weak<Text> caption_;
};

} // namespace ludo::engine
