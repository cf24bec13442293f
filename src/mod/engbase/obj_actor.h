/// The shape shared by the module's factory actors: each wraps one engine or render-framework object,
/// makes it once in `InitActor` and answers it, counted, to one object call ("get_texfactoryobj",
/// "get_gfxenvobj", ...); every other call goes to the actor base, which reports it.
///
///     class v3d_CModEngBaseStdWaveFactory final : public v3d_CModEngBaseObjActor<v3d_CEngWaveFactory> {
///     public:
///         v3d_CModEngBaseStdWaveFactory() : v3d_CModEngBaseObjActor("get_wavefactoryobj") {}
///         void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
///     };
///
/// These actors keep the state they were constructed in (deactive): they have no per-frame work.
/// The object is null until set-up made it, and stays null when set-up could not.
///
/// `v3d_ModEngBaseFetchObj` is how they reach the objects of the actors their configuration names: the
/// scope's reporting look-up (an empty path finds nothing, silently), then the checked object call,
/// which reports an answer of the wrong class and gives null. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/call_helpers.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The object that the actor at path answers to cmd, when it is a T; info is argument 0 of the
/// reports and self the sender.
template <class T>
v3d_CUtilPtr<T> v3d_ModEngBaseFetchObj(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                       const v3d_CUtilStr& path, v3d_CFrmCmd cmd) {
    v3d_CFrmActor* target = v3d_FrmFindActorReq(scope, info, path);
    return FrmActorUtil_CallObj<T>(self.GetMsgHandler(), info, target, &self, cmd);
}

template <class T>
class v3d_CModEngBaseObjActor : public v3d_CFrmActor {
public:
    /// objCall is the one object call the actor answers; a literal.
    explicit v3d_CModEngBaseObjActor(const char* objCall) noexcept : m_objCall(objCall) {}

    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == m_objCall) return m_obj.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

    T* GetObj() const noexcept { return m_obj.Get(); }

protected:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<T> m_obj;

private:
    const char* m_objCall;
};
