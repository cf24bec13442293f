// What a character sound costs a frame: its step (the preview, which moves its position actor near the
// listener each frame and picks event 1 every 0.4 s) and the sound engine's choice of the reverb
// environment from the main character's and the active camera's sound volumes. One iteration is one
// frame of 1/60 s; the benchmark fails when a frame allocates. No sound is started, so what is counted
// is the character sound's own work.
#include <benchmark/benchmark.h>

#include <string_view>

#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/ports.h"
#include "game/sound/character_sound.h"
#include "game/sound/sound_driver.h"
#include "support/alloc_count.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr float kFrame = 1.0f / 60;

v3d_CUtilQlmChunkPtr TextChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

class Position final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void callTranslquatf(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, const v3d_FrmTranslQuatf&) override {
        ++moves;
    }
    long long moves = 0;

private:
    v3d_CFrmAdminEntry m_entry;
};

class Character final : public v3d_CFrmActor, public sound::CharacterSoundOwner {
public:
    sound::CharacterSound* GetCharacterSound() const override { return sound.Get(); }
    v3d_CUtilEye<sound::CharacterSound> sound;
};

class Camera final : public v3d_CFrmActor, public sound::SoundEnvironmentHolder {
public:
    int GetSoundEnvironmentSlot() const override { return 1; }
};

class MainCharacterStandIn final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    v3d_CFrmActor* character = nullptr;
};

class CameraStandIn final : public base::CameraSwitchPort {
public:
    v3d_CFrmActor* GetActiveCamera() override { return camera; }
    v3d_CFrmActor* camera = nullptr;
};

void CharacterSoundFrame(benchmark::State& state) {
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    scope->SetEnv(env.Get());
    scope->SetName("client");
    v3d_CUtilPtr<Position> position = new Position;
    position->InitActor(scope.Get(), TextChunk("name \"hero_pos\"").Get());
    v3d_CUtilPtr<sound::CharacterSound> sound = new sound::CharacterSound;
    sound->InitActor(scope.Get(), TextChunk("name \"hero_sound\" selectpos_actor \"hero_pos\"").Get());
    // Event 1 has a player without a group: picked each time, nothing started.
    sound::SoundGroupPlayer_ApplyCfg(sound->GetEventPlayers(), world::Identity(-1), 1, sound::EventSoundCfg{});
    v3d_CUtilPtr<Character> hero = new Character;
    hero->sound = sound.Get();
    v3d_CUtilPtr<Camera> camera = new Camera;
    MainCharacterStandIn mainCharacter;
    mainCharacter.character = hero.Get();
    CameraStandIn cameras;
    cameras.camera = camera.Get();
    base::GamePort<base::MainCharacterPort>::Set(&mainCharacter);
    base::GamePort<base::CameraSwitchPort>::Set(&cameras);
    sound::GetSoundEngState().listener = {1, 2, 3, 0, 0, 0, 1};
    sound->call(v3d_CUtilStr("bench"), nullptr, "start_preview");
    sound->Action(kFrame);

    int environment = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            sound->Action(kFrame);
            environment = sound::SoundEng_ChooseEnvironment();
            benchmark::DoNotOptimize(environment);
        }
    }
    base::GamePort<base::MainCharacterPort>::Clear(&mainCharacter);
    base::GamePort<base::CameraSwitchPort>::Clear(&cameras);
    if (position->moves != static_cast<long long>(state.iterations()) + 1)
        state.SkipWithError("the preview did not move the position each frame");
    if (environment != 1) state.SkipWithError("the camera's slot was not chosen");
}
BENCHMARK(CharacterSoundFrame)->Unit(benchmark::kNanosecond);

}  // namespace
