/*
 * One actor registers a single responder delegate for a group of positions; the other keeps
 * textures, waves and shaders loaded by holding counted references to them. The delegate carries
 * the target and the kinds, so a command that changes either one takes effect for all positions
 * registered with it, without touching the registry. Positions named at set-up and positions added
 * later end up in the same registry under the same delegate. The preload actor uses the same three
 * loaders for its set-up lists and for its commands, and they depend on the state having been
 * fetched first.
 */
#include "mod/engobj/resp_actors.h"

#include <algorithm>

#include "comp/state/ser_helpers.h"
#include "eng/interf/model.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/send.h"
#include "util/cont/ptr_array.h"

namespace {

// The warning passes its arguments in this order: [0] the source, [1] the instance name, [2] the
// model name.
constexpr v3d_UtilMsgDef kNoPointTest{
    "mod/engobj/mod_engobj_resp.no_point_test",
    "[0:]Warning: instance \"[1]\" has a responder, but its model \"[2]\" has no variant for point tests "
    "(usage 0x40): no volume notifier will enter it."};

}  // namespace

void v3d_CModEngObjResp::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, posActor, posActorInfo, target, targetInfo, posNamesInfo, kindsInfo;
    v3d_CUtilArray<v3d_CUtilStr> posNames;
    v3d_CUtilSet<v3d_CUtilStr> kinds;
    bool quiet = false;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name(false);
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.ExtractStr(posActor, posActorInfo, "pos_actor", true, {});
    cfg.ExtractStrArray(posNames, posNamesInfo, "pos_names", true);
    cfg.ExtractStrSet(kinds, kindsInfo, "kinds", true);
    cfg.ExtractStr(target, targetInfo, "target", true, {});
    cfg.Get("ignore_no_target", quiet, false);
    cfg.Finish();
    cfg.Register(m_entry);

    v3d_CFrmActor* targetActor = v3d_FrmFindActorReq(scope, targetInfo, target);
    // The delegate gets its name, target and kinds before AddEntry makes it known to the registry,
    // so a notification cannot meet it half set up. It is made even if the target is not found,
    // and "set_target" can supply one later.
    m_responder = new v3d_CModEngObjRespDel;
    // The delegate is stored as an object of its own, under a type name derived from the actor's:
    // an actor type "a.b" gives "a.b_del", with the same version.
    m_responder->SetCompType(GetTypeName() + "_del", GetTypeVersion());
    m_responder->SetName(GetName());
    m_responder->SetEnv(GetEnv());
    m_responder->SetTarget(targetActor);
    m_responder->SetQuietNoTarget(quiet);
    for (const v3d_CUtilStr& kind : kinds) m_responder->AddKind(kind);

    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, state);
    v3d_CUtilMsgHandler* handler = cfg.GetMsgHandler();
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(handler, GetName(), stateActor, this, "get_stateobj");
    m_registry = FrmActorUtil_CallObj<v3d_CModEngUtilResp>(handler, GetName(), stateActor, this, "get_respobj");

    v3d_CUtilPtrArrayBase<v3d_CEngPos> positions;
    v3d_CFrmActor* posHolder = v3d_FrmFindActorReq(scope, posActorInfo, posActor);
    v3d_ModEngUtilSelectPosObjArray(posActorInfo, this, posHolder,
                                    std::span<const v3d_CUtilStr>(posNames.begin(), posNames.end()), positions);
    // This comes before the registry check, so the warning appears even when there is no registry
    // to add to.
    WarnUntestableVolumes(posNamesInfo, posHolder, positions);
    if (!m_registry) return;
    // Each position gets its own entry, but all entries point to the one delegate: three names
    // that are found make three entries and one responder.
    for (const auto& pos : positions) m_registry->AddEntry(handler, posNamesInfo, pos.Get(), m_responder.Get());
}

// Goes through all instances of the tree and keeps those whose position is one of the given ones,
// compared by identity. For each of these it looks up the model definition through the model's id
// and warns if the method mask lacks the point test. It only reports; the positions are registered
// either way.
void v3d_CModEngObjResp::WarnUntestableVolumes(const v3d_CUtilStr& info, v3d_CFrmActor* posActor,
                                               const v3d_CUtilPtrArrayBase<v3d_CEngPos>& positions) const {
    // Only a load tree offers its instances by name. Any other holder, or none, makes the cast
    // give null, and the check is skipped.
    const auto* tree = dynamic_cast<v3d_CModEngObjLoadTree*>(posActor);
    if (tree == nullptr) return;
    // An instance whose own kind bits make it a volume is warned about too: the notifier finds it, but
    // its point test reads the model's point-test variant and so never holds.
    for (const auto& entry : tree->GetInsts()) {
        const auto& name = entry.first;
        const auto& inst = entry.second;
        if (!inst) continue;
        const bool responds = std::any_of(positions.begin(), positions.end(),
                                          [&](const v3d_CUtilPtr<v3d_CEngPos>& pos) { return pos == inst->GetPos(); });
        v3d_CEngModel* model = inst->GetModel();
        // Each step passes null on, so a missing model, state or definition all end in the one
        // test of def below.
        v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
        v3d_CEngModelDef* def = state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
        // An instance whose definition cannot be reached is passed over without a message, since
        // nothing is known about its variants.
        if (!responds || def == nullptr) continue;
        if (!v3d_EngModelHasAll(def->GetMethodMask(true), v3d_EngModelMethod::PointTest))
            v3d_UtilMsgInfo(GetMsgHandler(), kNoPointTest, info, name, model->GetName());
    }
}

void v3d_CModEngObjResp::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjResp;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
        {"clear_target",
         [](Self& self, v3d_FrmCaller) {
             // The registry entries and the kinds stay, so a later "set_target" brings the
             // responder back into use without registering the positions again.
             if (self.m_responder) self.m_responder->SetTarget(nullptr);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjResp::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjResp;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"define_kind",
         [](Self& self, v3d_FrmCaller, Text kind) {
             if (self.m_responder) self.m_responder->AddKind(kind);
         }},
        {"delete_kind",
         [](Self& self, v3d_FrmCaller, Text kind) {
             // The kind is removed for all positions at once, as they share the delegate.
             if (self.m_responder) self.m_responder->RemoveKind(kind);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjResp::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjResp;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_target",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) {
             if (self.m_responder) self.m_responder->SetTarget(target);
         }},
        {"add_pos",
         [](Self& self, v3d_FrmCaller caller, v3d_CFrmActor* actor) {
             // The position is taken from the actor at the time of the command. If that actor is
             // bound to another position later, the entry stays with the first one.
             const v3d_CUtilPtr<v3d_CEngPos> pos = v3d_ModEngUtilGetPosObj(self.GetName(), &self, actor);
             self.AddPos(v3d_FrmGetActorName(caller.sender), pos.Get());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjResp::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngObjResp;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"add_posobj",
         [](Self& self, v3d_FrmCaller caller, v3d_CCompObj* obj) {
             const v3d_CUtilPtr<v3d_CEngPos> pos = v3d_CompObjCast<v3d_CEngPos>(self.GetMsgHandler(), caller.info, obj);
             // A cast that yields no position is dropped by the null check in AddPos.
             self.AddPos(v3d_FrmGetActorName(caller.sender), pos.Get());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// Common end of both add commands. It does nothing without a position, registry or delegate, and
// does not look for an earlier entry of the same position; that is left to the registry.
void v3d_CModEngObjResp::AddPos(const v3d_CUtilStr& info, v3d_CEngPos* pos) {
    if (pos == nullptr || !m_registry || !m_responder) return;
    m_registry->AddEntry(GetMsgHandler(), info, pos, m_responder.Get());
}

void v3d_CModEngObjResp::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
    EngSer_State(ctx, GetName(), m_state);
    v3d_CompSerRespObj(ctx, GetName(), m_registry);
    // The two directions differ here: writing stores the delegate as an object, while reading
    // takes one back and replaces m_responder only if an object of the expected type came out.
    // Otherwise the earlier delegate stays.
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObj(ctx, GetName(), m_responder.Get(), true);
    } else if (v3d_CUtilPtr<v3d_CModEngObjRespDel> read =
                   v3d_ModEngObjReadObjAs<v3d_CModEngObjRespDel>(ctx, GetName())) {
        m_responder = read;
    }
}

void v3d_CModEngObjPreload::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo;
    v3d_CUtilArray<v3d_CUtilStr> texs, waves, shaders;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.ExtractStrArray(texs, "tex_names", false);
    cfg.ExtractStrArray(waves, "wave_names", false);
    cfg.ExtractStrArray(shaders, "shader_names", false);
    cfg.Finish();
    cfg.Register(m_entry);
    // The state has to be in place before the loops below, because each loader returns at once
    // without it.
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(cfg.GetMsgHandler(), GetName(),
                                                  v3d_FrmFindActorReq(scope, stateInfo, state), this, "get_stateobj");
    for (const v3d_CUtilStr& name : texs) LoadTex(GetName(), name);
    for (const v3d_CUtilStr& name : waves) LoadWave(GetName(), name);
    for (const v3d_CUtilStr& name : shaders) LoadShader(GetName(), name);
}

void v3d_CModEngObjPreload::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjPreload;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset",
         [](Self& self, v3d_FrmCaller) {
             // This only lets go of the references, so a resource that is also held elsewhere
             // stays loaded. The state is kept, and later preload commands still work.
             self.m_texs.clear();
             self.m_waves.clear();
             self.m_shaders.clear();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjPreload::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjPreload;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"preload_tex",
         [](Self& self, v3d_FrmCaller caller, Text name) { self.LoadTex(v3d_FrmGetActorName(caller.sender), name); }},
        {"preload_wave",
         [](Self& self, v3d_FrmCaller caller, Text name) { self.LoadWave(v3d_FrmGetActorName(caller.sender), name); }},
        {"preload_shader", [](Self& self, v3d_FrmCaller caller,
                              Text name) { self.LoadShader(v3d_FrmGetActorName(caller.sender), name); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjPreload::LoadTex(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (!m_state) return;
    // A name that yields no texture leaves the set as it was, and a texture already in the set is
    // not held a second time. The wave and shader loaders follow the same pattern.
    if (v3d_CUtilPtr<v3d_CEngTex> tex = m_state->GetTex(source, name)) m_texs.insert(tex);
}

void v3d_CModEngObjPreload::LoadWave(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (!m_state) return;
    if (v3d_CUtilPtr<v3d_CEngWave> wave = m_state->GetWave(source, name)) m_waves.insert(wave);
}

void v3d_CModEngObjPreload::LoadShader(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (!m_state) return;
    if (v3d_CUtilPtr<v3d_CEngShader> shader = m_state->GetShader(source, name)) m_shaders.insert(shader);
}

namespace {

const v3d_UtilMsgDef kNoState = {"mod/engobj/preload.no_state",
                                 "[0:]Preloaded objects stored without an engine state."};

// A set as a count and its references; what is read joins the set.
template <class T, class Set, class Ser>
void SerializeHeld(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngState* state, Set& held, Ser ser) {
    // When writing, this is the number to store; when reading, the stored number overwrites it.
    int count = static_cast<int>(held.size());
    v3d_CompSerCount(ctx, info, count);
    if (state == nullptr) {
        // References can only be written or resolved through the state. A count of 0 passes
        // without one, so an actor that never found its state can still be stored; a count of 2
        // throws.
        if (count != 0) v3d_CompSerThrow(kNoState, info);
        return;
    }
    if (ctx.IsWriting()) {
        // NOLINTNEXTLINE(performance-for-range-copy): the serializer takes a reference it may set
        for (v3d_CUtilPtr<T> ref : held) (state->*ser)(ctx, info, ref);
        return;
    }
    for (int i = 0; i < count; ++i) {
        v3d_CUtilPtr<T> ref;
        (state->*ser)(ctx, info, ref);
        // Every stored reference is read, even one that comes back empty, so that the data after
        // it is still read from the right place. The set can end up smaller than the count: of 3
        // references with one empty, 2 are held.
        if (ref) held.insert(ref);
    }
}

}  // namespace

void v3d_CModEngObjPreload::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
    // The state comes before the sets because their references are resolved through it.
    EngSer_State(ctx, GetName(), m_state);
    // SerializeHeld only inserts when reading, so without clearing, whatever was held before would
    // stay next to the loaded resources.
    if (!ctx.IsWriting()) {
        m_texs.clear();
        m_waves.clear();
        m_shaders.clear();
    }
    // Taken only after EngSer_State, which may have put another state into m_state when reading.
    v3d_CEngState* state = m_state.Get();
    // Textures, waves, shaders is the stored order. The sets carry no tag of their own here, so
    // swapping two of these calls would read one kind's references as another's.
    SerializeHeld<v3d_CEngTex>(ctx, GetName(), state, m_texs, &v3d_CEngState::SerializeTexPtr);
    SerializeHeld<v3d_CEngWave>(ctx, GetName(), state, m_waves, &v3d_CEngState::SerializeWavePtr);
    SerializeHeld<v3d_CEngShader>(ctx, GetName(), state, m_shaders, &v3d_CEngState::SerializeShaderPtr);
}
