/*
 * Edits by decoding the UTF-8 text into code points, changing that vector and encoding it back, so
 * the caret indexes characters, not bytes. Typed text and text set by a program both go through
 * insertCodePoint, which asks accepts and then checks the limit; typing also needs focus and a
 * writable field. A finished edit reaches changed, which updates the Text and the placeholder
 * before it raises onValueChanged, so a listener sees a display that matches the text. Focus is a
 * single flag that activateInputField and deactivateInputField flip, the latter raising onEndEdit.
 */
#include "engine/ui/InputField.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ludo::engine {

namespace {

// Minimal UTF-8 handling: the field edits by code point; invalid bytes are dropped from input.
struct Decoded {
    char32_t cp;
    std::size_t len; ///< 0 for an invalid sequence (skip one byte)
};

Decoded decode(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    // The lead byte gives the sequence length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A
    // continuation byte, or 0xC0 or 0xC1, gives 0.
    std::size_t len = b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) return {0, 0};
    // The lead byte's payload bits come first, then six bits from each continuation byte. For C3
    // A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t cp = len == 2 ? b0 & 0x1Fu : len == 3 ? b0 & 0x0Fu : b0 & 0x07u;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Two-byte sequences need no overlong test, since leads 0xC0 and 0xC1 were refused above. E0
    // 80 80 decodes to 0, below 0x800, and is refused here.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decode(s, i);
        // Decoding resumes at the next byte, so a stray 0x80 between "a" and "b" costs only itself
        // and both letters survive.
        if (d.len == 0) {
            ++i;
            continue;
        }
        out.push_back(d.cp);
        i += d.len;
    }
    return out;
}

// The inverse of decode: 0x20AC becomes E2 82 AC. The value is not checked here, so callers pass
// code points that decode has produced.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps)
        append(out, c);
    return out;
}

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

int InputField::length() const {
    return static_cast<int>(codePoints(text_).size());
}

void InputField::setCharacterLimit(int limit) {
    // A negative limit becomes 0, which means no limit.
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0) {
        auto cps = codePoints(text_);
        if (static_cast<int>(cps.size()) > characterLimit_) {
            cps.resize(static_cast<std::size_t>(characterLimit_));
            text_ = encode(cps);
            caret_ = std::min(caret_, characterLimit_);
            refreshDisplay();
        }
    }
}

void InputField::setTextComponent(Text* t) {
    textComponent_ = Weak<Text>(t);
    refreshDisplay();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = Weak<Graphic>(g);
    refreshDisplay();
}

std::string InputField::displayText() const {
    if (!masked()) return text_;
    std::string out;
    for (int i = 0, n = length(); i < n; ++i)
        out += asteriskChar;
    return out;
}

void InputField::activateInputField() {
    // A click and a selection both arrive here. The focus test keeps the second call from moving a
    // caret the user has already placed.
    if (!isInteractableNow() || focused_) return;
    focused_ = true;
    caret_ = length();
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that ends the edit again, or a deselect after Enter,
    // returns early and onEndEdit is raised once.
    focused_ = false;
    onEndEdit.raise(text_);
}

void InputField::setCaretPosition(int index) {
    caret_ = std::clamp(index, 0, length());
}

void InputField::insertText(std::string_view typed) {
    if (!focused_ || readOnly) return;
    bool any = false;
    for (char32_t c : codePoints(typed))
        any = insertCodePoint(c) || any;
    // One event covers the whole input, however many characters got in.
    if (any) changed(true);
}

void InputField::editKey(EditKey key) {
    if (!focused_) return;
    auto cps = codePoints(text_);
    const int n = static_cast<int>(cps.size());
    caret_ = std::clamp(caret_, 0, n);
    // Caret keys return from inside the switch and so also work in a read-only field; only a real
    // deletion reaches the encode and the event below.
    switch (key) {
    case EditKey::Left:
        caret_ = std::max(0, caret_ - 1);
        return;
    case EditKey::Right:
        caret_ = std::min(n, caret_ + 1);
        return;
    case EditKey::Home:
        caret_ = 0;
        return;
    case EditKey::End:
        caret_ = n;
        return;
    case EditKey::Enter:
        deactivateInputField();
        return;
    case EditKey::Backspace:
        if (readOnly || caret_ == 0) return;
        // With "abc" and the caret at 2, this erases index 1 and moves the caret to 1, leaving
        // "ac".
        cps.erase(cps.begin() + (caret_ - 1));
        --caret_;
        break;
    case EditKey::Delete:
        if (readOnly || caret_ == n) return;
        cps.erase(cps.begin() + caret_);
        break;
    }
    text_ = encode(cps);
    changed(true);
}

void InputField::onEnable() {
    Selectable::onEnable();
    refreshDisplay();
}

void InputField::onDisable() {
    // Hiding a form is not the user finishing an edit: drop the focus quietly.
    focused_ = false;
    Selectable::onDisable();
}

void InputField::assign(std::string_view text, bool notify) {
    const std::string before = text_;
    // Starting empty with the caret at 0 lets accepts judge each character by what came before it:
    // "12-3" in an IntegerNumber field becomes "123", because a minus is accepted only at the
    // front.
    text_.clear();
    caret_ = 0;
    for (char32_t c : codePoints(text))
        insertCodePoint(c);
    caret_ = focused_ ? length() : 0;
    if (text_ != before) {
        changed(notify);
    } else {
        // contentType and asteriskChar are plain fields that trigger no redraw, so setting an
        // equal text still updates the display.
        refreshDisplay();
    }
}

// Neither redraws nor notifies; the caller does that once after its last character.
bool InputField::insertCodePoint(char32_t c) {
    if (!accepts(c)) return false;
    auto cps = codePoints(text_);
    if (characterLimit_ > 0 && static_cast<int>(cps.size()) >= characterLimit_) return false;
    caret_ = std::clamp(caret_, 0, static_cast<int>(cps.size()));
    cps.insert(cps.begin() + caret_, c);
    ++caret_;
    text_ = encode(cps);
    return true;
}

// The answer depends on the current text and caret as well as on the character, so it has to be
// asked again after each insertion.
bool InputField::accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7F) return false; // one line: no control characters
    const auto cps = codePoints(text_);
    const auto pos = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<int>(cps.size())));
    switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password:
        return true;
    case ContentType::Alphanumeric:
        return isDigit(c) || isAsciiLetter(c);
    case ContentType::Pin:
        return isDigit(c);
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber: {
        const bool hasMinus = !cps.empty() && cps.front() == '-';
        // With "-5" and the caret at 0, a digit and a second minus are both refused.
        if (pos == 0 && hasMinus) return false; // nothing goes in front of the sign
        if (isDigit(c)) return true;
        if (c == '-') return pos == 0;
        if (c == '.' && contentType == ContentType::DecimalNumber)
            return std::find(cps.begin(), cps.end(), U'.') == cps.end();
        return false;
    }
    case ContentType::EmailAddress: {
        if (isDigit(c) || isAsciiLetter(c)) return true;
        if (c == '@') return std::find(cps.begin(), cps.end(), U'@') == cps.end();
        if (c == '.') {
            // Looks at both neighbours of the caret: in "a.b" a dot is refused at caret 1, where
            // one follows, and at caret 2, where one precedes.
            const bool prevDot = pos > 0 && cps[pos - 1] == '.';
            const bool nextDot = pos < cps.size() && cps[pos] == '.';
            return !prevDot && !nextDot;
        }
        return std::u32string_view(U"!#$%&'*+-/=?^_`{|}~").find(c) != std::u32string_view::npos;
    }
    }
    return false;
}

void InputField::changed(bool notify) {
    refreshDisplay();
    if (notify) onValueChanged.raise(text_);
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent_.get()) t->text = displayText();
    // Both targets are weak references, so either may be unset or already destroyed.
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
}

} // namespace ludo::engine
