/// The inform targets ("mod_engobj.oninform", "oninformstr", "oninformint", "oninformstate",
/// "oninformposid", "oninformmodeid"), the inform answer ("informanswer") and the fetch actor
/// ("fetch").
///
///     type "mod_engobj.oninformstr"   param { name "title" cmd "set_text" param "Door" }
///     type "mod_engobj.informanswer"  param { name "free" answer_cmd "add_result" answer_actor "title" }
///     type "mod_engobj.fetch"         param { name "find" enum_target "answers" enum_cmd "enum_noinform"
///                                             produce_target "pool" produce_cmd "produce" take_last 0 }
///
/// An inform target holds one value. Handed an informed actor with `callActor` "assign_inform", it
/// first takes its value back from the actor it informed before (the release value: an empty string,
/// 0, no state object) and then sends its value to the new one; "set_inform" only records the actor.
/// "oninform" records nothing and sends its command on every assignment of a non-null actor. Changing
/// the value ("set_param", "set_stateobj", "set_mode", the position commands of "oninformposid")
/// sends it again at once.
///
/// The inform answer answers the enumeration commands "enum_noinform" and "enum_inform" (while it has
/// none, or has an informed actor) by sending answer_cmd with its answer actor to the asking sender;
/// without a sender it sends nothing. The fetch actor broadcasts its enumeration command, keeps the
/// first (or, with "take_last", the last) "add_result" that arrives meanwhile, and falls back to the
/// produce target's `actorCall`.
///
/// Every reference to another actor, position or mode is watched, not owned; the state object is
/// counted. Missing keys, names and wrong classes are reported at set-up and leave empty values; an
/// informed actor that does not understand a command reports it itself. None sets its actor state.
#pragma once

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/engbase/pos_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngObjInformAnswer final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    v3d_CFrmActor* GetInform() const noexcept { return m_inform.Get(); }

private:
    void Answer(v3d_CFrmActor* asking);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_answerCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_answerActor;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
};

class v3d_CModEngObjOnInform final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_cmd;
};

/// What the targets with a value share: the protocol and the informed actor.
class v3d_CModEngObjInformTarget : public v3d_CFrmActor {
public:
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    v3d_CFrmActor* GetInform() const noexcept { return m_inform.Get(); }

protected:
    /// Sends the value that takes this target's value back.
    virtual void Release(v3d_CFrmActor* informed) = 0;
    /// Sends the value.
    virtual void Apply(v3d_CFrmActor* informed) = 0;
    /// Apply to the informed actor, when there is one.
    void ApplyCurrent();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
    v3d_CUtilStr m_cmd;
};

class v3d_CModEngObjOnInformStr final : public v3d_CModEngObjInformTarget {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

private:
    void Release(v3d_CFrmActor* informed) override;
    void Apply(v3d_CFrmActor* informed) override;

    v3d_CUtilStr m_param;
};

class v3d_CModEngObjOnInformInt final : public v3d_CModEngObjInformTarget {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;

private:
    void Release(v3d_CFrmActor* informed) override;
    void Apply(v3d_CFrmActor* informed) override;

    int m_param = 0;
};

class v3d_CModEngObjOnInformState final : public v3d_CModEngObjInformTarget {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

private:
    void Release(v3d_CFrmActor* informed) override;
    void Apply(v3d_CFrmActor* informed) override;
    void Send(v3d_CFrmActor* informed, v3d_CEngState* state);

    v3d_CUtilStr m_selectCmd;
    v3d_CUtilStr m_selectParam;
    v3d_CUtilStr m_stateCmd;
    v3d_CUtilPtr<v3d_CEngState> m_state;
};

class v3d_CModEngObjOnInformModeId final : public v3d_CModEngObjInformTarget {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

private:
    void Release(v3d_CFrmActor* informed) override;
    void Apply(v3d_CFrmActor* informed) override;

    v3d_CUtilEye<v3d_CEngMode> m_mode;
};

/// Its value is the id of a position, which the position vocabulary moves and rebinds.
class v3d_CModEngObjOnInformPosId final : public v3d_CModEngUtilPosBase {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Inform=", "Cmd=" and "PosId=", then the position lines.
    void DumpInfo(v3d_FrmLines& lines) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The position becomes the value and is sent at once.
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    v3d_CFrmActor* GetInform() const noexcept { return m_inform.Get(); }

private:
    int GetPosId() const;
    void Send(v3d_CFrmActor* informed, int id);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_inform;
    v3d_CUtilStr m_cmd;
    v3d_CUtilEye<v3d_CEngPos> m_pos;
};

class v3d_CModEngObjFetch final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    v3d_CFrmActor* GetResult() const noexcept { return m_result.Get(); }

private:
    v3d_FrmActorPtr Fetch();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_enumTarget;
    v3d_CUtilStr m_enumCmd;
    v3d_CUtilStr m_produceInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_produceTarget;
    v3d_CUtilStr m_produceCmd;
    bool m_takeLast = false;
    v3d_CUtilEye<v3d_CFrmActor> m_result;
};
