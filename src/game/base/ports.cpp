/*
 * Takes out the set implementations, so that each port answers with its defaults again.
 */
#include "game/base/ports.h"

#include "game/base/lighting_port.h"

namespace base {

void ResetPorts() noexcept {
    GamePort<MainCharacterPort>::Set(nullptr);
    GamePort<LoadingScreenPort>::Set(nullptr);
    GamePort<TextPort>::Set(nullptr);
    GamePort<SubtitlePort>::Set(nullptr);
    GamePort<VoicePort>::Set(nullptr);
    GamePort<CameraSwitchPort>::Set(nullptr);
    GamePort<MinigamePort>::Set(nullptr);
    GamePort<PreferencesPort>::Set(nullptr);
    GamePort<StoryPort>::Set(nullptr);
    GamePort<InventoryDisplayPort>::Set(nullptr);
    GamePort<FrontEndScreensPort>::Set(nullptr);
    GamePort<LightingPort>::Set(nullptr);
    // The default port keeps its cube between calls. Only after Set(nullptr) does Get answer that
    // default rather than an owner's port.
    GamePort<LightingPort>::Get().Reset();
}

}  // namespace base
