/// The cursor ("mod_engbase.cursor"): a pointer on the rendered scene. Input commands move it in
/// normalised screen coordinates (-1 left or bottom, 1 right or top); "update" traces a ray through
/// the scene of each layer (a view port with its client image) in configuration order, the first hit
/// winning; the targets of the layers hear touch end and touch begin when the pointed position
/// changes and the click command on "click" (`callIntInt` with the position id and incarnation); the
/// sprite follows the pointed instance's ilk; "paint" draws it.
///
///     type "mod_engbase.cursor"
///     param { name "cursor" gfxenv "gfxenv" texfactory "tex" extconfig_actor "cfg" extconfig_entry_info ""
///             layers { viewport "viewport_world" min_z 0.0 max_z 0.0 clientimage_cmd "set_cursorimageobj"
///                      cmd_target "game" cmd_click "click" cmd_touch_begin "touch" cmd_touch_end "untouch"
///                      extconfig_entry_hitpix "cursor.hitpix" }
///             shapes { ilk_exp "*" sprite_tex "arrow.dds" sprite_ext_x 0.05 sprite_ext_y 0.05
///                      sprite_offs_x 0.0 sprite_offs_y 0.0 clickable 1 } }
///
/// A layer receives its client image through its own "clientimage_cmd" (`callObj`). A layer without
/// view port or image is never hit, nor is one whose view-port rectangle or projection gives a ray
/// that is not finite. The hit extents use the current render target's size, the back buffer's when
/// no target is prepared, and (0, 0, 1) when both are 0. Missing keys, actors not found and answers
/// of the wrong class are reported and leave that part out (no paint without graphics environment,
/// no sprites without texture factory). The cursor holds its view ports, shapes and environment; the
/// targets and images are watched weakly. It is active after set-up. Main thread only.
#pragma once

#include <vector>

#include "eng/interf/client_image.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"

/// A sprite the cursor shows over instances whose ilk matches the pattern.
struct v3d_CModEngBaseCursorShape {
    v3d_CUtilStr ilkPattern;
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    float extX = 0, extY = 0, offsX = 0, offsY = 0;
    bool clickable = false;
};

/// One view port the cursor picks through, with the commands its hits send.
struct v3d_CModEngBaseCursorLayer {
    float minZ = 0, maxZ = 0, hitSize = 0;
    v3d_CUtilStr viewPortInfo;
    v3d_FrmActorPtr viewPort;
    v3d_CUtilStr imageCmd;
    v3d_CUtilStr targetInfo;
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CUtilStr clickCmd, touchBeginCmd, touchEndCmd;
    v3d_CUtilEye<v3d_CEngClientImage> image;
};

class v3d_CModEngBaseCursor final : public v3d_CFrmActor {
public:
    using Shape = v3d_CModEngBaseCursorShape;
    using Layer = v3d_CModEngBaseCursorLayer;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float value)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) override;

    int GetHitLayer() const noexcept { return m_hitLayer; }
    int GetHitInst() const noexcept { return m_hitInst; }
    const v3d_CUtilVec3<float>& GetHitPoint() const noexcept { return m_hitPoint; }
    /// The index of the current shape, -1 for none.
    int GetShapeIndex() const noexcept;

private:
    struct Hit {
        int inst = 0, pos = 0, incarn = 0;
        v3d_CUtilVec3<float> point;
        v3d_CUtilStr ilk;
    };

    bool Pick(const Layer& layer, Hit& hit) const;
    void Update();
    void Paint();
    void Click();
    void ChooseShape(const v3d_CUtilStr& ilk);
    void SendTouch(int layer, const v3d_CUtilStr Layer::*cmd, int pos, int incarn);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    bool m_enabled = true;
    std::vector<Shape> m_shapes;
    int m_shape = -1;
    float m_scaleX = 1, m_scaleY = 1;
    float m_x = 0, m_y = 0;
    int m_hitLayer = -1;
    int m_hitInst = 0;
    int m_hitPos = 0;
    int m_hitIncarn = 0;
    v3d_CUtilVec3<float> m_hitPoint;
    v3d_CUtilStr m_hitIlk;
    bool m_infoOn = false;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_infoCollect;
    std::vector<Layer> m_layers;
    v3d_CUtilEye<v3d_CFrmActor> m_noHitTarget;
    v3d_CUtilStr m_noHitCmd;
};
