#include "mod/engbase/pos_base.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/call_helpers.h"
#include "mod/engbase/cmd_table.h"
#include "util/base/number_text.h"

namespace {

using Base = v3d_CModEngUtilPosBase;
using Parent = v3d_CModEngUtilTransfBase;
using PosPtr = v3d_CUtilPtr<v3d_CEngPos>;

constexpr v3d_UtilMsgDef kSelectUnsupported{
    "mod/engutil/mod_engv3d_Utilposbase.select_pos",
    "[0:]Selecting a position object having an non-empty name as requested by '[1]' is not supported."};
constexpr v3d_UtilMsgDef kSlotBeyondLimit{"mod/engutil/mod_engv3d_Utilposbase.slot_limit",
                                          "[0:]Slot [1] asked of actor \"[2]\" is beyond the limit of [3] slots."};
constexpr v3d_UtilMsgDef kSetUnsupported{"mod/engutil/mod_engv3d_Utilposbase.set_pos",
                                         "[0:]Setting a position object as requested by '[1]' is not supported."};

/// The handler that hears about wrong answers of a helper call: the requester's, else the asked actor's.
v3d_CUtilMsgHandler* HandlerOf(v3d_CFrmActor* requester, v3d_CFrmActor* actor) {
    if (requester != nullptr) return requester->GetMsgHandler();
    return actor != nullptr ? actor->GetMsgHandler() : nullptr;
}

template <class T>
T* Cast(v3d_CFrmActor& self, const v3d_CUtilStr& info, v3d_CCompObj* object) {
    return v3d_CompObjCast<T>(self.GetMsgHandler(), info, object);
}

PosPtr CheckedPosOf(v3d_CFrmActor& self, const v3d_CUtilStr& info, v3d_CFrmActor* actor) {
    return FrmActorUtil_CallObj<v3d_CEngPos>(self.GetMsgHandler(), info, actor, &self, "get_posobj");
}

// Rows of the position vocabulary, on the bound position.
template <class R>
using QueryRow = v3d_ModEngQueryRow<Base, v3d_CEngPos, R>;
template <class... P>
using CmdRow = v3d_ModEngCmdRow<Base, v3d_CEngPos, P...>;

// clang-format off
constexpr QueryRow<int> kIntCalls[] = {
    {"get_selected_slot",   nullptr, [](Base& self) { return self.GetSelectedSlot(); }},
    {"is_pos_present",      [](Base&, v3d_CEngPos&) { return 1; }},
    {"get_pos_enable",      [](Base&, v3d_CEngPos& p) { return p.GetEnable() ? 1 : 0; }},
    {"get_posid",           [](Base&, v3d_CEngPos& p) { return p.GetId(); }},
    {"get_posincarn",       [](Base&, v3d_CEngPos& p) { return p.GetIncarn(); }},
    {"get_posparent_count", [](Base&, v3d_CEngPos& p) { return p.GetParentCount(); }},
    {"get_posmode_count",   [](Base&, v3d_CEngPos& p) { return p.GetModeCount(); }},
    {"get_posswitch_count", [](Base&, v3d_CEngPos& p) { return p.GetSwitchCount(); }},
    {"get_posswitch_at",    [](Base& self, v3d_CEngPos& p) { return p.GetSwitchAt(self.GetSelectedSlot()); }},
};

constexpr QueryRow<float> kFloatCalls[] = {
    // A generator's float parameters are its mode durations.
    {"get_posgen_param_float_at", [](Base& self, v3d_CEngPos& p) {
        v3d_CEngPosGen* gen = p.GetPosGen();
        return gen != nullptr ? gen->GetModeDuration(self.GetSelectedSlot()) : 0.0f; }},
};

constexpr QueryRow<v3d_CUtilStr> kStrCalls[] = {
    {"get_pos_descname", [](Base&, v3d_CEngPos& p) { return p.GetName(); }},
    {"get_posgen",       [](Base&, v3d_CEngPos& p) {
        v3d_CEngPosGen* gen = p.GetPosGen();
        return gen != nullptr ? gen->GetName() : v3d_CUtilStr(); }},
};

constexpr QueryRow<v3d_FrmObjPtr> kObjCalls[] = {
    {"get_posobj",          [](Base&, v3d_CEngPos& p) { return v3d_FrmObjPtr(&p); }},
    {"get_posgenobj",       [](Base&, v3d_CEngPos& p) { return v3d_FrmObjPtr(p.GetPosGen()); }},
    {"get_posparentobj_at", [](Base& self, v3d_CEngPos& p) { return v3d_FrmObjPtr(p.GetParentAt(self.GetSelectedSlot())); }},
    {"get_posmodeobj_at",   [](Base& self, v3d_CEngPos& p) { return v3d_FrmObjPtr(p.GetModeAt(self.GetSelectedSlot())); }},
};
// clang-format on

template <class... P>
constexpr CmdRow<P...> OnPos(
    const char* name,
    std::type_identity_t<void (*)(Base&, const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CEngPos&, P...)> onPos) {
    return {name, onPos, nullptr};
}
template <class... P>
constexpr CmdRow<P...> Always(const char* name,
                              std::type_identity_t<void (*)(Base&, const v3d_CUtilStr&, v3d_CFrmActor*, P...)> run) {
    return {name, nullptr, run};
}

using Str = const v3d_CUtilStr&;
using Info = const v3d_CUtilStr&;
using Sender = v3d_CFrmActor*;
using Pos = v3d_CEngPos&;

// clang-format off
constexpr CmdRow<> kCalls[] = {
    OnPos<>("set_pos_enable_off", [](Base&, Info, Sender, Pos p) { p.SetEnable(false); }),
    OnPos<>("set_pos_enable_on",  [](Base&, Info, Sender, Pos p) { p.SetEnable(true); }),
};

constexpr CmdRow<int> kIntCmds[] = {
    Always<int>("select_slot",        [](Base& self, Info, Sender, int n) { self.SetSelectedSlot(n); }),
    OnPos<int>("set_posparent_count", [](Base& self, Info info, Sender, Pos p, int n) { p.SetParentCount(self.CheckSlotCount(info, n)); }),
    OnPos<int>("set_posmode_count",   [](Base& self, Info info, Sender, Pos p, int n) { p.SetModeCount(self.CheckSlotCount(info, n)); }),
    OnPos<int>("set_posswitch_count", [](Base& self, Info info, Sender, Pos p, int n) { p.SetSwitchCount(self.CheckSlotCount(info, n)); }),
    OnPos<int>("set_posswitch_at",    [](Base& self, Info info, Sender, Pos p, int v) { p.SetSwitchAt(self.GetSlotToSet(info), v); }),
};

constexpr CmdRow<Str> kStrCmds[] = {
    Always<Str>("select_pos", [](Base& self, Info, Sender sender, Str name) { self.SelectPos(sender, name); }),
    OnPos<Str>("set_posgen",  [](Base&, Info, Sender sender, Pos p, Str name) {
        v3d_CEngState* state = p.GetState();
        v3d_CUtilPtr<v3d_CEngPosGen> gen;
        if (state != nullptr) gen = state->GetPosGen(v3d_FrmGetActorName(sender), name);
        p.SetPosGen(gen.Get()); }),
};

constexpr CmdRow<v3d_CFrmActor*> kActorCmds[] = {
    Always<v3d_CFrmActor*>("set_pos",          [](Base& self, Info info, Sender sender, v3d_CFrmActor* a) {
        const PosPtr pos = CheckedPosOf(self, info, a);
        v3d_ModEngGuarded(self, [&] { self.SetPos(sender, pos.Get()); }); }),
    OnPos<v3d_CFrmActor*>("set_posparent_at",  [](Base& self, Info info, Sender, Pos p, v3d_CFrmActor* a) {
        p.SetParentAt(self.GetSlotToSet(info), CheckedPosOf(self, info, a).Get()); }),
    OnPos<v3d_CFrmActor*>("set_posmode_at",    [](Base& self, Info info, Sender, Pos p, v3d_CFrmActor* a) {
        p.SetModeAt(self.GetSlotToSet(info), v3d_ModEngUtilGetModeObj(info, &self, a).Get()); }),
};

constexpr CmdRow<v3d_CCompObj*> kObjCmds[] = {
    Always<v3d_CCompObj*>("set_posobj",          [](Base& self, Info info, Sender sender, v3d_CCompObj* o) {
        v3d_CEngPos* pos = Cast<v3d_CEngPos>(self, info, o);
        v3d_ModEngGuarded(self, [&] { self.SetPos(sender, pos); }); }),
    OnPos<v3d_CCompObj*>("set_posgenobj",        [](Base& self, Info info, Sender, Pos p, v3d_CCompObj* o) {
        p.SetPosGen(Cast<v3d_CEngPosGen>(self, info, o)); }),
    OnPos<v3d_CCompObj*>("set_posparentobj_at",  [](Base& self, Info info, Sender, Pos p, v3d_CCompObj* o) {
        p.SetParentAt(self.GetSlotToSet(info), Cast<v3d_CEngPos>(self, info, o)); }),
    OnPos<v3d_CCompObj*>("set_posmodeobj_at",    [](Base& self, Info info, Sender, Pos p, v3d_CCompObj* o) {
        p.SetModeAt(self.GetSlotToSet(info), Cast<v3d_CEngMode>(self, info, o)); }),
};
// clang-format on

constexpr v3d_ModEngVocabulary<Base, v3d_CEngPos> kVocabulary{
    .handle = &Base::GetPos,
    .intCall = kIntCalls,
    .floatCall = kFloatCalls,
    .strCall = kStrCalls,
    .objCall = kObjCalls,
    .call = kCalls,
    .callInt = kIntCmds,
    .callStr = kStrCmds,
    .callActor = kActorCmds,
    .callObj = kObjCmds,
};

template <class T>
v3d_CUtilPtr<T> ObjOf(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor, const char* cmd) {
    if (actor == nullptr) return nullptr;
    v3d_CUtilMsgHandler* handler = HandlerOf(requester, actor);
    const v3d_FrmObjPtr answer = v3d_FrmCallObj(handler, info, actor, requester, cmd);
    return v3d_CompObjCast<T>(handler, info, answer.Get());
}

void Select(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor, const char* cmd,
            const v3d_CUtilStr& name) {
    const v3d_CFrmActorHold hold(actor);
    actor->callStr(info, requester, cmd, name);
}

// Selects the named object on the actor (getCmd afterwards asks for it); null without an actor.
template <class T>
v3d_CUtilPtr<T> SelectedObjOf(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor,
                              const char* selectCmd, const char* getCmd, const v3d_CUtilStr& name) {
    if (actor == nullptr) return nullptr;
    const v3d_CFrmActorHold hold(actor);
    Select(info, requester, actor, selectCmd, name);
    return ObjOf<T>(info, requester, actor, getCmd);
}

// Appends the object of each name that the actor has.
template <class T>
void AppendSelectedObjs(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor, const char* selectCmd,
                        const char* getCmd, std::span<const v3d_CUtilStr> names, v3d_CUtilPtrArrayBase<T>& objects) {
    for (const v3d_CUtilStr& name : names)
        if (const v3d_CUtilPtr<T> obj = SelectedObjOf<T>(info, requester, actor, selectCmd, getCmd, name))
            objects.PushBack(obj.Get());
}

}  // namespace

void v3d_CModEngUtilPosBase::SelectPos(v3d_CFrmActor* requester, const v3d_CUtilStr& name) {
    if (!name.IsEmpty()) ReportError(kSelectUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

void v3d_CModEngUtilPosBase::SetPos(v3d_CFrmActor* requester, v3d_CEngPos*) {
    ReportError(kSetUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngUtilPosBase::GetPos(v3d_CFrmActor*) {
    return nullptr;
}

v3d_FrmTranslQuatf v3d_CModEngUtilPosBase::GetTransf(v3d_CFrmActor* requester) {
    const PosPtr pos = GetPos(requester);
    return pos ? pos->GetTransf() : v3d_FrmTranslQuatf{};
}

v3d_FrmTranslQuatf v3d_CModEngUtilPosBase::GetTotalTransf(v3d_CFrmActor* requester) {
    const PosPtr pos = GetPos(requester);
    return pos ? pos->GetTotalTransf() : v3d_FrmTranslQuatf{};
}

void v3d_CModEngUtilPosBase::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    if (const PosPtr pos = GetPos(requester)) pos->SetTransf(transf);
}

void v3d_CModEngUtilPosBase::JumpTransf(v3d_CFrmActor* requester) {
    if (const PosPtr pos = GetPos(requester)) pos->IncJumpCount();
}

V3D_FRM_CALLS(V3D_MOD_ENG_HANDLE_SLOT)

int v3d_CModEngUtilPosBase::GetSlotToSet(const v3d_CUtilStr& info) {
    if (m_slot < kSlotLimit) return m_slot;
    ReportError(kSlotBeyondLimit, info, m_slot, GetName(), kSlotLimit);
    return -1;
}

int v3d_CModEngUtilPosBase::CheckSlotCount(const v3d_CUtilStr& info, int count) {
    if (count <= kSlotLimit) return count;
    ReportError(kSlotBeyondLimit, info, count, GetName(), kSlotLimit);
    return -1;
}

void v3d_CModEngUtilPosBase::DumpInfo(v3d_FrmLines& lines) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): a position dumps no transform lines by default
    v3d_CFrmActor::DumpInfo(lines);
}

void v3d_CModEngUtilPosBase::SerializePosBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSerInt(ctx, info, m_slot);
}

void v3d_CModEngUtilPosBase::DumpPosInfo(v3d_FrmLines& lines) {
    const PosPtr pos = GetPos(nullptr);
    lines.PushBack(v3d_CUtilStr("Pos=") + v3d_DescribeObj(pos.Get()));
    lines.PushBack(v3d_CUtilStr("Pos.PosGen=") + v3d_DescribeObj(pos ? pos->GetPosGen() : nullptr));
    if (pos) {
        for (int i = 0; i < pos->GetModeCount(); ++i)
            lines.PushBack(v3d_CUtilStr("Pos.Mode[") + v3d_UtilIntToStr(i) + "]=" + v3d_DescribeObj(pos->GetModeAt(i)));
    }
    DumpTransf(lines);
}

v3d_CUtilStr v3d_DescribeObj(v3d_CEngHandle* handle) {
    if (handle == nullptr) return "null";
    return v3d_CUtilStr("\"") + handle->GetName() + "\" \"" + handle->GetSource() + "\"";
}

v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilGetPosObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                  v3d_CFrmActor* actor) {
    return ObjOf<v3d_CEngPos>(info, requester, actor, "get_posobj");
}

v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilSelectPosObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                     v3d_CFrmActor* actor, const v3d_CUtilStr& name) {
    return SelectedObjOf<v3d_CEngPos>(info, requester, actor, "select_pos", "get_posobj", name);
}

void v3d_ModEngUtilSelectPosObjArray(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor,
                                     std::span<const v3d_CUtilStr> names,
                                     v3d_CUtilPtrArrayBase<v3d_CEngPos>& positions) {
    AppendSelectedObjs(info, requester, actor, "select_pos", "get_posobj", names, positions);
}

v3d_CUtilPtr<v3d_CEngMode> v3d_ModEngUtilGetModeObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                    v3d_CFrmActor* actor) {
    return ObjOf<v3d_CEngMode>(info, requester, actor, "get_modeobj");
}

v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilGetInstObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                    v3d_CFrmActor* actor) {
    return ObjOf<v3d_CEngInst>(info, requester, actor, "get_instobj");
}

v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilSelectInstObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                       v3d_CFrmActor* actor, const v3d_CUtilStr& name) {
    return SelectedObjOf<v3d_CEngInst>(info, requester, actor, "select_inst", "get_instobj", name);
}

void v3d_ModEngUtilSelectInstObjArray(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor,
                                      std::span<const v3d_CUtilStr> names,
                                      v3d_CUtilPtrArrayBase<v3d_CEngInst>& instances) {
    AppendSelectedObjs(info, requester, actor, "select_inst", "get_instobj", names, instances);
}
