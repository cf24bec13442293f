#include "game/base/ports.h"

void ResetPorts() noexcept {
    GamePort<MainCharacterPort>::Set(nullptr);
    GamePort<LoadingScreenPort>::Set(nullptr);
    GamePort<TextPort>::Set(nullptr);
    GamePort<SubtitlePort>::Set(nullptr);
    GamePort<VoicePort>::Set(nullptr);
    GamePort<CameraSwitchPort>::Set(nullptr);
    GamePort<PreferencesPort>::Set(nullptr);
}
