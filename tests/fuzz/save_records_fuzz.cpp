// The saved records of the world's saving actors, as a load hands them over: the input is a save's
// chunk in the binary form, with a record for the position register, the object manager (positioned
// objects and a mode object), the wind, the delta-time modifier, the letterbox, the meta-state
// engine and a state machine. Each record goes to its actor in a positioned world, as the test of damaged saves builds
// it; the world then runs a frame. What the actors save after that must load back to the same save:
// a load keeps nothing it would not write, and loses nothing it wrote.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game/modules.h"
#include "fuzz/fuzz_input.h"
#include "game/action/fsm_actors.h"
#include "game/base/globals.h"
#include "game/world/delta_time_modifier.h"
#include "game/world/mode_base.h"
#include "game/world/positions_fixture.h"
#include "game/world/wind_manager.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

// The meta-state engine's tree: groups with and without defaults, a group within a state and
// groups within a group.
constexpr const char* kStates = R"(name "metastates"
root_state_groups
    { group_name "stance" states
        { state_name "relaxed" default 1 }
        { state_name "armed" groups { group_name "guard" states { state_name "high" } { state_name "low" default 1 } } } }
    { group_name "mood" states { state_name "calm" } { state_name "angry" } }
    { group_name "body" groups
        { group_name "legs" states { state_name "stand" default 1 } { state_name "walk" } }
        { group_name "arms" states { state_name "idle" } { state_name "busy" } } })";

// The state machine's definition: "idle" is the default, then walk and run.
constexpr const char* kModes = R"(name "modes" default "idle"
states { name "walk" next "run" "idle" "walk" } { name "run" next "walk" } { name "idle" next "walk" })";

/// The world of the damaged-save test: four positions (one moved, one disabled, one re-parented),
/// holders and positioned objects on them, a mode object, wind, a time modifier, a letterbox half
/// shown, a meta-state engine with states other than its defaults active and a state machine with
/// two states on its stack.
class SavedWorld final : public PositionsTest {
public:
    SavedWorld() {
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        modifier = Make("mod_engobj_zantor.deltatimemodifier", "name \"deltatimemodifier\"");
        letterbox = Make("mod_engobj_zantor.letterbox",
                         "name \"letterbox\" pc_normal_screen 0.1 pc_wide_screen 0.2 xbox_normal_screen 0.0 "
                         "xbox_wide_screen 0.0",
                         "letterbox");
        states = Make("mod_action_zantor.metastate_engine", kStates, "metastates");
        made.push_back(Make("mod_action_zantor.fsm_def", kModes, "modes"));
        fsm = Make("mod_action_zantor.fsm", "name \"machine\" def_actor \"modes\"", "machine");
        made.push_back(fsm);
        made.push_back(letterbox);
        made.push_back(states);
        for (int i = 0; i < 4; ++i) {
            positions.push_back(NewPos("p", static_cast<float>(i)));
            const std::string holder = "h" + std::to_string(i);
            holders.push_back(Holder(holder.c_str(), positions.back().Get()));
            Positioned(100001 + i, holder.c_str())->SetAlpha(0.5f);
        }
        made.push_back(Make("mod_engobj.mode", "name \"m\" state \"world\" vel 0.5 cyclic 1", "m"));
        made.push_back(Make("mod_engobj_zantor.modebase", "id 100100 mode_actor \"m\""));
        WindManager::Get()->forceMax = {1, 0, 0};
        WindManager::Get()->Action(1.0f);
        Globals().timeAdjustment = 0.5f;
        positions[1]->SetTransf(Moved(7, 0, 0));
        positions[2]->SetEnable(false);
        positions[3]->SetParentAt(0, positions[0].Get());
        letterbox->call("fuzz", nullptr, "show");
        letterbox->Action(1.0f);
        const v3d_CUtilPtr<SaveGame> active = new SaveGame(1);
        v3d_CUtilQlmField* leaves = QlmChunk_GetOrAddField(active->GetChunk(), "activestates");
        leaves->m_Strs.PushBack(v3d_CUtilStr("high"));
        leaves->m_Strs.PushBack(v3d_CUtilStr("walk"));
        states->callObj("fuzz", nullptr, "load", active.Get());
        if (auto* machine = dynamic_cast<zt_CModFSM*>(fsm.Get())) {
            machine->GetFSM().PushState("walk");
            machine->GetFSM().PushState("run");
        }
        holders[1]->callObj("fuzz", nullptr, "set_posobj", positions[2].Get());
    }
    void TestBody() override {}

    std::vector<std::uint8_t> Save() {
        const v3d_CUtilPtr<SaveGame> file = new SaveGame(1);
        for (const auto& [record, actor] : Savers()) {
            const v3d_CUtilPtr<SaveGame> part = new SaveGame(1);
            actor->callObj("fuzz", nullptr, "save", part.Get());
            v3d_UtilQlmAddChunkField(file->GetChunk(), record, part->GetChunkPtr());
        }
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        v3d_UtilQlmStoreChunk(rec.Handler(), "save", stream.Get(), false, v3d_UtilQlmFormatBinary, file->GetChunk());
        return {stream->GetData().begin(), stream->GetData().end()};
    }

    /// Hands each record to its actor, as the save-game manager does with a chunk it could read; false
    /// for bytes that are no chunk, which the manager refuses before any actor sees them.
    bool Load(std::span<const std::uint8_t> bytes) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        stream->SetPos(0);
        v3d_CUtilQlmChunkPtr file;
        try {
            file = v3d_UtilQlmLoadChunk(rec.Handler(), "load", stream.Get(), false);
        } catch (const v3d_CUtilMsg&) {
            return false;
        }
        if (!file) return false;
        for (const auto& [record, actor] : Savers()) {
            const v3d_CUtilPtr<SaveGame> part = new SaveGame(QlmReadChunk(file.Get(), record), 1);
            actor->callObj("fuzz", nullptr, "load", part.Get());
        }
        return true;
    }
    void Frame() {
        for (const v3d_FrmActorPtr& actor : made) actor->Action(0.02f);
        WindManager::Get()->Action(0.02f);
    }

private:
    std::vector<std::pair<const char*, v3d_CFrmActor*>> Savers() const {
        return {{"positions", &*PositionRegister::Get()},
                {"objects", manager.Get()},
                {"wind", WindManager::Get()},
                {"modifier", modifier.Get()},
                {"letterbox", letterbox.Get()},
                {"states", states.Get()},
                {"fsm", fsm.Get()}};
    }

    v3d_FrmActorPtr modifier;
    v3d_FrmActorPtr letterbox;
    v3d_FrmActorPtr states;
    v3d_FrmActorPtr fsm;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_FrmActorPtr> holders;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The world's own save.
    FuzzWriteSeeds([](const auto& put) {
        SavedWorld world;
        put("world.sav", world.Save());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One world for every input, set back by loading its own save first: building it takes longer
    // than the loads.
    static SavedWorld& world = *new SavedWorld;
    static const std::vector<std::uint8_t> intact = world.Save();
    if (!world.Load(intact)) std::abort();
    if (!world.Load(FuzzBytes(data, size))) return 0;
    world.Frame();
    // What the load and a frame left is saved; that save loads back to itself.
    const std::vector<std::uint8_t> saved = world.Save();
    if (!world.Load(saved)) std::abort();
    if (world.Save() != saved) std::abort();
    return 0;
}
