#include "game/base/globals.h"

namespace {

GameGlobals g_globals;

}  // namespace

GameGlobals& Globals() noexcept {
    return g_globals;
}

void ResetGlobals() noexcept {
    g_globals = GameGlobals{};
}
