#include "platform/key_names.h"

#include <SDL2/SDL.h>

#include "platform/sdl_session.h"

namespace platform {
namespace {

KeyLabelSource g_source = nullptr;

}  // namespace

std::string KeyLabel(int usage) {
    if (g_source != nullptr) return g_source(usage);
    if (usage <= SDL_SCANCODE_UNKNOWN || usage >= SDL_NUM_SCANCODES) return {};
    const auto scancode = static_cast<SDL_Scancode>(usage);
    // The layout is only known once video runs; before, the scancode's own name is the US key's.
    const char* name =
        sdl::IsVideoStarted() ? SDL_GetKeyName(SDL_GetKeyFromScancode(scancode)) : SDL_GetScancodeName(scancode);
    return name != nullptr ? std::string(name) : std::string();
}

void SetKeyLabelSource(KeyLabelSource source) {
    g_source = source;
}

}  // namespace platform
