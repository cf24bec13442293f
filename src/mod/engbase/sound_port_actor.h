/// The sound port actor ("mod_engbase.soundport"): makes the engine's sound port over each client image
/// it is handed ("set_clientimageobj") for the configured sound driver, and drives it with the listener,
/// which is its transformation.
///
///     type "mod_engbase.soundport"
///     param { name "ears" soundeng "sound" exclude_mask 0 }
///
/// "update" moves the listener in the port; "flush" updates, then flushes the driver; "suspend" updates,
/// then ends every voice of the port and flushes the driver. A listener set with "set_transf" reaches
/// the port only at the next of these. The listener starts at the origin turned as a view port's camera.
///
/// Ownership: the actor holds the sound driver and the port. Without a driver (no module ships one) or
/// without an image there is no port and the three commands do nothing; nothing is reported then.
/// Configuration faults are reported with their file position. Main thread only.
#pragma once

#include "eng/interf/sound_eng.h"
#include "eng/interf/sound_port.h"
#include "frm/actor/admin.h"
#include "mod/engbase/transf_base.h"
#include "util/base/ptr.h"

class v3d_CModEngBaseSoundPort final : public v3d_CModEngUtilTransfBase {
public:
    v3d_CModEngBaseSoundPort() noexcept;
    ~v3d_CModEngBaseSoundPort() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    v3d_CEngSoundPort* GetSoundPort() const noexcept { return m_port.Get(); }

private:
    void Update();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CDrvSoundEng> m_soundEng;
    int m_excludeMask = 0;
    v3d_CUtilPtr<v3d_CEngSoundPort> m_port;
    v3d_FrmTranslQuatf m_listener;
};
