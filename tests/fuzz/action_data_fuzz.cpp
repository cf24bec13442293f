// The action module's data as its actors read it from configuration: the input is one Quilm chunk (text
// or binary) whose "fsm_def", "criteria" and "metastates" chunks are the parameters of a state
// machine's definition, a criteria collector and a meta-state engine, and whose "conditions" strings
// are evaluated against the collector's map, as the animation packages and scripts do; "visemes" names
// the lip-sync packages a character looks up. What each actor makes of its chunk must hold together:
// - the definition's states are distinct, its default and every "next" lie inside it, and a machine on
//   it takes every listed transition and saves what loads back to the same state and stack;
// - each manual criterion that the collector accepted answers the value its last entry gave;
// - every state the meta-state engine activates by name is active, and its saved leaves, loaded into a
//   fresh engine of the same chunk, save the same (where no two nodes share a saved name);
// - a condition answers the same every time it is asked, quiet or not;
// - a viseme name maps to a mouth channel from 1 to 12 or to none.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "game/action/condition.h"
#include "game/action/criteria_collector.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/action/viseme_groups.h"
#include "game/base/reset.h"
#include "game/character/character.h"
#include "game/world/save_game.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"

namespace {

constexpr const char* kSeed = R"seed(fsm_def { name "modes" default "idle"
    states { name "walk" next "run" "idle" "walk" on_exit { actor "modes" cmd "hide" except_states "run" } }
           { name "run" next "walk" on_enter { actor "modes" cmd "set_mode" param "dash" call_on_load 1 } }
           { name "idle" next "walk" } }
criteria { name "criteria" manualmaps { collection "stance" key "armed" val 1 } { collection "speed" key "now" val 3 }
    { collection "stance" key "armed" val 0 } }
metastates { name "metastates" root_state_groups
    { group_name "stance" states { state_name "relaxed" default 1 }
        { state_name "armed" groups { group_name "guard" states { state_name "high" } { state_name "low" default 1 } } } }
    { group_name "body" groups { group_name "legs" states { state_name "stand" default 1 } { state_name "walk" } }
        { group_name "arms" states { state_name "idle" } { state_name "busy" } } } }
conditions "speed:now >2.5 & !(stance:armed | [weapon state]:drawn)" "stance:armed <>0 | (speed:now =<1)" "((("
visemes "lipsync_aa-ao-ow" "lipsync_mouth closed" "lipsync_m-b-p-x" "lipsync_x" "walk"
)seed";

const v3d_CUtilQlmChunk* ChunkOf(const v3d_CUtilQlmChunk* root, const char* name) {
    const v3d_CUtilQlmField* field = root->FindField(name);
    return field != nullptr && field->m_Chunks.GetCount() > 0 ? field->m_Chunks.GetAt(0) : nullptr;
}

class Scope {
public:
    Scope() {
        env->SetMsgHandler(rec.Handler());
        disp->Admit(rec.Handler(), "fuzz", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
    }
    ~Scope() {
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
    }
    /// The actor of the type over the chunk, or null when the set-up threw its report.
    template <class T>
    T* Make(const char* type, const v3d_CUtilQlmChunk* param) {
        v3d_FrmActorPtr actor;
        try {
            actor = v3d_FrmCreateActor(env.Get(), "fuzz", type, scope.Get(), const_cast<v3d_CUtilQlmChunk*>(param));
        } catch (const v3d_CUtilMsg&) {
            return nullptr;
        }
        if (!actor) return nullptr;
        made.push_back(actor);
        T* typed = dynamic_cast<T*>(actor.Get());
        if (typed == nullptr) std::abort();
        return typed;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    std::vector<v3d_FrmActorPtr> made;
};

/// The one field of that name, null when there is none or more than one.
const v3d_CUtilQlmField* Only(const v3d_CUtilQlmChunk* chunk, const char* name) {
    const v3d_CUtilQlmField* found = nullptr;
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (field == nullptr || !(field->m_Name == name)) continue;
        if (found != nullptr) return nullptr;
        found = field.Get();
    }
    return found;
}

/// True when the field holds that many ints and strings and nothing else.
bool HoldsOnly(const v3d_CUtilQlmField& field, int ints, int strs) {
    return field.m_Ints.GetCount() == ints && field.m_Strs.GetCount() == strs && field.m_Floats.GetCount() == 0 &&
           field.m_Chunks.GetCount() == 0;
}

std::vector<zt_StateIndex> Stack(const zt_CFSM& fsm) {
    return {fsm.GetStack().begin(), fsm.GetStack().end()};
}

void CheckMachine(Scope& scope, const v3d_CUtilQlmChunk* param) {
    auto* defActor = scope.Make<zt_CModFSMDef>("mod_action_zantor.fsm_def", param);
    if (defActor == nullptr || !defActor->GetDefinition()) return;
    const zt_FSMDefPtr def = defActor->GetDefinition();
    const int count = def->GetStateCount();
    if (count > zt_CFSMDef::kMaxStates) std::abort();
    if (count > 0 && !def->IsValidIndex(def->GetDefaultState())) std::abort();
    for (int i = 0; i < count; ++i) {
        const zt_CState& state = def->GetState(i);
        if (state.index != i || def->FindState(state.name.View()) != i) std::abort();
        for (const zt_StateIndex next : state.next)
            if (!def->IsValidIndex(next)) std::abort();
    }
    if (count == 0) return;
    const v3d_CUtilPtr<zt_CFSM> machine = new zt_CFSM;
    machine->SetDefinition(def);
    if (machine->GetCurrentIndex() != def->GetDefaultState()) std::abort();
    // Every listed transition of the states the walk reaches, pushing as it goes.
    for (int step = 0; step < 64; ++step) {
        const zt_CState& here = def->GetState(machine->GetCurrentIndex());
        if (here.next.empty()) break;
        const zt_StateIndex next = here.next[static_cast<std::size_t>(step) % here.next.size()];
        const zt_FSMResult result = machine->PushState(def->GetState(next).name.View());
        if (result != zt_FSMResult::Changed && result != zt_FSMResult::AlreadyThere) std::abort();
        if (machine->GetCurrentIndex() != next) std::abort();
    }
    const v3d_CUtilQlmChunkPtr saved = QlmChunk_New();
    machine->Save(*saved);
    const v3d_CUtilPtr<zt_CFSM> loaded = new zt_CFSM;
    loaded->SetDefinition(def);
    loaded->Load(*saved);
    if (loaded->GetCurrentIndex() != machine->GetCurrentIndex() || Stack(*loaded) != Stack(*machine)) std::abort();
    // A load the definition refuses changes nothing.
    const v3d_CUtilQlmChunkPtr outside = QlmChunk_New();
    v3d_UtilQlmAddIntField(outside.Get(), "state", count);
    loaded->Load(*outside);
    if (loaded->GetCurrentIndex() != machine->GetCurrentIndex() || Stack(*loaded) != Stack(*machine)) std::abort();
    while (machine->PopState() != zt_FSMResult::NotAllowed) {
    }
}

zt_CUtilCritMap* CheckCriteria(Scope& scope, const v3d_CUtilQlmChunk* param) {
    auto* collector = scope.Make<zt_CModCriteriaCollector>("mod_action_zantor.criteriacollect", param);
    if (collector == nullptr) return nullptr;
    auto* map = dynamic_cast<zt_CUtilCritMap*>(collector->objCall("fuzz", nullptr, "get_criteria_map").Get());
    if (map == nullptr) return nullptr;
    // Each manual entry that reads whole, its last value; only where no other kind of collection may
    // have the name (which keeps its values and reports).
    std::map<std::pair<std::string, std::string>, int> wanted;
    bool other = false, unclear = false;
    int manualFields = 0;
    for (int f = 0; f < param->m_Fields.GetCount(); ++f) {
        const v3d_CUtilQlmField* field = param->m_Fields.GetAt(f);
        if (field == nullptr) continue;
        if (field->m_Name == "collectmaps" || field->m_Name == "collectmapsdirect") other = true;
        if (!(field->m_Name == "manualmaps")) continue;
        // One list of chunks: a field that holds anything else is refused as a whole.
        if (manualFields++ > 0) unclear = true;
        if (!HoldsOnly(*field, 0, 0)) continue;
        for (int c = 0; c < field->m_Chunks.GetCount(); ++c) {
            const v3d_CUtilQlmChunk* entry = field->m_Chunks.GetAt(c);
            const v3d_CUtilQlmField* collection = Only(entry, "collection");
            const v3d_CUtilQlmField* key = Only(entry, "key");
            const v3d_CUtilQlmField* val = Only(entry, "val");
            const bool names =
                collection != nullptr && key != nullptr && HoldsOnly(*collection, 0, 1) && HoldsOnly(*key, 0, 1);
            if (!names) {
                // Which value it names is the reader's affair: nothing is checked.
                unclear = true;
                continue;
            }
            const std::pair<std::string, std::string> name{std::string(collection->m_Strs.GetAt(0).View()),
                                                           std::string(key->m_Strs.GetAt(0).View())};
            if (val == nullptr || !HoldsOnly(*val, 1, 0) || name.first.empty() || name.second.empty()) {
                wanted.erase(name);
                continue;
            }
            wanted[name] = val->m_Ints.GetAt(0);
        }
    }
    if (!other && !unclear)
        for (const auto& [name, value] : wanted)
            if (map->LookupValue(v3d_CUtilStr(std::string_view(name.first)),
                                 v3d_CUtilStr(std::string_view(name.second))) != value)
                std::abort();
    return map;
}

void CheckStates(Scope& scope, const v3d_CUtilQlmChunk* param, const v3d_CUtilQlmChunk* root) {
    auto* states = scope.Make<zt_CModMetaStateEngine>("mod_action_zantor.metastate_engine", param);
    if (states == nullptr) return;
    // The names the conditions and visemes list, and every name the tree saved, activated in turn.
    const v3d_CUtilQlmChunkPtr first = QlmChunk_New();
    states->SaveActiveStates(*first);
    std::vector<std::string> names;
    for (const char* list : {"conditions", "visemes"})
        if (const v3d_CUtilQlmField* field = root->FindField(list))
            for (int i = 0; i < field->m_Strs.GetCount(); ++i) names.emplace_back(field->m_Strs.GetAt(i).View());
    for (const std::string& name : names)
        if (states->SetStateActiveByName(name) && !states->IsStateActive(name)) std::abort();
    const v3d_CUtilQlmChunkPtr saved = QlmChunk_New();
    states->SaveActiveStates(*saved);
    auto* fresh = scope.Make<zt_CModMetaStateEngine>("mod_action_zantor.metastate_engine", param);
    if (fresh == nullptr) std::abort();
    fresh->LoadActiveStates(*saved);
    const v3d_CUtilQlmChunkPtr again = QlmChunk_New();
    fresh->SaveActiveStates(*again);
    const v3d_CUtilQlmField* a = saved->FindField("activestates");
    const v3d_CUtilQlmField* b = again->FindField("activestates");
    if ((a == nullptr) != (b == nullptr)) std::abort();
    // A name that two nodes share finds the later one, which need not be the leaf that was saved: the
    // round trip holds where each saved name finds its own active leaf, once.
    std::set<std::string> seen;
    bool own = a != nullptr;
    for (int i = 0; own && i < a->m_Strs.GetCount(); ++i) {
        const std::string name(a->m_Strs.GetAt(i).View());
        const action::MetaStateNode* node = states->GetState(name);
        own = seen.insert(name).second && node != nullptr && node->active && node->children.empty();
    }
    if (own) {
        if (a->m_Strs.GetCount() != b->m_Strs.GetCount()) std::abort();
        for (int i = 0; i < a->m_Strs.GetCount(); ++i)
            if (!(a->m_Strs.GetAt(i) == b->m_Strs.GetAt(i))) std::abort();
    }
}

void CheckConditions(const zt_CUtilCritMap* map, const v3d_CUtilQlmChunk* root) {
    const v3d_CUtilQlmField* field = root->FindField("conditions");
    if (field == nullptr) return;
    for (int i = 0; i < field->m_Strs.GetCount(); ++i) {
        const v3d_CUtilStr& text = field->m_Strs.GetAt(i);
        MsgRecorder rec;
        const bool answer = action::EvaluateCondition(text, map, rec.Handler(), "fuzz", false);
        if (action::EvaluateCondition(text, map, rec.Handler(), "fuzz", true) != answer) std::abort();
        if (action::EvaluateCondition(text, nullptr, rec.Handler(), "fuzz", true) !=
            action::EvaluateCondition(text, nullptr, rec.Handler(), "fuzz", false))
            std::abort();
    }
}

void CheckVisemes(const v3d_CUtilQlmChunk* root) {
    const v3d_CUtilQlmField* field = root->FindField("visemes");
    if (field == nullptr) return;
    for (int i = 0; i < field->m_Strs.GetCount(); ++i) {
        const std::string_view name = field->m_Strs.GetAt(i).View();
        const int group = action::VisemeGroupIndex(name);
        if (group != -1 && (group < 1 || group > 13)) std::abort();
        const int channel = character::Character::LipSyncIndex(name);
        if (channel != -1 && (channel < 1 || channel > 12)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzWriteSeeds([](const auto& put) { put("actions.qlm", FuzzTextBytes(kSeed)); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    base::ResetGameBase();
    {
        MsgRecorder rec;
        const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
        v3d_CUtilQlmChunkPtr root;
        try {
            root = v3d_UtilQlmLoadChunk(rec.Handler(), "actions.qlm", stream.Get(), true);
        } catch (const v3d_CUtilMsg&) {
            return 0;
        }
        if (!root) return 0;
        Scope scope;
        if (const v3d_CUtilQlmChunk* param = ChunkOf(root.Get(), "fsm_def")) CheckMachine(scope, param);
        const zt_CUtilCritMap* map = nullptr;
        if (const v3d_CUtilQlmChunk* param = ChunkOf(root.Get(), "criteria")) map = CheckCriteria(scope, param);
        CheckConditions(map, root.Get());
        if (const v3d_CUtilQlmChunk* param = ChunkOf(root.Get(), "metastates")) CheckStates(scope, param, root.Get());
        CheckVisemes(root.Get());
    }
    base::ResetGameBase();
    return 0;
}
