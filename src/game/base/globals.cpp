#include "game/base/globals.h"

#include "platform/clock.h"

namespace base {

namespace {

GameGlobals StartingGlobals() noexcept {
    GameGlobals values;
    // Speech compares the last skip with the clock, which counts from an arbitrary start.
    values.lastSkipTime = platform::TickCount();
    return values;
}

// process-wide: the game's named record of plain values, which ResetGlobals starts again
GameGlobals g_globals = StartingGlobals();

}  // namespace

GameGlobals& Globals() noexcept {
    return g_globals;
}

void ResetGlobals() noexcept {
    g_globals = StartingGlobals();
}

float DisplayAspectRatio(int aspect, int screenWidth, int screenHeight) noexcept {
    constexpr float k4by3 = 4.0f / 3.0f;
    constexpr float k16by10 = 1.6f;
    constexpr float k16by9 = 16.0f / 9.0f;
    // Between 4:3 and 16:10, and between 16:10 and 16:9.
    constexpr float kBelow16by10 = 1.4666667f;
    constexpr float kBelow16by9 = 1.6888889f;
    switch (aspect) {
        case 0: {
            if (!(screenHeight > 0) || !(screenWidth > 0)) return k4by3;
            const float ratio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
            if (ratio < kBelow16by10) return k4by3;
            if (ratio < kBelow16by9) return k16by10;
            return k16by9;
        }
        case 2: return k16by9;
        case 3: return k16by10;
        default: return k4by3;
    }
}

}  // namespace base
