/// The positional sound actor ("mod_engobj.sound"): one engine sound bound to a position that another
/// actor selects by name, with a wave, an effect, a group, property bits (0x1 looped), modes, range,
/// size and volume, played from configuration or by command.
///
///     type "mod_engobj.sound"
///     param { name "hum" state "state_world" pos_actor "scene" pos_name "lamp" wave "s/hum.wav" range 8.0 }
///
/// "looped" defaults to 1; "enable" (default 1) plays from 0 at the end of set-up. A volume outside
/// 0 to 1 is reported and used as read. The position vocabulary acts on the sound's position. Without
/// a state there is no sound: queries answer 0, "" or null and commands do nothing, "destroy" aside.
/// The "_at" style commands ("set_mode", "set_modeobj", "get_modeobj") use the selected slot.
#pragma once

#include "eng/interf/eng_sound.h"
#include "frm/actor/admin.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

class v3d_CModEngObjSound final : public v3d_CModEngUtilPosBase {
public:
    static constexpr v3d_UtilMsgDef kVolumeRange{"mod/mod_engobj/mod_engobj_sound.volume_range",
                                                 "[0:]Volume must be in range 0 to 1."};

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Name, Wave, Range, Size, Volume, Prop, then the position lines.
    void DumpInfo(v3d_FrmLines& lines) override;
    // Every slot runs its row of the sound vocabulary (sound.cpp), or hands the command on.
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
    /// Binds the sound to the position; nothing without a sound.
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    /// The position base part, the registration and the sound.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_CEngSound* GetSound() const noexcept { return m_sound.Get(); }
    /// The sound the vocabulary acts on, counted, or null.
    v3d_CUtilPtr<v3d_CEngSound> GetBoundSound(v3d_CFrmActor* requester);

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngSound> m_sound;
};
