/// The sound holder ("mod_io.soundeng"): creates the sound driver its settings name, initialises it
/// with the window context of its "ctx" actor, steps it once per frame and hands it out on
/// "get_soundengobj".
///
///     own chunk: name "sound" ctx "ctx" extconfig_actor "config" extconfig_entry_param "sound"
///     settings:  enable 1 type "some_module.soundeng" param { ... }
///
/// With "enable" 0 nothing is asked of the "ctx" actor and nothing is made. A type that cannot be
/// made, or whose component is no sound driver, is reported by the component system and leaves the
/// holder empty, which answers null, steps nothing and is not an error. The holder becomes active in
/// every case and keeps its driver until it is destroyed.
#pragma once

#include "eng/interf/sound_eng.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"

class v3d_CModIoSoundEng final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// `Update` of the driver; the frame time plays no part.
    void Action(float frameTime) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    v3d_CDrvSoundEng* GetDriver() const noexcept { return m_driver.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CDrvSoundEng> m_driver;
};
