// HeadlessClipboardService: keeps what was copied, and records the copy.
#pragma once

#include <string>

#include "engine/services/ClipboardService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

class HeadlessClipboardService final : public engine::ClipboardService {
public:
    bool copy(const std::string& text) override {
        copied = text;
        engine::ServiceRecord::process().record("clipboard", "copy", {{"text", text}});
        return true;
    }

    std::string copied;
};

} // namespace ludo::frontend
