// SdlClipboardService: the desktop's clipboard through SDL (the window must be open).
#pragma once

#include <string>

#include "engine/services/ClipboardService.hpp"

namespace ludo::frontend {

class SdlClipboardService final : public engine::ClipboardService {
public:
    bool copy(const std::string& text) override;
};

} // namespace ludo::frontend
