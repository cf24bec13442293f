/// The transformation actor base: one command vocabulary for every actor that has a transformation
/// (translation and a quaternion that may carry a uniform scale, its squared length) which others may
/// read, set or move by a relative motion.
///
/// A derived actor implements six operations and gets the whole vocabulary: value calls whose names
/// begin with "get_transf", "get_totaltransf", "is_transf" and "is_totaltransf", commands whose names
/// begin with "update_transf" and "add_motion", "jump_transf", "set_transf", and the commands that copy
/// a transformation from or to another actor. The vocabulary is listed once, in transf_base.cpp, as
/// tables of command rows. Each operation takes the requesting actor (the command's sender, null for
/// none). The all-zero transformation means "none": a component without one answers it, and a motion
/// equal to it, or with a non-finite component, is dropped without a word. Unknown names go to the
/// actor base, which reports them. The base holds no state.
#pragma once

#include "frm/actor/actor.h"
#include "util/base/str.h"

class v3d_CModEngUtilTransfBase : public v3d_CFrmActor {
public:
    /// The component's own transformation.
    virtual v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) = 0;
    /// Combined with those of all parents; by default `GetTransf`.
    virtual v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester);
    virtual void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) = 0;
    /// The last change was a jump, so observers do not interpolate across it; by default nothing.
    virtual void JumpTransf(v3d_CFrmActor* requester);
    /// The frame in which the float "add_motion_abs..." commands convert their direction; by default
    /// `GetTransf`.
    virtual v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester);
    /// Applies a relative motion; by default `UpdateTransf(GetTransf ∘ motion)`.
    virtual void AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion);

    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmQuatf quatfCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) override;
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The two lines of `DumpTransf`.
    void DumpInfo(v3d_FrmLines& lines) override;

    /// A body for `GetTransf` of a component that gives none: reports "get_transf" (naming this actor
    /// and the requester) and answers the all-zero transformation.
    v3d_FrmTranslQuatf GetTransfUnsupported(v3d_CFrmActor* requester);
    /// A body for `UpdateTransf` of a component that takes none: reports "update_transf" and changes
    /// nothing.
    void UpdateTransfUnsupported(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf);
    /// `AddMotion`, unless a component of the motion is not finite or all seven are zero.
    void AddMotionChecked(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion);
    /// Appends "Transf=" and "TotalTransf=" lines (x/y/z qx/qy/qz/qw), asked without requester.
    void DumpTransf(v3d_FrmLines& lines);
};

/// The rotation angle of a transformation in radians, 0 to pi; 0 for an all-zero quaternion.
float v3d_ModEngUtilRotAngle(const v3d_FrmQuatf& q);
/// True when all seven components are zero.
bool v3d_ModEngUtilIsTransfNull(const v3d_FrmTranslQuatf& t);
/// True for zero translation and the quaternion (0, 0, 0, 1) exactly.
bool v3d_ModEngUtilIsTransfIdentity(const v3d_FrmTranslQuatf& t);
/// "x/y/z qx/qy/qz/qw" in the standard float format.
v3d_CUtilStr v3d_ModEngUtilTransfText(const v3d_FrmTranslQuatf& t);
