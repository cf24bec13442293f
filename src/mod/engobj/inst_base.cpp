/*
 * Runs the instance commands of an actor from tables that pair a command name with a small
 * function, one table for each kind of answer or parameter. kVocabulary joins the tables with
 * GetInst, which supplies the instance a row works on at the time of the command; nothing about
 * the binding is stored here. Rows made by OnInst need that instance, while rows made by Always
 * run without one and go to the virtual SelectInst or SetInst. Rows whose names contain "_at"
 * depend on the slot selected earlier in the position base, so the slot has to be chosen before
 * the command is sent.
 */
#include "mod/engobj/inst_base.h"

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/tex.h"
#include "frm/actor/call_helpers.h"
#include "mod/engbase/cmd_table.h"
#include "util/base/number_text.h"

namespace {

using Base = v3d_CModEngUtilInstBase;
using Parent = v3d_CModEngUtilPosBase;
using InstPtr = v3d_CUtilPtr<v3d_CEngInst>;
using Inst = v3d_CEngInst&;
using Info = const v3d_CUtilStr&;
using Sender = v3d_CFrmActor*;
using Str = const v3d_CUtilStr&;

// Both messages take the name of the reporting actor as argument 0 and the name of the requester
// as argument 1; the two ReportError calls below must keep that order.
constexpr v3d_UtilMsgDef kSelectUnsupported{
    "mod/engutil/mod_engv3d_Utilinstbase.select_inst",
    "[0:]Selecting a instance object having an non-empty name as requested by '[1]' is not supported."};
constexpr v3d_UtilMsgDef kSetUnsupported{"mod/engutil/mod_engv3d_Utilinstbase.set_inst",
                                         "[0:]Setting an instance object as requested by '[1]' is not supported."};

// Gives the object as a T, reporting through the actor's own message handler. The rows pass a null
// result on to the setter instead of skipping the call, so a failed cast still reaches the
// instance.
template <class T>
T* Cast(v3d_CFrmActor& self, Info info, v3d_CCompObj* object) {
    return v3d_CompObjCast<T>(self.GetMsgHandler(), info, object);
}

// The slot for rows that read or play. Rows that store something in a slot ask GetSlotToSet
// instead, which also takes the info text.
int Slot(Base& self) {
    return self.GetSelectedSlot();
}

// The result can be null, so the rows that read or play the texture test it first; "get_texobj_at"
// hands the null on as its answer.
v3d_CEngTex* TexAt(Base& self, Inst i) {
    return i.GetTexAt(Slot(self));
}

/// The extent of the texture at the slot as its definition tells it; zeros without either.
int TexExtent(Base& self, Inst i, int which) {
    v3d_CEngTex* tex = TexAt(self, i);
    v3d_CEngState* state = tex != nullptr ? tex->GetState() : nullptr;
    // The definition is looked up in the state the texture itself belongs to, under the texture's
    // id, and not in the state of the instance.
    v3d_CEngTexDef* def = state != nullptr ? state->GetTexDef(tex->GetId()) : nullptr;
    if (def == nullptr) return 0;
    int extent[3] = {0, 0, 0};
    def->GetExtent(extent[0], extent[1], extent[2]);
    // The index is not checked: callers pass 0 for width, 1 for height or 2 for depth. With an
    // extent of 256, 128, 1 the call for "tex_at_get_height" passes 1 and gets 128.
    return extent[which];
}

// Rows of the instance vocabulary, on the bound instance.
template <class R>
using QueryRow = v3d_ModEngQueryRow<Base, v3d_CEngInst, R>;
// A command row has room for two functions, one that is given the instance and one that is not.
// OnInst and Always below each fill one and leave the other null.
template <class... P>
using CmdRow = v3d_ModEngCmdRow<Base, v3d_CEngInst, P...>;

// clang-format off
constexpr QueryRow<int> kIntCalls[] = {
    {"is_inst_present",    [](Base&, Inst) { return 1; }},
    {"get_instid",         [](Base&, Inst i) { return i.GetId(); }},
    {"get_inst_kindbase",  [](Base&, Inst i) { return i.GetKindBase(); }},
    {"get_inst_ilkint",    [](Base&, Inst i) { return i.GetIlkInt(); }},
    {"get_inst_property",  [](Base&, Inst i) { return i.GetProperty(); }},
    {"get_texslot_count",  [](Base&, Inst i) { v3d_CEngModel* m = i.GetModel(); return m != nullptr ? m->GetTexCount() : 0; }},
    {"get_tex_count",      [](Base&, Inst i) { return i.GetTexCount(); }},
    {"get_texmode_count",  [](Base&, Inst i) { return i.GetTexModeCount(); }},
    {"get_animmode_count", [](Base&, Inst i) { return i.GetAnimModeCount(); }},
    {"get_animpos_count",  [](Base&, Inst i) { return i.GetAnimPosCount(); }},
    {"tex_at_get_width",   [](Base& self, Inst i) { return TexExtent(self, i, 0); }},
    {"tex_at_get_height",  [](Base& self, Inst i) { return TexExtent(self, i, 1); }},
    {"tex_at_get_depth",   [](Base& self, Inst i) { return TexExtent(self, i, 2); }},
    {"tex_at_is_playing",  [](Base& self, Inst i) { v3d_CEngTex* t = TexAt(self, i); return t != nullptr && t->IsPlaying() ? 1 : 0; }},
};

// An answer of 0.0 from "tex_at_get_pos" means either a texture at its start or no texture at the
// slot; "get_texobj_at" tells the two apart.
constexpr QueryRow<float> kFloatCalls[] = {
    {"tex_at_get_len",           [](Base& self, Inst i) { v3d_CEngTex* t = TexAt(self, i); return t != nullptr ? t->GetLen() : 0.0f; }},
    {"tex_at_get_pos",           [](Base& self, Inst i) { v3d_CEngTex* t = TexAt(self, i); return t != nullptr ? t->GetPos() : 0.0f; }},
    // A model's float parameters are its mode durations.
    {"get_model_param_float_at", [](Base& self, Inst i) { v3d_CEngModel* m = i.GetModel(); return m != nullptr ? m->GetModeDuration(Slot(self)) : 0.0f; }},
};

// "get_texslot_at" gives the name the model has for the slot, "get_tex_at" the name of the texture
// the instance holds there. "get_texslot_count" and "get_tex_count" above differ in the same way,
// so the two counts need not agree.
constexpr QueryRow<v3d_CUtilStr> kStrCalls[] = {
    {"get_inst_descname", [](Base&, Inst i) { return i.GetName(); }},
    {"get_inst_ilkstr",   [](Base&, Inst i) { return i.GetIlkStr(); }},
    {"get_model",         [](Base&, Inst i) { v3d_CEngModel* m = i.GetModel(); return m != nullptr ? m->GetName() : v3d_CUtilStr(); }},
    {"get_shader",        [](Base&, Inst i) { v3d_CEngShader* s = i.GetShader(); return s != nullptr ? s->GetName() : v3d_CUtilStr(); }},
    {"get_texslot_at",    [](Base& self, Inst i) { v3d_CEngModel* m = i.GetModel(); return m != nullptr ? m->GetTexName(Slot(self)) : v3d_CUtilStr(); }},
    {"get_tex_at",        [](Base& self, Inst i) { v3d_CEngTex* t = TexAt(self, i); return t != nullptr ? t->GetName() : v3d_CUtilStr(); }},
};

// "get_instobj" is also the command that the "set_inst" row below sends to the actor it is given,
// so one instance actor can be bound to the instance of another.
constexpr QueryRow<v3d_FrmObjPtr> kObjCalls[] = {
    {"get_instobj",        [](Base&, Inst i) { return v3d_FrmObjPtr(&i); }},
    {"get_modelobj",       [](Base&, Inst i) { return v3d_FrmObjPtr(i.GetModel()); }},
    {"get_shaderobj",      [](Base&, Inst i) { return v3d_FrmObjPtr(i.GetShader()); }},
    {"get_texobj_at",      [](Base& self, Inst i) { return v3d_FrmObjPtr(TexAt(self, i)); }},
    {"get_texmodeobj_at",  [](Base& self, Inst i) { return v3d_FrmObjPtr(i.GetTexModeAt(Slot(self))); }},
    {"get_animmodeobj_at", [](Base& self, Inst i) { return v3d_FrmObjPtr(i.GetAnimModeAt(Slot(self))); }},
    {"get_animposobj_at",  [](Base& self, Inst i) { return v3d_FrmObjPtr(i.GetAnimPosAt(Slot(self))); }},
};
// clang-format on

template <class... P>
constexpr CmdRow<P...> OnInst(const char* name,
                              std::type_identity_t<void (*)(Base&, Info, Sender, v3d_CEngInst&, P...)> onInst) {
    // std::type_identity_t keeps the function parameter out of template deduction. The types
    // therefore come from the explicit list, as in OnInst<int>, and a lambda without captures can
    // convert to the plain function pointer that a constexpr table needs.
    return {name, onInst, nullptr};
}
// For commands that change the binding itself: they have to work while no instance is bound yet,
// so their function gets only the actor, the info text, the sender and the parameter.
template <class... P>
constexpr CmdRow<P...> Always(const char* name, std::type_identity_t<void (*)(Base&, Info, Sender, P...)> run) {
    return {name, nullptr, run};
}

/// The resource of that name in the instance's state, with the sender's name as source text; null
/// without a state.
template <class T>
v3d_CUtilPtr<T> Resource(Inst i, Sender sender, Str name,
                         v3d_CUtilPtr<T> (v3d_CEngState::*get)(const v3d_CUtilStr&, const v3d_CUtilStr&)) {
    v3d_CEngState* state = i.GetState();
    // The source text comes first and the resource name second. Both are strings, so swapping them
    // would still compile.
    return state != nullptr ? (state->*get)(v3d_FrmGetActorName(sender), name) : nullptr;
}

// clang-format off
constexpr CmdRow<> kCalls[] = {
    OnInst<>("tex_at_goto_start", [](Base& self, Info, Sender, Inst i) { if (v3d_CEngTex* t = TexAt(self, i)) t->Goto(0); }),
    OnInst<>("tex_at_play",       [](Base& self, Info, Sender, Inst i) { if (v3d_CEngTex* t = TexAt(self, i)) t->PlayFrom(0); }),
};

// "tex_at_goto_start" and "tex_at_play" above are these two commands with the position fixed at 0.
constexpr CmdRow<float> kFloatCmds[] = {
    OnInst<float>("tex_at_goto",      [](Base& self, Info, Sender, Inst i, float v) { if (v3d_CEngTex* t = TexAt(self, i)) t->Goto(v); }),
    OnInst<float>("tex_at_play_from", [](Base& self, Info, Sender, Inst i, float v) { if (v3d_CEngTex* t = TexAt(self, i)) t->PlayFrom(v); }),
};

// The four count commands give the instance the value that CheckSlotCount returns, not the raw
// parameter. The kind, ilk and property values are passed on unchanged.
constexpr CmdRow<int> kIntCmds[] = {
    OnInst<int>("set_inst_kindbase",  [](Base&, Info, Sender, Inst i, int v) { i.SetKindBase(v); }),
    OnInst<int>("set_inst_ilkint",    [](Base&, Info, Sender, Inst i, int v) { i.SetIlkInt(v); }),
    OnInst<int>("set_inst_property",  [](Base&, Info, Sender, Inst i, int v) { i.SetProperty(v); }),
    OnInst<int>("set_tex_count",      [](Base& self, Info info, Sender, Inst i, int n) { i.SetTexCount(self.CheckSlotCount(info, n)); }),
    OnInst<int>("set_texmode_count",  [](Base& self, Info info, Sender, Inst i, int n) { i.SetTexModeCount(self.CheckSlotCount(info, n)); }),
    OnInst<int>("set_animmode_count", [](Base& self, Info info, Sender, Inst i, int n) { i.SetAnimModeCount(self.CheckSlotCount(info, n)); }),
    OnInst<int>("set_animpos_count",  [](Base& self, Info info, Sender, Inst i, int n) { i.SetAnimPosCount(self.CheckSlotCount(info, n)); }),
};

// "select_inst" goes through the virtual SelectInst, so a derived class changes what it does by
// overriding that method and needs no row of its own.
constexpr CmdRow<Str> kStrCmds[] = {
    Always<Str>("select_inst",     [](Base& self, Info, Sender sender, Str name) { self.SelectInst(sender, name); }),
    OnInst<Str>("set_inst_ilkstr", [](Base&, Info, Sender, Inst i, Str text) { i.SetIlkStr(text); }),
    OnInst<Str>("set_model",       [](Base&, Info, Sender sender, Inst i, Str name) {
        // The temporary counted pointer lives until the end of the full expression and so holds
        // the model throughout SetModel. Without a state the setter is still called, with null.
        i.SetModel(Resource(i, sender, name, &v3d_CEngState::GetModel).Get()); }),
    OnInst<Str>("set_model_tex",   [](Base&, Info, Sender sender, Inst i, Str name) {
        i.SetModelTex(Resource(i, sender, name, &v3d_CEngState::GetModel).Get(), v3d_CUtilStr()); }),
    OnInst<Str>("set_shader",      [](Base&, Info, Sender sender, Inst i, Str name) {
        i.SetShader(Resource(i, sender, name, &v3d_CEngState::GetShader).Get()); }),
    OnInst<Str>("set_tex_at",      [](Base& self, Info info, Sender sender, Inst i, Str name) {
        // The language does not fix which of the two arguments is worked out first, so neither may
        // rely on what the other does.
        i.SetTexAt(self.GetSlotToSet(info), Resource(i, sender, name, &v3d_CEngState::GetTex).Get()); }),
};

constexpr CmdRow<v3d_CFrmActor*> kActorCmds[] = {
    Always<v3d_CFrmActor*>("set_inst",        [](Base& self, Info info, Sender sender, v3d_CFrmActor* a) {
        // SetInst takes a plain pointer, so the counted one is kept in a local until the call has
        // returned.
        const InstPtr inst = FrmActorUtil_CallObj<v3d_CEngInst>(self.GetMsgHandler(), info, a, &self, "get_instobj");
        v3d_ModEngGuarded(self, [&] { self.SetInst(sender, inst.Get()); }); }),
    OnInst<v3d_CFrmActor*>("set_texmode_at",  [](Base& self, Info info, Sender, Inst i, v3d_CFrmActor* a) {
        i.SetTexModeAt(self.GetSlotToSet(info), v3d_ModEngUtilGetModeObj(info, &self, a).Get()); }),
    OnInst<v3d_CFrmActor*>("set_animmode_at", [](Base& self, Info info, Sender, Inst i, v3d_CFrmActor* a) {
        i.SetAnimModeAt(self.GetSlotToSet(info), v3d_ModEngUtilGetModeObj(info, &self, a).Get()); }),
    OnInst<v3d_CFrmActor*>("set_animpos_at",  [](Base& self, Info info, Sender, Inst i, v3d_CFrmActor* a) {
        // The given actor is asked for its position with this actor as the sender. As above, the
        // temporary pointer keeps the answer alive until the setter returns.
        i.SetAnimPosAt(self.GetSlotToSet(info), FrmActorUtil_CallObj<v3d_CEngPos>(self.GetMsgHandler(), info, a, &self, "get_posobj").Get()); }),
};

// These rows mirror the actor and name commands but receive the object itself: no other actor is
// asked and no name is looked up, so the class check in Cast is the step that stands between the
// parameter and the setter.
constexpr CmdRow<v3d_CCompObj*> kObjCmds[] = {
    Always<v3d_CCompObj*>("set_instobj",        [](Base& self, Info info, Sender sender, v3d_CCompObj* o) {
        // Null, given or left by a failed cast, is passed to SetInst too, where it stands for
        // binding to no instance.
        v3d_CEngInst* inst = Cast<v3d_CEngInst>(self, info, o);
        v3d_ModEngGuarded(self, [&] { self.SetInst(sender, inst); }); }),
    OnInst<v3d_CCompObj*>("set_modelobj",       [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetModel(Cast<v3d_CEngModel>(self, info, o)); }),
    OnInst<v3d_CCompObj*>("set_modelobj_tex",   [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetModelTex(Cast<v3d_CEngModel>(self, info, o), v3d_CUtilStr()); }),
    OnInst<v3d_CCompObj*>("set_shaderobj",      [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetShader(Cast<v3d_CEngShader>(self, info, o)); }),
    OnInst<v3d_CCompObj*>("set_texobj_at",      [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetTexAt(self.GetSlotToSet(info), Cast<v3d_CEngTex>(self, info, o)); }),
    OnInst<v3d_CCompObj*>("set_texmodeobj_at",  [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetTexModeAt(self.GetSlotToSet(info), Cast<v3d_CEngMode>(self, info, o)); }),
    OnInst<v3d_CCompObj*>("set_animmodeobj_at", [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetAnimModeAt(self.GetSlotToSet(info), Cast<v3d_CEngMode>(self, info, o)); }),
    OnInst<v3d_CCompObj*>("set_animposobj_at",  [](Base& self, Info info, Sender, Inst i, v3d_CCompObj* o) {
        i.SetAnimPosAt(self.GetSlotToSet(info), Cast<v3d_CEngPos>(self, info, o)); }),
};
// clang-format on

constexpr v3d_ModEngVocabulary<Base, v3d_CEngInst> kVocabulary{
    .handle = &Base::GetInst,
    .intCall = kIntCalls,
    .floatCall = kFloatCalls,
    .strCall = kStrCalls,
    .objCall = kObjCalls,
    .call = kCalls,
    .callInt = kIntCmds,
    .callFloat = kFloatCmds,
    .callStr = kStrCmds,
    .callActor = kActorCmds,
    .callObj = kObjCmds,
};

v3d_CUtilStr Line(const char* label, const v3d_CUtilStr& value) {
    return v3d_CUtilStr(label) + value;
}

}  // namespace

void v3d_CModEngUtilInstBase::SelectInst(v3d_CFrmActor* requester, const v3d_CUtilStr& name) {
    if (!name.IsEmpty()) ReportError(kSelectUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

void v3d_CModEngUtilInstBase::SetInst(v3d_CFrmActor* requester, v3d_CEngInst*) {
    ReportError(kSetUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

v3d_CUtilPtr<v3d_CEngInst> v3d_CModEngUtilInstBase::GetInst(v3d_CFrmActor*) {
    return nullptr;
}

void v3d_CModEngUtilInstBase::SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) {
    // GetInst is virtual and returns a counted pointer; naming it in the condition keeps the
    // instance alive until SetPos has returned. A null position is handed on, not filtered out.
    if (const InstPtr inst = GetInst(requester)) inst->SetPos(pos);
}

// The position is read from the instance on each call and not remembered, so the inherited
// position commands follow a new binding at once.
v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngUtilInstBase::GetPos(v3d_CFrmActor* requester) {
    const InstPtr inst = GetInst(requester);
    return inst ? inst->GetPos() : nullptr;
}

// The header declares the slots from the same V3D_FRM_CALLS list, so a slot added there gets its
// declaration and its definition together.
V3D_FRM_CALLS(V3D_MOD_ENG_HANDLE_SLOT)

void v3d_CModEngUtilInstBase::DumpInstInfo(v3d_FrmLines& lines) {
    // A dump has no requester, hence the null. One pointer serves all the instance lines, so they
    // describe the same instance even where GetInst could give another one on a second call.
    const InstPtr inst = GetInst(nullptr);
    const v3d_CUtilStr none("null");
    lines.PushBack(Line("Inst=", v3d_DescribeObj(inst.Get())));
    lines.PushBack(Line("Inst.Property=", inst ? v3d_UtilIntToStr(inst->GetProperty()) : none));
    // The quotes separate an empty text from a missing instance: the line ends in "" for the first
    // and in a bare null for the second.
    lines.PushBack(Line("Inst.IlkStr=", inst ? v3d_CUtilStr("\"") + inst->GetIlkStr() + "\"" : none));
    lines.PushBack(Line("Inst.IlkInt=", inst ? v3d_UtilIntToStr(inst->GetIlkInt()) : none));
    lines.PushBack(Line("Inst.Model=", v3d_DescribeObj(inst ? inst->GetModel() : nullptr)));
    lines.PushBack(Line("Inst.Shader=", v3d_DescribeObj(inst ? inst->GetShader() : nullptr)));
    // Without an instance there are no counts to walk, so the indexed lines are left out instead
    // of being shown as null. Two animation modes give Inst.AnimMode[0] and Inst.AnimMode[1].
    if (inst) {
        for (int i = 0; i < inst->GetAnimModeCount(); ++i)
            lines.PushBack(v3d_CUtilStr("Inst.AnimMode[") + v3d_UtilIntToStr(i) +
                           "]=" + v3d_DescribeObj(inst->GetAnimModeAt(i)));
        for (int i = 0; i < inst->GetAnimPosCount(); ++i)
            lines.PushBack(v3d_CUtilStr("Inst.AnimPos[") + v3d_UtilIntToStr(i) +
                           "]=" + v3d_DescribeObj(inst->GetAnimPosAt(i)));
    }
    // Outside the condition, so the position lines are written with or without an instance.
    DumpPosInfo(lines);
}
