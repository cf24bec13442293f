/*
 * Builds a shared state definition from configuration and gives a running machine its command
 * interface. The definition actor turns each state chunk into an entry of `m_def`, and every name
 * it meets goes through `StateIndex`, so the order of the reads decides the indices. The machine
 * actor fetches that definition in its own `InitActor`, which therefore has to run after the
 * definition actor's. From then on its command tables pass requests to `m_fsm`.
 */
#include "game/action/fsm_actors.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/world/save_game.h"
#include "util/quilm/extract.h"

namespace {

constexpr v3d_UtilMsgDef kNoDefinition{"vorak_ext/mod/action/metastate.ambigious_definition",
                                       "[0:]FSM definition '[1]' not found."};
constexpr v3d_UtilMsgDef kTooManyStates{"vorak_ext/mod/action/metastate.too_many_states",
                                        "[0:]State machine definition holds more than 32767 states; \"[1]\" left out."};

}  // namespace

void zt_CModFSMDef::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Set before any state is read, since `ReadEvent` looks up its target actors in this scope.
    m_scope = scope;
    v3d_CUtilStr defaultName, defaultInfo;
    v3d_CUtilQlmChunkArray states;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().ExtractStr(defaultName, defaultInfo, "default", false, {});
    cfg.Require("states", states).Finish();

    m_def = new zt_CFSMDef;
    // Resolved before the loop over the states: the definition is still empty here, so the default
    // state gets index 0 wherever its chunk stands. Without a "default" the first state read gets
    // 0 and is the starting state.
    if (!defaultName.IsEmpty()) {
        const int index = StateIndex(defaultName, defaultInfo);
        if (index >= 0) m_def->SetDefaultState(static_cast<zt_StateIndex>(index));
    }
    for (const v3d_CUtilQlmChunkPtr& state : states) ReadState(state.Get());

    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void zt_CModFSMDef::ReadState(v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return;
    v3d_CUtilStr name, nameInfo, nextInfo;
    v3d_CUtilArray<v3d_CUtilStr> next;
    v3d_CUtilQlmChunkArray onEnter, onExit;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.ExtractStr(name, nameInfo, "name", true, {});
    cfg.ExtractStrArray(next, nextInfo, "next", false);
    cfg.Get("on_enter", onEnter).Get("on_exit", onExit);

    // The state's own name comes first, then its "next" names, then the exceptions of its events.
    // Swapping these steps would renumber states and change what the indices in saved games mean.
    // For "walk" with next "talk" "fight" in an empty definition the indices are 0, 1 and 2.
    const int index = StateIndex(name, nameInfo);
    zt_StateIndexList nextStates;
    for (const v3d_CUtilStr& nextName : next) {
        const int nextIndex = StateIndex(nextName, nextInfo);
        if (nextIndex >= 0) nextStates.push_back(static_cast<zt_StateIndex>(nextIndex));
    }
    zt_StateEventList enter, leave;
    for (const v3d_CUtilQlmChunkPtr& event : onEnter) enter.push_back(ReadEvent(event.Get()));
    for (const v3d_CUtilQlmChunkPtr& event : onExit) leave.push_back(ReadEvent(event.Get()));
    // Tested only after the lists are read, so the names and events of a state that found no room
    // are still looked up and their errors reported.
    if (index < 0) return;

    // The reference is taken after the last find-or-add of this chunk, because appending a state
    // can move the whole array. The lists are appended rather than assigned, so two chunks with
    // the same name add up to one state.
    zt_CState& state = m_def->GetState(index);
    state.next.insert(state.next.end(), nextStates.begin(), nextStates.end());
    state.enterEvents.insert(state.enterEvents.end(), enter.begin(), enter.end());
    state.leaveEvents.insert(state.leaveEvents.end(), leave.begin(), leave.end());
}

zt_StateEventPtr zt_CModFSMDef::ReadEvent(v3d_CUtilQlmChunk* chunk) {
    zt_CStateV3DCallEvent::Setup setup;
    v3d_CUtilStr actor, actorInfo, exceptInfo;
    v3d_CUtilArray<v3d_CUtilStr> except;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.ExtractStr(actor, actorInfo, "actor", true, {});
    cfg.ExtractStr(setup.command, setup.callerInfo, "cmd", true, {});
    cfg.Get("param", setup.parameter, v3d_CUtilStr()).Get("call_on_load", setup.callOnLoad, false);
    cfg.ExtractStrArray(except, exceptInfo, "except_states", false);
    for (const v3d_CUtilStr& name : except) {
        const int index = StateIndex(name, exceptInfo);
        if (index >= 0) setup.exceptStates.push_back(static_cast<zt_StateIndex>(index));
    }
    // The result may be null; the event is created all the same and `Fire` then returns early.
    setup.target = v3d_FrmFindActorReq(m_scope.Get(), actorInfo, actor);
    setup.sender = this;
    return new zt_CStateV3DCallEvent(std::move(setup));
}

int zt_CModFSMDef::StateIndex(const v3d_CUtilStr& name, const v3d_CUtilStr& info) {
    const int index = m_def->FindOrAdd(name);
    if (index < 0) ReportError(kTooManyStates, info, name);
    return index;
}

void zt_CModFSMDef::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack("State machine definition:");
    std::string line;
    for (int i = 0; m_def && i < m_def->GetStateCount(); ++i) {
        line += m_def->GetState(i).name.View();
        line += "(" + std::to_string(i) + ") ";
    }
    lines.PushBack(v3d_CUtilStr(std::string_view(line)));
}

// Created here rather than in `InitActor`, so `GetFSM` has a machine to refer to from the start.
zt_CModFSM::zt_CModFSM() : m_fsm(new zt_CFSM) {}

void zt_CModFSM::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr defName, defInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().ExtractStr(defName, defInfo, "def_actor", true, {});
    const auto* defActor = v3d_CompCast<zt_CModFSMDef>(v3d_FrmFindActorReq(scope, defInfo, defName));
    // The second test catches a definition actor whose `InitActor` has not run yet; it exists but
    // has no definition to share.
    if (defActor != nullptr && defActor->GetDefinition()) {
        m_fsm->SetDefinition(defActor->GetDefinition());
    } else {
        ReportError(kNoDefinition, defInfo, defName);
    }
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void zt_CModFSM::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack("State:");
    lines.PushBack(m_fsm->GetCurrentName());
}

void zt_CModFSM::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CModFSM> kRows[] = {
        {"pop_state", [](zt_CModFSM& self, v3d_FrmCaller) { self.m_fsm->PopState(); }},
        {"clear_stack", [](zt_CModFSM& self, v3d_FrmCaller) { self.m_fsm->ClearStack(); }},
    };
    // A command without a row in the table goes on to the base class; the other handlers do the
    // same.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CModFSM::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = zt_CModFSM;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_state", [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.m_fsm->SetState(name); }},
        {"push_state", [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.m_fsm->PushState(name); }},
        {"pop_state",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) {
             // The name works as a guard: "pop_state" with "talk" does nothing once the machine
             // has moved on to "walk", while an empty name pops whatever the current state is.
             if (name.IsEmpty() || name == self.m_fsm->GetCurrentName()) self.m_fsm->PopState();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void zt_CModFSM::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = zt_CModFSM;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* save) {
             if (world::SaveGame* game = world::AsSaveGame(save); game != nullptr && game->GetChunk() != nullptr)
                 self.m_fsm->Save(*game->GetChunk());
         }},
        {"load",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* load) {
             if (world::SaveGame* game = world::AsSaveGame(load); game != nullptr && game->GetChunk() != nullptr)
                 self.m_fsm->Load(*game->GetChunk());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}
