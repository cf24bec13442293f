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
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;
    /// Binds the sound to the position; nothing without a sound.
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    /// The position base part, the registration and the sound.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_CEngSound* GetSound() const noexcept { return m_sound.Get(); }

private:
    /// Replaces one of range (0), size (1) and volume (2).
    void SetRsv(int which, float value);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngSound> m_sound;
};
