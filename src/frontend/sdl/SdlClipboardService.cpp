/*
 * Notes the text in the process's service record before handing it to SDL, so a copy that the
 * desktop refuses is recorded as well.
 */
#include "frontend/sdl/SdlClipboardService.hpp"

#include <SDL.h>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

bool SdlClipboardService::copy(const std::string& text) {
    engine::ServiceRecord::process().record("clipboard", "copy", {{"text", text}});
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::Log::warn("Clipboard: the desktop refused the text ({})", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace ludo::frontend
