/// The response actor ("mod_engobj.resp") with its responder ("mod_engobj.resp_del"), and the preload
/// actor ("mod_engobj.preload").
///
///     type "mod_engobj.resp"
///     param { name "door_resp" state "state_world" pos_actor "scene" pos_names "door" "gate"
///             kinds "touch" target "door" ignore_no_target 0 }
///     type "mod_engobj.preload"
///     param { name "pre" state "state_world" tex_names "s/rock.dds" wave_names "" shader_names "" }
///
/// The response actor registers its responder, in the engine state's response registry, for each
/// position named; the responder accepts the notifications of its kinds and forwards their commands
/// to the target (reporting a missing target unless "ignore_no_target"). The responder's type is the
/// actor's own followed by "_del", so that a saved game makes it through the same factory. When the
/// positions come from a scene loader, each of its instances on them whose model serves no point test
/// (no variant of usage 0x40) is told in a warning line at set-up, also when its own kind bits make
/// it a volume: the volume notifier would never enter it.
///
/// The preload actor keeps textures, waves and shaders of the engine state loaded by name, each at
/// most once, until "reset" or its end.
///
/// Ownership: the response actor holds its responder, the state and the registry counted; the
/// registry's entries vanish with the responder or the position. Missing keys and actors are reported
/// at set-up and leave the part that needs them undone; without a state or registry the commands that
/// need one do nothing. Positions of another state are reported and skipped. Neither is set active.
#pragma once

#include <functional>
#include <set>

#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg_kind_set.h"
#include "mod/engbase/resp_registry.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/ptr_array.h"

/// The responder: a delegate claiming its kinds; it stores the delegate part and the kinds.
class v3d_CModEngObjRespDel final : public v3d_CFrmDelegKindSet {};

class v3d_CModEngObjResp final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_CModEngObjRespDel* GetResponder() const noexcept { return m_responder.Get(); }
    v3d_CModEngUtilResp* GetRegistry() const noexcept { return m_registry.Get(); }

private:
    void AddPos(const v3d_CUtilStr& info, v3d_CEngPos* pos);
    void WarnUntestableVolumes(const v3d_CUtilStr& info, v3d_CFrmActor* posActor,
                               const v3d_CUtilPtrArrayBase<v3d_CEngPos>& positions) const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CModEngObjRespDel> m_responder;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_registry;
};

class v3d_CModEngObjPreload final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    int GetTexCount() const noexcept { return static_cast<int>(m_texs.size()); }
    int GetWaveCount() const noexcept { return static_cast<int>(m_waves.size()); }
    int GetShaderCount() const noexcept { return static_cast<int>(m_shaders.size()); }

private:
    /// Held counted, ordered by address.
    template <class T>
    struct ByAddress {
        bool operator()(const v3d_CUtilPtr<T>& a, const v3d_CUtilPtr<T>& b) const noexcept {
            return std::less<const T*>()(a.Get(), b.Get());
        }
    };
    template <class T>
    using Held = std::set<v3d_CUtilPtr<T>, ByAddress<T>>;

    /// Holds the texture, wave or shader of that name, asked for on behalf of source.
    void LoadTex(const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    void LoadWave(const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    void LoadShader(const v3d_CUtilStr& source, const v3d_CUtilStr& name);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    Held<v3d_CEngTex> m_texs;
    Held<v3d_CEngWave> m_waves;
    Held<v3d_CEngShader> m_shaders;
};
