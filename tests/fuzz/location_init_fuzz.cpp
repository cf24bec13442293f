// The location set-up as a location's configuration makes it: the input is the parameter chunk of
// "mod_engobj_zantor.locationinit" (Quilm, text or binary), set up over a world state reached as
// "/client/state_world" with the sound layer on the loop-back device, then torn down. What it makes
// must match what the chunk says, and the tear-down must take all of it away:
// - one placement point a name, each with a position and an instance on it exactly when seven floats
//   of its own are there, standing at its first three;
// - "select_pos" picks the first point of the name (one past the last for none) and "get_posobj"
//   answers that point's position;
// - each ambient sound entry made at most the sound of its own id, which is in the table;
// - after the tear-down no point, event default, preloaded file or ambient sound of the location is
//   left.
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "game/base/ports.h"
#include "game/location/location_init.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "game/sound/sound_group.h"
#include "game/world/locations_fixture.h"
#include "platform/audio/output.h"
#include "platform/audio/wav.h"
#include "util/quilm/load_store.h"

namespace {

constexpr const char* kSeed = R"(sound_group_list 1 2 env_slot_0 "STONEROOM" env_slot_1 "GENERIC" env_slot_2 "CAVE"
soundlevel_music 0.5 soundlevel_combat 0.25
sound_defaults { event 1 sound_group 1 sound_level 0.8 reverb_level 0.3 occlusion_level 0.1 }
placement_point_names "gate" "well" "gate" "tower"
placement_point_transfs 1.0 2.0 3.0 0.0 0.0 0.6 0.8  4.0 5.0 6.0 0.0 0.0 0.0 1.0  7.0 8.0 9.0 0.0 0.0 0.0 1.0  1.0 1.0
bpr_files "anim/b.bpr" waves "sound/wind.wav"
ambient_sounds { id 100470 wave "sound/wind.wav" soundclass 1 volume 0.8 looped 1 enable 1 reverb_dry 1.0
                 reverb_wet 0.2 no_stream 1 }
               { id 100471 wave "sound/other.wav" soundclass 0 volume 0.5 looped 0 enable 0 reverb_dry 1.0
                 reverb_wet 0.0 no_stream 0 }
lockpick_game 1 hacking_game 0
)";

/// "/client": hands out its children by name.
class ClientNode final : public v3d_CFrmActor {
public:
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CFrmAdminEntry entry;
};

/// The one field of that name when it holds only values of one kind, else null.
const v3d_CUtilQlmField* Plain(const v3d_CUtilQlmChunk& chunk, const char* name, bool strs) {
    const v3d_CUtilQlmField* field = nullptr;
    for (const v3d_CUtilQlmFieldPtr& each : chunk.m_Fields) {
        if (each == nullptr || !(each->m_Name == name)) continue;
        if (field != nullptr) return nullptr;
        field = each.Get();
    }
    if (field == nullptr || field->m_Chunks.GetCount() != 0 || field->m_Ints.GetCount() != 0) return nullptr;
    if (strs ? field->m_Floats.GetCount() != 0 : field->m_Strs.GetCount() != 0) return nullptr;
    return field;
}

class Location final : public LocationsTest {
public:
    Location() {
        client = new ClientNode;
        client->SetEnv(env.Get());
        client->SetName("client");
        client->children["state_world"] = world.Get();
        scope->Register("fuzz", client->entry, "client", client.Get());
        files->files["sound/wind.wav"] = WindWav();
    }
    void TestBody() override {}

    void Run(v3d_CUtilQlmChunk& param) {
        rec.errors.clear();
        const int ambientsBefore = sound::AmbientSound_TableCount();

        v3d_FrmActorPtr location;
        try {
            location = v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.locationinit", scope.Get(), &param);
        } catch (const v3d_CUtilMsg&) {
            return;
        }
        auto* set = dynamic_cast<location::LocationInit*>(location.Get());
        if (set == nullptr) std::abort();
        CheckPoints(*set, param);
        CheckAmbients(*set);

        location->DoneActor();
        if (set->GetPointCount() != 0 || !sound::SoundEng_EventDefaults().empty() ||
            location::LocationInit_PreloadedSoundCount() != 0 || !location::LocationInit_PreloadedAnimations().empty())
            std::abort();
        for (const int id : set->GetAmbientIds())
            if (id != -1 && sound::AmbientSound_Find(id) != nullptr) std::abort();
        if (sound::AmbientSound_TableCount() != ambientsBefore) std::abort();
    }

private:
    /// A twentieth of a second of 16-bit mono PCM.
    static std::vector<std::uint8_t> WindWav() {
        std::vector<std::int16_t> samples(1102);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 32) * 800 - 12800);
        return platform::audio::WritePcmWav(samples, 1, 22050);
    }

    void CheckPoints(location::LocationInit& set, const v3d_CUtilQlmChunk& param) {
        const int count = set.GetPointCount();
        for (int k = 0; k < count; ++k) {
            if ((set.GetPointPos(k) == nullptr) != (set.GetPointInst(k) == nullptr)) std::abort();
            if (set.GetPointInst(k) != nullptr && set.GetPointInst(k)->GetPos() != set.GetPointPos(k)) std::abort();
        }
        const v3d_CUtilQlmField* names = Plain(param, "placement_point_names", true);
        const v3d_CUtilQlmField* transfs = Plain(param, "placement_point_transfs", false);
        if (names == nullptr) return;
        if (count != names->m_Strs.GetCount()) std::abort();
        const int floats = transfs != nullptr ? transfs->m_Floats.GetCount() : 0;
        for (int k = 0; transfs != nullptr && k < count; ++k) {
            v3d_CEngPos* pos = set.GetPointPos(k);
            if ((pos != nullptr) != (7 * (k + 1) <= floats)) std::abort();
            if (pos == nullptr) continue;
            const float* f = transfs->m_Floats.GetData() + 7 * k;
            const v3d_EngTranslQuatf t = pos->GetTransf();
            // Compared as bits: a NaN stands where it was put too.
            const float got[3] = {t.t.x, t.t.y, t.t.z};
            for (int c = 0; c < 3; ++c)
                if (std::memcmp(&got[c], &f[c], sizeof(float)) != 0) std::abort();
            if (!pos->GetEnable()) std::abort();
        }
        for (int k = 0; k <= count; ++k) {
            const v3d_CUtilStr name = k < count ? names->m_Strs.GetAt(k) : v3d_CUtilStr("\x01none");
            set.callStr("fuzz", nullptr, "select_pos", name);
            int first = count;
            for (int j = 0; j < count; ++j)
                if (names->m_Strs.GetAt(j) == name) {
                    first = j;
                    break;
                }
            if (set.GetSelected() != first) std::abort();
            const v3d_FrmObjPtr answer = set.objCall("fuzz", nullptr, "get_posobj");
            if (answer.Get() != (first < count ? set.GetPointPos(first) : nullptr)) std::abort();
        }
    }

    static void CheckAmbients(const location::LocationInit& set) {
        std::set<int> ids;
        for (const int id : set.GetAmbientIds()) {
            if (id == -1) continue;
            if (!ids.insert(id).second || sound::AmbientSound_Find(id) == nullptr) std::abort();
        }
    }

    v3d_CUtilPtr<ClientNode> client;
};

}  // namespace

/// One world and one sound engine for every input: each set-up is torn down before the next.
Location& World() {
    static Location& location = *[] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!platform::audio::OpenOutput(platform::audio::OutputKind::Loopback)) std::abort();
        if (!sound::SoundEng_StartUp(sound::kSpeakersStereo)) std::abort();
        auto* made = new Location;
        // The sound layer's thread stops before the process's statics go.
        std::atexit([] {
            sound::SoundEng_Reset();
            platform::audio::CloseOutput();
        });
        return made;
    }();
    return location;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzWriteSeeds([](const auto& put) { put("location.qlm", FuzzTextBytes(kSeed)); });
    // Built here, so that no input's time limit pays for it.
    (void)World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Location& location = World();
    MsgRecorder rec;
    const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    v3d_CUtilQlmChunkPtr param;
    try {
        param = v3d_UtilQlmLoadChunk(rec.Handler(), "location.qlm", stream.Get(), true);
    } catch (const v3d_CUtilMsg&) {
        return 0;
    }
    if (!param) return 0;
    location.Run(*param);
    sound::AmbientSound_ResetTable();
    sound::SoundGroup_Reset();
    location::LocationInit_Reset();
    return 0;
}
