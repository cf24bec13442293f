// An actor configuration file (".cdr": "actor_type" and "actor_param", Quilm text or binary) of one of
// the game's data actors, set up as a location's configuration sets it up, in the positioned world of
// the game's world tests. What the game makes of it must not depend on the run, and its save must read
// back: the same file set up in two fresh worlds is made in both or refused in both, and both save the
// same record; that record, loaded into the actor, saves the same again (unless a meta-state engine's
// saved leaf shares its name with a later node, which the name then finds).
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "eng/shader_std/module.h"
#include "fuzz/fuzz_input.h"
#include "game/action/meta_state_engine.h"
#include "game/world/positions_fixture.h"
#include "mod/engbase/module.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

// The data actors that stand on their own in this world (a mode "m", the paint's batch manager
// "batches" and program factory "progs").
constexpr std::string_view kTypes[] = {
    "mod_engobj_zantor.lightsource",     "mod_engobj_zantor.letterbox",
    "mod_engobj_zantor.modebase",        "mod_engobj_zantor.deltatimemodifier",
    "mod_action_zantor.fsm_def",         "mod_action_zantor.metastate_engine",
    "mod_action_zantor.criteriacollect", "mod_engobj_zantor.soundmufflervolume",
};

constexpr const char* kSeeds[][2] = {
    {"light.cdr", R"(actor_type "mod_engobj_zantor.lightsource"
actor_param { id 100200 state "world" range 8. multiplier 2. basecolor_red 1. basecolor_green 0.5 basecolor_blue 0.25
  method_mask 0 method_mark 0 method_unmark 0 method_paint 0 method_pre 0 exclude_mask 0 xpos 1. ypos 2. zpos 3.
  xrot 0. yrot 0. zrot 0. bitmapparser_path "" texfactory_path "" shaderprogfactory_path "progs"
  gfxbatchmgr_path "batches" shaderfactory_path "" }
)"},
    {"letterbox.cdr", R"(actor_type "mod_engobj_zantor.letterbox"
actor_param { name "letterbox" pc_normal_screen 0.1 pc_wide_screen 0.2 xbox_normal_screen 0.0 xbox_wide_screen 0.0 }
)"},
    {"modebase.cdr", R"(actor_type "mod_engobj_zantor.modebase" actor_param { id 100100 mode_actor "m" }
)"},
    {"states.cdr", R"(actor_type "mod_action_zantor.metastate_engine"
actor_param { name "avatar_metastate" root_state_groups
  { group_name "stance" states { state_name "relaxed" default 1 }
      { state_name "armed" groups { group_name "guard" states { state_name "high" } { state_name "low" default 1 } } } }
  { group_name "body" groups { group_name "legs" states { state_name "stand" default 1 } { state_name "walk" } } } }
)"},
    {"muffler.cdr", R"(actor_type "mod_engobj_zantor.soundmufflervolume"
actor_param { id 100900 state "world" muffling_type "EXCLUSION" max_muffling 0.8 muffling_per_meter 0.5 zpos 5.0
  xsize 4.0 ysize 3.0 zsize 0.5 }
)"},
};

class ActorWorld final : public PositionsTest {
public:
    ActorWorld() {
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        made.push_back(Make("mod_engbase.stdgfxbatchmgr", "name \"batches\"", "batches"));
        made.push_back(Make("mod_engbase.stdshaderprogfactory", "name \"progs\"", "progs"));
        made.push_back(Make("mod_engobj.mode", "name \"m\" state \"world\" vel 0.5 cyclic 1", "m"));
    }
    void TestBody() override {}

    /// The actor's saved record in the binary form; nothing when the set-up threw its report.
    std::optional<std::vector<std::uint8_t>> Configure(const char* type, v3d_CUtilQlmChunk* param) {
        v3d_FrmActorPtr actor;
        try {
            actor = v3d_FrmCreateActor(env.Get(), "fuzz", type, scope.Get(), param);
        } catch (const v3d_CUtilMsg&) {
            return std::nullopt;
        }
        if (!actor) return std::nullopt;
        made.push_back(actor);
        m_actor = actor.Get();
        return Save();
    }
    std::vector<std::uint8_t> Save() {
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
        m_actor->callObj("fuzz", nullptr, "save", save.Get());
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        v3d_UtilQlmStoreChunk(rec.Handler(), "save", stream.Get(), false, v3d_UtilQlmFormatBinary, save->GetChunk());
        return {stream->GetData().begin(), stream->GetData().end()};
    }
    void Load(const std::vector<std::uint8_t>& bytes) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        stream->SetPos(0);
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "load", stream.Get(), false);
        if (!chunk) std::abort();  // what the actor saved is a chunk
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(chunk, 1);
        m_actor->callObj("fuzz", nullptr, "load", save.Get());
    }

    /// False where a load cannot give back what was saved: a meta-state engine's saved leaf whose name
    /// a later node shares (a name finds the later node), or a name saved twice.
    bool RoundTrips() const {
        const auto* states = dynamic_cast<const zt_CModMetaStateEngine*>(m_actor);
        if (states == nullptr) return true;
        const v3d_CUtilQlmChunkPtr saved = QlmChunk_New();
        states->SaveActiveStates(*saved);
        std::set<std::string> seen;
        for (const v3d_CUtilStr& leaf : saved->FindField("activestates")->m_Strs) {
            const action::MetaStateNode* node = states->GetState(leaf.View());
            if (!seen.insert(std::string(leaf.View())).second || node == nullptr || !node->active ||
                !node->children.empty())
                return false;
        }
        return true;
    }

private:
    v3d_CFrmActor* m_actor = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzWriteSeeds([](const auto& put) {
        for (const auto& [name, text] : kSeeds) put(name, FuzzTextBytes(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    v3d_CUtilQlmChunkPtr root;
    try {
        root = v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz.cdr", stream.Get(), true);
    } catch (const v3d_CUtilMsg&) {
        return 0;
    }
    if (!root) return 0;
    const v3d_CUtilQlmField* typeField = root->FindField("actor_type");
    const v3d_CUtilQlmField* paramField = root->FindField("actor_param");
    if (typeField == nullptr || typeField->m_Strs.GetCount() == 0 || paramField == nullptr ||
        paramField->m_Chunks.GetCount() == 0)
        return 0;
    const std::string type(typeField->m_Strs.GetAt(0).View());
    bool known = false;
    for (const std::string_view each : kTypes) known = known || each == type;
    if (!known) return 0;
    v3d_CUtilQlmChunk* param = paramField->m_Chunks.GetAt(0);

    std::optional<std::vector<std::uint8_t>> first, second;
    {
        ActorWorld world;
        first = world.Configure(type.c_str(), param);
        if (first) {
            const bool roundTrips = world.RoundTrips();
            world.Load(*first);
            if (roundTrips && world.Save() != *first) std::abort();
        }
    }
    {
        ActorWorld world;
        second = world.Configure(type.c_str(), param);
    }
    if (first != second) std::abort();
    return 0;
}
