/// Actor jobs: one typed command, held with its values, performed on one actor after another.
///
/// A container that broadcasts a command builds a job for it (on its stack), hands it to its manager's
/// walk, which calls `Perform` with each member in turn, and drops it when the broadcast ends; nothing
/// is queued or deferred. The job keeps its own copies of the info text, the command name and the
/// values: maths values are copied, a chunk or a component is held counted. The sender and an actor
/// parameter are only watched: a job never keeps them alive, and one that dies during the broadcast
/// reaches the later members as null. Performing reports nothing itself; what the called actor does
/// not understand it reports in its own way.
///
/// There is one job kind for each typed command slot that carries parameters, except the transform
/// (`callTranslquatf`), which no container broadcasts. Each kind is generated from its slot:
///
///     v3d_CFrmActorJobIntInt job(info, sender, "move", 3, 4);
///     mgr->ForEach(job);  // every member gets callIntInt(info, sender, "move", 3, 4)
#pragma once

#include <tuple>
#include <type_traits>

#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CFrmActorJob : public v3d_CUtilPtrBase {
public:
    v3d_CFrmActorJob(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd);
    v3d_CFrmActorJob(const v3d_CFrmActorJob&) = delete;
    v3d_CFrmActorJob& operator=(const v3d_CFrmActorJob&) = delete;
    ~v3d_CFrmActorJob() override;

    /// Calls the job's slot of the actor with the held values; nothing for a null actor.
    virtual void Perform(v3d_CFrmActor* actor) = 0;

    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }
    /// The sender, or null once it has died.
    v3d_CFrmActor* GetSender() const noexcept { return m_sender.Get(); }
    const v3d_CUtilStr& GetCmd() const noexcept { return m_cmd; }

private:
    v3d_CUtilStr m_info;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
    v3d_CUtilStr m_cmd;
};

/// How a job holds a parameter of a slot and hands it back: values by copy; a chunk and a component
/// counted; an actor watched.
template <class P>
struct v3d_FrmJobParam {
    using Held = std::remove_cvref_t<P>;
    static const Held& Pass(const Held& held) noexcept { return held; }
};
template <>
struct v3d_FrmJobParam<v3d_CUtilQlmChunk*> {
    using Held = v3d_CUtilQlmChunkPtr;
    static v3d_CUtilQlmChunk* Pass(const Held& held) noexcept { return held.Get(); }
};
template <>
struct v3d_FrmJobParam<v3d_CCompObj*> {
    using Held = v3d_FrmObjPtr;
    static v3d_CCompObj* Pass(const Held& held) noexcept { return held.Get(); }
};
template <>
struct v3d_FrmJobParam<v3d_CFrmActor*> {
    using Held = v3d_CUtilEye<v3d_CFrmActor>;
    static v3d_CFrmActor* Pass(const Held& held) noexcept { return held.Get(); }
};

template <class SlotType, SlotType slot>
class v3d_CFrmActorJobFor;

/// The job of one command slot, with the slot's own parameter list.
template <class... P, void (v3d_CFrmActor::*slot)(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, P...)>
class v3d_CFrmActorJobFor<void (v3d_CFrmActor::*)(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, P...), slot> final
    : public v3d_CFrmActorJob {
public:
    v3d_CFrmActorJobFor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, P... params)
        : v3d_CFrmActorJob(info, sender, cmd), m_params(params...) {}

    void Perform(v3d_CFrmActor* actor) override {
        if (actor == nullptr) return;
        std::apply(
            [&](const auto&... held) {
                (actor->*slot)(GetInfo(), GetSender(), GetCmd(), v3d_FrmJobParam<P>::Pass(held)...);
            },
            m_params);
    }

private:
    std::tuple<typename v3d_FrmJobParam<P>::Held...> m_params;
};

/// The job of the command slot `&v3d_CFrmActor::callX`.
template <auto slot>
using v3d_CFrmActorJobOf = v3d_CFrmActorJobFor<decltype(slot), slot>;

using v3d_CFrmActorJobInt = v3d_CFrmActorJobOf<&v3d_CFrmActor::callInt>;
using v3d_CFrmActorJobIntInt = v3d_CFrmActorJobOf<&v3d_CFrmActor::callIntInt>;
using v3d_CFrmActorJobFloat = v3d_CFrmActorJobOf<&v3d_CFrmActor::callFloat>;
using v3d_CFrmActorJobStr = v3d_CFrmActorJobOf<&v3d_CFrmActor::callStr>;
using v3d_CFrmActorJobChunk = v3d_CFrmActorJobOf<&v3d_CFrmActor::callChunk>;
using v3d_CFrmActorJobVec3f = v3d_CFrmActorJobOf<&v3d_CFrmActor::callVec3f>;
using v3d_CFrmActorJobMat3x3f = v3d_CFrmActorJobOf<&v3d_CFrmActor::callMat3x3f>;
using v3d_CFrmActorJobQuatf = v3d_CFrmActorJobOf<&v3d_CFrmActor::callQuatf>;
using v3d_CFrmActorJobVec4f = v3d_CFrmActorJobOf<&v3d_CFrmActor::callVec4f>;
using v3d_CFrmActorJobMat4x4f = v3d_CFrmActorJobOf<&v3d_CFrmActor::callMat4x4f>;
using v3d_CFrmActorJobActor = v3d_CFrmActorJobOf<&v3d_CFrmActor::callActor>;
using v3d_CFrmActorJobObj = v3d_CFrmActorJobOf<&v3d_CFrmActor::callObj>;
