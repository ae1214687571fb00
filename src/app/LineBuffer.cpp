/*
 * Cuts appended bytes at newlines into a queue of finished lines, while an unfinished tail waits
 * for the next append. Once the stream has ended, takeRest is called until it returns none.
 */
#include "app/LineBuffer.hpp"

namespace ludo::app {

void LineBuffer::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto nl = bytes.find('\n');
        const std::string_view part = bytes.substr(0, nl);
        if (!discarding_) {
            // The carriage return still counts here: with a limit of 4, "abcd\r\n" has a part of 5
            // bytes and becomes an overlong line.
            if (current_.size() + part.size() > limit_) {
                current_.clear();
                discarding_ = true;
            } else {
                current_.append(part);
            }
        }
        if (nl == std::string_view::npos) return;
        bytes.remove_prefix(nl + 1);
        if (discarding_) {
            complete_.push_back({{}, true});
            discarding_ = false;
        } else {
            if (!current_.empty() && current_.back() == '\r') current_.pop_back();
            complete_.push_back({std::move(current_), false});
            // A moved-from string has unspecified content, so it is emptied before the next line.
            current_.clear();
        }
    }
}

std::optional<LineBuffer::Line> LineBuffer::take() {
    if (complete_.empty()) return std::nullopt;
    Line line = std::move(complete_.front());
    complete_.pop_front();
    return line;
}

std::optional<LineBuffer::Line> LineBuffer::takeRest() {
    // Queued lines go first, so the unfinished tail comes out last.
    if (auto line = take()) return line;
    if (discarding_) {
        discarding_ = false;
        return Line{{}, true};
    }
    if (current_.empty()) return std::nullopt;
    Line line{std::move(current_), false};
    current_.clear();
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    return line;
}

void LineBuffer::clear() {
    complete_.clear();
    current_.clear();
    discarding_ = false;
}

} // namespace ludo::app
