#include "game/frontend/front_end_values.h"

#include "game/base/globals.h"
#include "game/base/singletons.h"

FrontEndValues& FrontEndShared() {
    return *GameSingleton<FrontEndValues>::Get();
}

FrontEndValues* FindFrontEndShared() noexcept {
    return GameSingleton<FrontEndValues>::Find();
}

void PostFrontEndRequest(int code) noexcept {
    Globals().frontEnd.FrontEndRequest = static_cast<FrontEndCode>(code);
}

int GetFrontEndRequest() noexcept {
    return static_cast<int>(Globals().frontEnd.FrontEndRequest);
}
