/*
 * Gives access to the front end's shared values and to the single request in the game's globals,
 * where a later post overwrites one not yet performed.
 */
#include "game/frontend/front_end_values.h"

#include "game/base/globals.h"
#include "game/base/singletons.h"

namespace frontend {

FrontEndValues& FrontEndShared() {
    return *base::GameSingleton<FrontEndValues>::Get();
}

FrontEndValues* FindFrontEndShared() noexcept {
    return base::GameSingleton<FrontEndValues>::Find();
}

void PostFrontEndRequest(int code) noexcept {
    base::Globals().frontEnd.FrontEndRequest = static_cast<base::FrontEndCode>(code);
}

int GetFrontEndRequest() noexcept {
    return static_cast<int>(base::Globals().frontEnd.FrontEndRequest);
}

}  // namespace frontend
