/*
 * Starts SDL's subsystems on demand and tells whether they run. StartVideo and StartControllers
 * bring up the event queue first, and the starts meet in StartPart, which sets SDL's hints once,
 * before the first subsystem comes up.
 */
#include "platform/sdl_session.h"

#include <SDL2/SDL.h>

namespace platform::sdl {
namespace {

bool StartPart(Uint32 flags, std::string* error) {
    static bool hinted = false;
    if (!hinted) {
        hinted = true;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Closing the window is a message of its own; it must not also become a request to quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }
    // SDL counts the starts of a subsystem, so a running one is not started again. Comparing with
    // flags demands every asked bit: joysticks alone do not pass for joysticks and controllers.
    if (SDL_WasInit(flags) == flags) return true;
    if (SDL_InitSubSystem(flags) == 0) return true;
    if (error != nullptr) *error = SDL_GetError();
    return false;
}

}  // namespace

bool StartEvents() {
    return StartPart(SDL_INIT_EVENTS, nullptr);
}

bool StartVideo(std::string& error) {
    return StartEvents() && StartPart(SDL_INIT_VIDEO, &error);
}

bool StartControllers(std::string& error) {
    return StartEvents() && StartPart(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK, &error);
}

bool IsVideoStarted() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool AreControllersStarted() {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
}

}  // namespace platform::sdl
