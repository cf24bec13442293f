/// The shape that every actor of the entity module shares, written once so that each class lists only
/// what is its own: the name registration, actor names read from configuration with their position,
/// values sent to other actors, and the common first part of its stored state.
///
///     class v3d_CModEntityStoreVel final : public v3d_CModEntityActor<> { ... };
///     class v3d_CModEntityMark final : public v3d_CModEntityActor<v3d_CModEngUtilTransfBase> { ... };
///     class v3d_CModEntityMotionServer final : public v3d_CModEntityActor<v3d_CModEngUtilPosBase> { ... };
///
///     void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
///         v3d_CFrmConfig cfg(*this, scope, param);
///         cfg.Name();
///         v3d_CModEntityActorName target = v3d_ModEntityReadActorName(cfg, "track_target", true);
///         cfg.Require("track_cmd", m_cmd).Finish();
///         Register(cfg);
///         m_target = target.Find(scope);
///     }
///     ...
///     Send(m_target.Get(), m_cmd, m_value);            // callVec3f with this actor's name, from this actor
///
/// Reports: a missing or mistyped field comes from the extractor at the field's (or the chunk's)
/// position; a name that the scope does not know from the scope's reporting look-up, at the position
/// of the field that named it; an engine object of another class from the checked object call. Set-up
/// never stops: what failed stays empty. A value sent to a missing target is dropped silently. The
/// target of a send is held for the length of the call, so that it may destroy itself meanwhile.
#pragma once

#include <type_traits>

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "mod/engbase/pos_base.h"
#include "util/base/str.h"

/// An actor name read from configuration, kept with the field's position until it is looked up.
struct v3d_CModEntityActorName {
    v3d_CUtilStr name;
    v3d_CUtilStr info;

    /// The actor through the scope's reporting look-up: null silently for an empty name and without a
    /// scope, reported and null for a name the scope does not know.
    v3d_CFrmActor* Find(const v3d_CFrmAdmin* scope) const;
};

/// Reads the field as an actor name (a string), with its position.
v3d_CModEntityActorName v3d_ModEntityReadActorName(v3d_CFrmConfig& cfg, const char* field, bool required);

/// The typed command slot that carries each kind of value, held for the call; nothing for a null
/// target. cmd and info are copied first, so that the call may change what they came from.
void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd);
void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmQuatf& value);
void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmVec3f& value);
void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmTranslQuatf& value);
void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       v3d_CFrmActor* value);

/// The actor's total transformation as `translquatfCall` "get_totaltransf" answers it; all zero for a
/// null actor.
v3d_FrmTranslQuatf v3d_ModEntityGetTotalTransf(v3d_CFrmActor* actor, const v3d_CUtilStr& info, v3d_CFrmActor* sender);

/// The base of the module's actors over `v3d_CFrmActor` or one of its engine bases.
template <class Base = v3d_CFrmActor>
class v3d_CModEntityActor : public Base {
public:
    using Base::Base;

protected:
    /// Registers under the "name" read by the configuration.
    void Register(v3d_CFrmConfig& cfg) { cfg.Register(m_entry); }

    /// The value (or a plain `call` without one) to the target under cmd, from this actor.
    template <class... V>
    void Send(v3d_CFrmActor* target, const v3d_CUtilStr& cmd, const V&... value) {
        v3d_ModEntitySend(target, this->GetName(), this, cmd, value...);
    }

    /// The engine object that the actor answers to cmd, checked to be a T; reported at info and null
    /// otherwise.
    template <class T>
    v3d_CUtilPtr<T> FetchObj(const v3d_CUtilStr& info, v3d_CFrmActor* actor, v3d_CFrmCmd cmd) {
        return FrmActorUtil_CallObj<T>(this->GetMsgHandler(), info, actor, this, cmd);
    }

    /// The common first part of the stored state: the actor base (for a position component the
    /// position base's part, which holds it), then the name registration. The class's own members
    /// follow.
    void SerializeShape(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
        if constexpr (std::is_base_of_v<v3d_CModEngUtilPosBase, Base>) {
            this->SerializePosBase(ctx, info);
        } else {
            this->SerializeBase(ctx, info);
        }
        v3d_CompSer(ctx, this->GetName(), m_entry);
    }

    const v3d_CFrmAdminEntry& GetEntry() const noexcept { return m_entry; }

private:
    v3d_CFrmAdminEntry m_entry;
};
