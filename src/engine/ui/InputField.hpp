// InputField: one line of editable text. While focused (it is the selected object) it takes typed
// text and edit keys from the EventSystem; each change that alters the text raises onValueChanged,
// and leaving the field (Enter, or another object becoming selected) raises onEndEdit.
//
// Characters are counted in code points of the UTF-8 text (limits, caret). The content type filters
// what may be typed (and what a program may set), and the password and pin types show the text
// masked in the field's Text.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::engine {

enum class ContentType { Standard, Alphanumeric, IntegerNumber, DecimalNumber, EmailAddress, Password, Pin };

class InputField : public Selectable {
public:
    const std::string& text() const { return text_; }
    /// Replaces the text as if it were typed into an empty field (filtered and limited); raises
    /// onValueChanged when the result differs.
    void setText(std::string_view text) { assign(text, true); }
    void setTextWithoutNotify(std::string_view text) { assign(text, false); }
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    /// Maximum number of characters; 0 for none. Lowering it cuts the text without notifying.
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int limit);
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    std::string asteriskChar = "*";

    /// The Text that shows the field's content (masked for the password and pin types).
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t);
    /// Shown while the text is empty.
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);
    /// What the field's Text shows.
    std::string displayText() const;
    bool masked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }

    // Focus and caret (the window backend starts text input and places its candidate window here).
    bool isFocused() const { return focused_; }
    /// Takes the keyboard: the caret goes to the end. Refused when not interactable.
    void activateInputField();
    /// Gives the keyboard back and raises onEndEdit (nothing when not focused).
    void deactivateInputField();
    /// Caret index in characters, 0..length.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int index);
    /// Number of characters (code points) in the text.
    int length() const;

    // Editing while focused.
    /// Inserts typed text at the caret, character by character through the filter and the limit.
    void insertText(std::string_view typed);
    void editKey(EditKey key);

protected:
    void onEnable() override;
    void onDisable() override;
    void pointerClick() override { activateInputField(); }
    void select() override { activateInputField(); }
    void deselect() override { deactivateInputField(); }

private:
    void assign(std::string_view text, bool notify);
    /// Inserts one code point at the caret when the filter and the limit allow it.
    bool insertCodePoint(char32_t c);
    bool accepts(char32_t c) const;
    void changed(bool notify);
    void refreshDisplay();

    std::string text_;
    int characterLimit_ = 0;
    int caret_ = 0;
    bool focused_ = false;
    Weak<Text> textComponent_;
    Weak<Graphic> placeholder_;
};

} // namespace ludo::engine
