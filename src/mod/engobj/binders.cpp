/*
 * Does each binder's whole job in one pass during set-up: keys are read into local records, the
 * names in them are resolved to engine objects, and the slots are written. InitActor runs that
 * pass through the virtual Bind and then marks the actor for destruction. FillEach holds the loop
 * over the targets and FillSlot adapts it to numbered slots; the texture binder loops by itself
 * because its slot number differs from instance to instance. The source object is looked up once
 * and shared by all targets, and a null source is written like any other value.
 */
#include "mod/engobj/binders.h"

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/paint/tex_slot.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/number_text.h"
#include "util/cont/ptr_array.h"

namespace {

// In these messages argument 0 says who or where: the actor's name for positions and proxies, the
// position of the name list for animation and texture slots. Argument 1 is the target's name and
// argument 2 the slot. The proxy message has no argument 2 because an instance has a single proxy.
constexpr v3d_UtilMsgDef kPosModeTwice{"mod/mod_engobj/mod_engobj_posmode.slot_twice",
                                       "[0:]Position \"[1]\" already has a position animation in slot \"[2]\"."};
constexpr v3d_UtilMsgDef kPosParentTwice{"mod/mod_engobj/mod_engobj_posparent.slot_twice",
                                         "[0:]Position \"[1]\" already has a position animation in slot \"[2]\"."};
constexpr v3d_UtilMsgDef kProxyTwice{"mod/mod_engobj/mod_engobj_instproxy.slot_twice",
                                     "[0:]Instance \"[1]\" already has a proxy instace."};
constexpr v3d_UtilMsgDef kAnimModeTwice{"mod/mod_engobj/mod_engobj_instanimmode.slot_twice",
                                        "[0:]Object \"[1]\" already has a mesh animation in slot [2]."};
constexpr v3d_UtilMsgDef kAnimPosTwice{"mod/mod_engobj/mod_engobj_instanimpos.slot_twice",
                                       "[0:]Object \"[1]\" already has a mesh animation in slot [2]."};
constexpr v3d_UtilMsgDef kTexModeTwice{
    "mod/mod_engobj/mod_engobj_insttexmode.slot_twice",
    "[0:]Object \"[1]\" already has an texture animation mode in texture slot \"[2]\"."};

/// The target list of a binder: the provider actor and the names, read together.
struct Targets {
    // actorInfo goes with the look-up of the actor and of its objects; namesInfo is used only as
    // argument 0 of the animation and texture reports.
    v3d_CUtilStr actor, actorInfo, namesInfo;
    v3d_CUtilArray<v3d_CUtilStr> names;

    void Read(v3d_CFrmConfig& cfg, const char* actorKey, const char* namesKey) {
        cfg.ExtractStr(actor, actorInfo, actorKey, true, {});
        cfg.ExtractStrArray(names, namesInfo, namesKey, true);
    }
    v3d_CUtilPtrArrayBase<v3d_CEngPos> Positions(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        v3d_CUtilPtrArrayBase<v3d_CEngPos> out;
        v3d_ModEngUtilSelectPosObjArray(actorInfo, &self, v3d_FrmFindActorReq(scope, actorInfo, actor), Span(), out);
        return out;
    }
    v3d_CUtilPtrArrayBase<v3d_CEngInst> Insts(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        v3d_CUtilPtrArrayBase<v3d_CEngInst> out;
        v3d_ModEngUtilSelectInstObjArray(actorInfo, &self, v3d_FrmFindActorReq(scope, actorInfo, actor), Span(), out);
        return out;
    }
    // A view into names, not a copy, so it must not outlive this record or a change to the array.
    std::span<const v3d_CUtilStr> Span() const { return {names.begin(), names.end()}; }
};

/// One source actor path with its position.
struct Source {
    v3d_CUtilStr path, info;
    void Read(v3d_CFrmConfig& cfg, const char* key) { cfg.ExtractStr(path, info, key, true, {}); }
    v3d_CFrmActor* Find(const v3d_CFrmAdmin* scope) const { return v3d_FrmFindActorReq(scope, info, path); }
    /// The actor's "get_modeobj", checked.
    v3d_CUtilPtr<v3d_CEngMode> Mode(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        // The result may be null. The binders do not test for that, since writing null is how a
        // slot is cleared.
        return FrmActorUtil_CallObj<v3d_CEngMode>(self.GetMsgHandler(), info, Find(scope), &self, "get_modeobj");
    }
};

/// A source actor path with the name of the object to select on it, read together.
struct NamedSource : Source {
    v3d_CUtilStr name;
    // Hides Source::Read rather than overriding it, so a call through a plain Source would leave
    // name unread.
    void Read(v3d_CFrmConfig& cfg, const char* actorKey, const char* nameKey) {
        Source::Read(cfg, actorKey);
        cfg.Require(nameKey, name);
    }
    v3d_CUtilPtr<v3d_CEngPos> Pos(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        return v3d_ModEngUtilSelectPosObj(info, &self, Find(scope), name);
    }
    v3d_CUtilPtr<v3d_CEngInst> Inst(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        return v3d_ModEngUtilSelectInstObj(info, &self, Find(scope), name);
    }
};

/// Reports the occupied slot of each target, in order, then fills it in any case; what a handle
/// refuses is reported and the next target follows.
template <class T, class Taken, class Set, class Twice>
void FillEach(v3d_CFrmActor& self, const v3d_CUtilPtrArrayBase<T>& targets, Taken taken, Set set, Twice twice) {
    for (const auto& target : targets) {
        // The test has to come before the write; afterwards it would see the new value and report
        // every target. The guard wraps one target at a time, which keeps a refusal from ending
        // the loop.
        if (taken(*target)) twice(*target);
        v3d_ModEngGuarded(self, [&] { set(*target); });
    }
}

/// FillEach for a numbered slot: get and set are the target's slot members, twice is reported with
/// who as argument 0 and the target's name and the slot after it.
template <class T, class V, class Get, class Set>
void FillSlot(v3d_CFrmActor& self, const v3d_CUtilPtrArrayBase<T>& targets, int slot, Get get, Set set, V* value,
              const v3d_UtilMsgDef& twice, const v3d_CUtilStr& who) {
    // The member pointers let positions and instances share this code. With slot 2 and two
    // targets, the first empty and the second occupied, the first is filled silently, while the
    // second is reported with "2" and then overwritten.
    FillEach(
        self, targets, [&](T& t) { return (t.*get)(slot) != nullptr; }, [&](T& t) { (t.*set)(slot, value); },
        [&](T& t) { self.ReportError(twice, who, t.GetName(), v3d_UtilIntToStr(slot)); });
}

}  // namespace

void v3d_CModEngObjBinder::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Bind(scope, param);
    // Comes after Bind so that its early returns, such as the one for a negative slot, still end
    // with the binder being destroyed.
    SetActorState(v3d_FrmActorState::Destroy);
}

void v3d_CModEngObjBinder::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    SerializeBase(ctx, GetName());
}

void v3d_CModEngObjPosMode::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    Source mode;
    int slot = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    targets.Read(cfg, "pos_actor", "pos_names");
    cfg.Get("mode_slot", slot, 0);
    mode.Read(cfg, "mode_actor");
    // Finish reports the keys nobody has read, so each read has to stand above it.
    cfg.Finish();
    // Both look-ups run before the slot number is tested, so a mode actor that answers with the
    // wrong class is reported even if nothing gets bound.
    const v3d_CUtilPtrArrayBase<v3d_CEngPos> positions = targets.Positions(*this, scope);
    const v3d_CUtilPtr<v3d_CEngMode> m = mode.Mode(*this, scope);
    if (slot < 0) return;
    FillSlot(*this, positions, slot, &v3d_CEngPos::GetModeAt, &v3d_CEngPos::SetModeAt, m.Get(), kPosModeTwice,
             GetName());
}

void v3d_CModEngObjPosParent::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    NamedSource parent;
    int slot = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    targets.Read(cfg, "pos_actor", "pos_names");
    cfg.Get("parent_slot", slot, 0);
    parent.Read(cfg, "parent_actor", "parent_name");
    cfg.Finish();
    const v3d_CUtilPtrArrayBase<v3d_CEngPos> positions = targets.Positions(*this, scope);
    const v3d_CUtilPtr<v3d_CEngPos> q = parent.Pos(*this, scope);
    if (slot < 0) return;
    // SetParentAt refuses a link that would close a circle, for example when the parent is itself
    // among the targets. Only that target is left out; the others still get the parent.
    FillSlot(*this, positions, slot, &v3d_CEngPos::GetParentAt, &v3d_CEngPos::SetParentAt, q.Get(), kPosParentTwice,
             GetName());
}

void v3d_CModEngObjInstProxy::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    NamedSource proxy;
    v3d_CFrmConfig cfg(*this, scope, param);
    targets.Read(cfg, "inst_actor", "inst_names");
    proxy.Read(cfg, "proxy_actor", "proxy_name");
    cfg.Finish();
    const v3d_CUtilPtrArrayBase<v3d_CEngInst> insts = targets.Insts(*this, scope);
    const v3d_CUtilPtr<v3d_CEngInst> r = proxy.Inst(*this, scope);
    // Uses FillEach directly, because GetParent and SetParent take no slot number for FillSlot to
    // pass on.
    FillEach(
        *this, insts, [](v3d_CEngInst& i) { return i.GetParent() != nullptr; },
        [&](v3d_CEngInst& i) { i.SetParent(r.Get()); },
        [&](v3d_CEngInst& i) { ReportError(kProxyTwice, GetName(), i.GetName()); });
}

void v3d_CModEngObjInstAnimMode::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    Source mode;
    int slot = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    targets.Read(cfg, "inst_actor", "inst_names");
    // This slot is a required key, unlike "mode_slot" and "parent_slot", which may be left out and
    // then mean slot 0.
    cfg.Require("anim_slot", slot, 0);
    mode.Read(cfg, "mode_actor");
    cfg.Finish();
    const v3d_CUtilPtrArrayBase<v3d_CEngInst> insts = targets.Insts(*this, scope);
    const v3d_CUtilPtr<v3d_CEngMode> m = mode.Mode(*this, scope);
    FillSlot(*this, insts, slot, &v3d_CEngInst::GetAnimModeAt, &v3d_CEngInst::SetAnimModeAt, m.Get(), kAnimModeTwice,
             targets.namesInfo);
}

void v3d_CModEngObjInstAnimPos::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    NamedSource source;
    int slot = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    targets.Read(cfg, "inst_actor", "inst_names");
    cfg.Require("pos_slot", slot, 0);
    source.Read(cfg, "pos_actor", "pos_name");
    cfg.Finish();
    const v3d_CUtilPtrArrayBase<v3d_CEngInst> insts = targets.Insts(*this, scope);
    const v3d_CUtilPtr<v3d_CEngPos> q = source.Pos(*this, scope);
    // q keeps the source position in a local handle for the whole loop; the slots are given the
    // raw pointer.
    FillSlot(*this, insts, slot, &v3d_CEngInst::GetAnimPosAt, &v3d_CEngInst::SetAnimPosAt, q.Get(), kAnimPosTwice,
             targets.namesInfo);
}

void v3d_CModEngObjInstTexMode::Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Targets targets;
    Source mode;
    v3d_CUtilStr slotName, slotInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    mode.Read(cfg, "mode_actor");
    targets.Read(cfg, "inst_actor", "inst_names");
    cfg.ExtractStr(slotName, slotInfo, "tex_slot", true, {});
    cfg.Finish();
    const v3d_CUtilPtrArrayBase<v3d_CEngInst> insts = targets.Insts(*this, scope);
    const v3d_CUtilPtr<v3d_CEngMode> m = mode.Mode(*this, scope);
    // The slot is given by name, and the same name can be index 0 in one instance's model and 3 in
    // another's. The index is therefore found anew for each instance.
    for (const auto& i : insts) {
        v3d_CEngModel* model = i->GetModel();
        v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
        v3d_CEngModelDef* def = state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
        // A missing model, state or model definition ends in -1 just as an unknown slot name does,
        // and the instance is skipped without touching its slots.
        const int index = def != nullptr ? FrmEngUtil_FindSlot(GetMsgHandler(), slotInfo, def, slotName) : -1;
        if (index < 0) continue;
        // Reports the configured slot name and not the index, because the index means something
        // only within this one model.
        if (i->GetTexModeAt(index) != nullptr) ReportError(kTexModeTwice, targets.namesInfo, i->GetName(), slotName);
        v3d_ModEngGuarded(*this, [&] { i->SetTexModeAt(index, m.Get()); });
    }
}
