/// The actor: the base of every configurable, named, commandable part of the running system.
///
/// An actor is a counted component that eyes can watch. It has a name for messages (by default the
/// info text of its creation request), a lifecycle state that it reports to its owner, and the 27 call
/// slots of call_slots.h. A derived actor overrides the slots whose commands it knows, lists them as the
/// rows of cmd_table.h and hands every other command to the base slot, which reports it as not
/// understood and answers the zero of its type:
///
///     void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
///         static constexpr v3d_FrmCmdRow<Door> kRows[] = {
///             {"open", [](Door& self, v3d_FrmCaller) { self.Open(); }},
///         };
///         if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
///     }
///
/// Reports go to the message handler of the actor's environment; an actor without environment or
/// handler throws its errors. The owner (normally an actor manager) is not counted: it outlives its
/// actors by its own arrangement. The name by which an actor is found in a name scope is not kept here
/// but in the registration record (admin.h) that the actor owns. Main thread only; slots may be entered
/// again from the calls they make, and the base keeps no state across a call.
#pragma once

#include <cstdint>

#include "comp/core/comp_obj.h"
#include "frm/actor/call_slots.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

class v3d_CCompSerCtx;
class v3d_CFrmActor;
class v3d_CFrmAdmin;
class v3d_CFrmEnv;
class v3d_CUtilMsgHandler;
class v3d_CUtilQlmChunk;

/// The lines that dumps and child-name lists append to.
using v3d_FrmLines = v3d_CUtilArray<v3d_CUtilStr>;

/// The lifecycle state. Its meaning is given by the owner: an actor manager steps the active members,
/// destroys those that ask for it, and a bag or pool destroys the members that ask to be recycled.
/// Stored state may carry other values, which owners treat as deactive.
enum class v3d_FrmActorState : std::int32_t { Deactive = 0, Active = 1, Recycle = 2, Destroy = 3 };

/// Told of every state change of the actors it owns.
class v3d_CFrmActorOwner {
public:
    virtual ~v3d_CFrmActorOwner() = default;
    virtual void ActorStateChanged(v3d_CFrmActor* actor) = 0;
};

class v3d_CFrmActor : public v3d_CCompSerObj, public v3d_CUtilEyeBase {
public:
    v3d_CFrmActor() noexcept;
    v3d_CFrmActor(const v3d_CFrmActor&) = delete;
    v3d_CFrmActor& operator=(const v3d_CFrmActor&) = delete;
    ~v3d_CFrmActor() override;

    void SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion) override;
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override;
    /// Throws "cannot_serialize" (also when a handler is present). Every storable actor overrides it
    /// and begins with `SerializeBase`.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    /// Set-up from configuration: the scope to register in (borrowed; keep a counted pointer to hold it)
    /// and the parameter chunk (may be null). The base does nothing.
    virtual void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param);
    /// Tear-down, called by the owner or container before it lets go; containers pass it on.
    virtual void DoneActor();
    /// Called by `SetOwner` after the owner has learnt the current state.
    virtual void OnOwnerSet();
    virtual void DumpInfo(v3d_FrmLines& lines);
    virtual void GetChildNames(v3d_FrmLines& lines);
    /// The child of that name, without a reference taken; the base has none.
    virtual v3d_CFrmActor* FindChild(const v3d_CUtilStr& name);
    virtual bool HasCmd(v3d_CFrmCmd cmd);
    /// One step, with the frame time in seconds.
    virtual void Action(float frameTime);
    virtual void SetActive(bool active);

    /// The call slots; the base reports the command as not understood and answers the zero of its type.
    V3D_FRM_CALLS(V3D_FRM_DECLARE_SLOT)

    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    /// For actors built directly by code; `v3d_FrmCreateActor` sets the info text of the request.
    void SetName(const v3d_CUtilStr& name) { m_name = name; }
    v3d_CFrmEnv* GetEnv() const noexcept { return m_env.Get(); }
    void SetEnv(v3d_CFrmEnv* env);
    /// The environment's message handler, or null.
    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept;
    const v3d_CUtilStr& GetTypeName() const noexcept { return m_typeName; }
    const v3d_CUtilStr& GetTypeVersion() const noexcept { return m_typeVersion; }

    v3d_FrmActorState GetActorState() const noexcept { return m_state; }
    bool IsActive() const noexcept { return m_state == v3d_FrmActorState::Active; }
    /// A different state is stored and told to the owner; the current state again tells nobody.
    void SetActorState(v3d_FrmActorState state);
    /// Stores the owner (not counted), tells a non-null owner the current state at once, then calls
    /// `OnOwnerSet` (also for null).
    void SetOwner(v3d_CFrmActorOwner* owner);
    v3d_CFrmActorOwner* GetOwner() const noexcept { return m_owner; }
    /// The id given by the actor manager that holds the actor, 0 for none; only the manager sets it.
    int GetId() const noexcept { return m_id; }
    void SetId(int id) noexcept { m_id = id; }

    /// Information to the environment's handler; nothing without one.
    void ReportInfo(const v3d_CUtilMsg& msg) const;
    /// An error to the environment's handler; thrown without environment or handler.
    void ReportError(const v3d_CUtilMsg& msg) const;
    template <class... A>
    void ReportInfo(const v3d_UtilMsgDef& def, const A&... args) const {
        ReportInfo(v3d_CUtilMsg(def, args...));
    }
    template <class... A>
    void ReportError(const v3d_UtilMsgDef& def, const A&... args) const {
        ReportError(v3d_CUtilMsg(def, args...));
    }
    /// "unknown_cmd": the slot's signature, the caller's info, this actor's name and the command.
    void ReportUnknownCmd(const char* signature, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                          v3d_CFrmCmd cmd) const;

    /// The first step of every actor's `Serialize`: the environment (a known object), the name and the
    /// state, each with the actor's name as info; reading tells the owner the state read.
    void SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    v3d_CUtilStr m_typeName;
    v3d_CUtilStr m_typeVersion;
    v3d_CUtilPtr<v3d_CFrmEnv> m_env;
    v3d_CUtilStr m_name;
    v3d_FrmActorState m_state = v3d_FrmActorState::Deactive;
    int m_id = 0;
    v3d_CFrmActorOwner* m_owner = nullptr;
};

/// The actor's name, or "" for null.
v3d_CUtilStr v3d_FrmGetActorName(const v3d_CFrmActor* actor);

/// Keeps an actor alive for the length of a call made to it, typically through an eye: a counted
/// actor gets one more reference; one that is not counted (on the stack, a member, or already inside
/// its destructor) is only borrowed, so holding it can never destroy it.
class v3d_CFrmActorHold {
public:
    explicit v3d_CFrmActorHold(v3d_CFrmActor* actor) noexcept;
    v3d_CFrmActorHold(const v3d_CFrmActorHold&) = delete;
    v3d_CFrmActorHold& operator=(const v3d_CFrmActorHold&) = delete;
    ~v3d_CFrmActorHold();

    v3d_CFrmActor* Get() const noexcept { return m_actor; }
    v3d_CFrmActor* operator->() const noexcept { return m_actor; }
    explicit operator bool() const noexcept { return m_actor != nullptr; }

private:
    v3d_CFrmActor* m_actor;
    bool m_counted;
};
