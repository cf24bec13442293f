/*
 * Lets other code read, replace and move an actor's transformation through text commands. Each
 * typed slot method looks the command up in a constant table for its type and falls back to
 * v3d_CFrmActor when no row matches. Value rows read a part of the own or total transformation;
 * command rows work through UpdateTransf, JumpTransf or AddMotionChecked, or send the
 * transformation to another actor. Rotation and scale share one quaternion whose squared length is
 * the scale, so writing it can change both.
 */
#include "mod/engbase/transf_base.h"

#include <algorithm>
#include <cmath>

#include "mod/engbase/cmd_table.h"
#include "util/base/number_text.h"

namespace {

using Base = v3d_CModEngUtilTransfBase;
using Transf = v3d_FrmTranslQuatf;
using Vec = v3d_FrmVec3f;
using Quat = v3d_FrmQuatf;

constexpr v3d_UtilMsgDef kGetUnsupported{"mod/engutil/mod_engv3d_Utiltransfbase.get_transf",
                                         "[0:]Getting a transformation as requested by '[1]' is not supported."};
constexpr v3d_UtilMsgDef kUpdateUnsupported{"mod/engutil/mod_engv3d_Utiltransfbase.update_transf",
                                            "[0:]Updating a transformation as requested by '[1]' is not supported."};

const Vec kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The identity quaternion leaves rotation and scale as they are when this is appended as a motion;
// a zero one would scale everything to nothing.
Transf Translation(const Vec& v) {
    return {v, Quat::Identity()};
}
Transf Rotation(const Quat& q) {
    return {{0, 0, 0}, q};
}

/// √v for a positive v, else 0: the quaternion length of a scale v.
float ScaleLength(float v) {
    // Rotating by a quaternion scales by its squared length, hence the root: a scale of 4 needs
    // length 2. Zero, negative and NaN values all fail the test and give 0.
    return v > 0 ? std::sqrt(v) : 0.0f;
}

/// The direction given in the parent frame of f, expressed in the frame that f's rotation and scale
/// map from: applied through f it gives back exactly the direction.
Vec ToLocal(const Transf& f, const Vec& v) {
    // The inverse undoes the scale as well as the rotation: with scale 4 and no rotation, (1, 0,
    // 0) becomes (0.25, 0, 0), which f stretches back to length 1.
    return f.q.ToInverseMatrix3().Mul(v);
}

// Value calls: which transformation is asked (own or total) and what is read of it.
enum class Which { Own, Total };

template <class R>
using QueryRow = v3d_FrmValueRow<Base, R>;

/// A value row's answer: `read` of the transformation that `which` names.
template <class R, Which which, auto read>
R Query(Base& self, v3d_FrmCaller caller) {
    // The transformation is asked for anew on each call, so reading x, y and z by three commands
    // calls the getter three times.
    return read(which == Which::Own ? self.GetTransf(caller.sender) : self.GetTotalTransf(caller.sender));
}

// clang-format off
constexpr QueryRow<int> kIntCalls[] = {
    {"is_transf_null",          Query<int, Which::Own, [](const Transf& t) { return v3d_ModEngUtilIsTransfNull(t) ? 1 : 0; }>},
    {"is_transf_identity",      Query<int, Which::Own, [](const Transf& t) { return v3d_ModEngUtilIsTransfIdentity(t) ? 1 : 0; }>},
    {"is_totaltransf_null",     Query<int, Which::Total, [](const Transf& t) { return v3d_ModEngUtilIsTransfNull(t) ? 1 : 0; }>},
    {"is_totaltransf_identity", Query<int, Which::Total, [](const Transf& t) { return v3d_ModEngUtilIsTransfIdentity(t) ? 1 : 0; }>},
};

// The prefix literal is joined with each suffix, so "get_transf_" and "scale" give
// "get_transf_scale". The scale is the squared length without a root: (0, 0, 0, 2) answers 4. The
// last row has no comma because the table using the macro writes it.
#define V3D_TRANSF_FLOAT_QUERIES(prefix, which)                                                        \
    {prefix "transl_x",  Query<float, which, [](const Transf& t) { return t.t.x; }>},                  \
    {prefix "transl_y",  Query<float, which, [](const Transf& t) { return t.t.y; }>},                  \
    {prefix "transl_z",  Query<float, which, [](const Transf& t) { return t.t.z; }>},                  \
    {prefix "quat_x",    Query<float, which, [](const Transf& t) { return t.q.x; }>},                  \
    {prefix "quat_y",    Query<float, which, [](const Transf& t) { return t.q.y; }>},                  \
    {prefix "quat_z",    Query<float, which, [](const Transf& t) { return t.q.z; }>},                  \
    {prefix "quat_w",    Query<float, which, [](const Transf& t) { return t.q.w; }>},                  \
    {prefix "scale",     Query<float, which, [](const Transf& t) { return t.q.GetSquaredLength(); }>}, \
    {prefix "rot_angle", Query<float, which, [](const Transf& t) { return v3d_ModEngUtilRotAngle(t.q); }>}

constexpr QueryRow<float> kFloatCalls[] = {
    V3D_TRANSF_FLOAT_QUERIES("get_transf_", Which::Own),
    V3D_TRANSF_FLOAT_QUERIES("get_totaltransf_", Which::Total),
};
#undef V3D_TRANSF_FLOAT_QUERIES

constexpr QueryRow<Vec> kVec3fCalls[] = {
    {"get_transf_transl",      Query<Vec, Which::Own, [](const Transf& t) { return t.t; }>},
    {"get_totaltransf_transl", Query<Vec, Which::Total, [](const Transf& t) { return t.t; }>},
};

constexpr QueryRow<Quat> kQuatfCalls[] = {
    {"get_transf_quat",      Query<Quat, Which::Own, [](const Transf& t) { return t.q; }>},
    {"get_totaltransf_quat", Query<Quat, Which::Total, [](const Transf& t) { return t.q; }>},
};

constexpr QueryRow<Transf> kTranslquatfCalls[] = {
    {"get_transf",      Query<Transf, Which::Own, [](const Transf& t) { return t; }>},
    {"get_totaltransf", Query<Transf, Which::Total, [](const Transf& t) { return t; }>},
};
// clang-format on

// Commands. An "update" row changes the own transformation and hands it to `UpdateTransf`; a
// "motion" row builds a relative motion for `AddMotionChecked`; a "run" row does anything else.
template <class P>
using CmdRow = v3d_FrmCmdRow<Base, const P&>;

/// The rows' three kinds: an update of the own transformation, a relative motion, anything else.
template <class P, auto update>
void UpdateRow(Base& self, v3d_FrmCaller caller, const P& v) {
    // The whole transformation is read, changed in part and written back, so the parts a row
    // leaves alone keep the value that GetTransf reports to this sender.
    self.UpdateTransf(caller.sender, update(self.GetTransf(caller.sender), v));
}
template <class P, auto motion>
void MotionRow(Base& self, v3d_FrmCaller caller, const P& v) {
    self.AddMotionChecked(caller.sender, motion(self, caller.sender, v));
}
template <class P, auto run>
void RunRow(Base& self, v3d_FrmCaller caller, const P& v) {
    run(self, caller.sender, v);
}

// Sets the scale and keeps the rotation by stretching the quaternion to length √v. With q = (0, 0,
// 0, 3), which is scale 9, and v = 4, s is 2, the factor 2/3 and the result (0, 0, 0, 2). A v of 0
// or less gives the zero quaternion, which forgets the rotation.
Transf ScaledTo(const Transf& t, float v) {
    const float s = ScaleLength(v);
    Transf r = t;
    // A zero quaternion has no direction to stretch and would cause a division by zero below, so
    // scaling up from it starts without rotation.
    if (t.q.IsZero())
        r.q = {0, 0, 0, s};
    else
        r.q = t.q * (s / std::sqrt(t.q.GetSquaredLength()));
    return r;
}

// The float motions in the parent frame convert through `GetMotionTransf`; the vector and quaternion
// ones below through `GetTransf`.
template <int axis>
Transf AbsTransl(Base& self, v3d_CFrmActor* sender, const float& v) {
    // Converted so that the appended motion moves by v along the parent axis: at scale 4, v = 2
    // becomes a local 0.5, which the scale stretches to 2 again. In LocalTransl the same v moves
    // by 8 in the parent frame.
    return Translation(ToLocal(self.GetMotionTransf(sender), kAxes[axis] * v));
}
template <int axis>
Transf AbsRot(Base& self, v3d_CFrmActor* sender, const float& v) {
    return Rotation(Quat::FromAxisAngle(ToLocal(self.GetMotionTransf(sender), kAxes[axis]), v));
}
template <int axis>
Transf LocalTransl(Base&, v3d_CFrmActor*, const float& v) {
    return Translation(kAxes[axis] * v);
}
template <int axis>
Transf LocalRot(Base&, v3d_CFrmActor*, const float& v) {
    return Rotation(Quat::FromAxisAngle(kAxes[axis], v));
}
template <int axis>
Transf SetRot(const Transf& t, const float& v) {
    // Replaces the quaternion outright, so the scale and any earlier rotation are dropped:
    // update_transf_rot_x followed by update_transf_rot_y leaves only the turn about y. The
    // translation stays.
    return {t.t, Quat::FromAxisAngle(kAxes[axis], v)};
}

// clang-format off
constexpr v3d_FrmCmdRow<Base> kCalls[] = {
    {"update_transf_null",     [](Base& self, v3d_FrmCaller caller) { self.UpdateTransf(caller.sender, Transf{}); }},
    {"update_transf_identity", [](Base& self, v3d_FrmCaller caller) { self.UpdateTransf(caller.sender, Transf::Identity()); }},
    {"jump_transf",            [](Base& self, v3d_FrmCaller caller) { self.JumpTransf(caller.sender); }},
};

// The quat rows write one component without normalising, so rotation and scale change together:
// setting x to 1 on the identity gives (1, 0, 0, 1), a quarter turn about x with scale 2. A value
// of 0 or less in add_motion_scale makes an all-zero motion, which AddMotionChecked drops, whereas
// update_transf_scale then does set the quaternion to zero.
constexpr CmdRow<float> kFloatCmds[] = {
    {"update_transf_transl_x", UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.t.x = v; return r; }>},
    {"update_transf_transl_y", UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.t.y = v; return r; }>},
    {"update_transf_transl_z", UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.t.z = v; return r; }>},
    {"update_transf_quat_x",   UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.q.x = v; return r; }>},
    {"update_transf_quat_y",   UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.q.y = v; return r; }>},
    {"update_transf_quat_z",   UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.q.z = v; return r; }>},
    {"update_transf_quat_w",   UpdateRow<float, [](const Transf& t, const float& v) { Transf r = t; r.q.w = v; return r; }>},
    {"update_transf_rot_x",    UpdateRow<float, SetRot<0>>},
    {"update_transf_rot_y",    UpdateRow<float, SetRot<1>>},
    {"update_transf_rot_z",    UpdateRow<float, SetRot<2>>},
    {"update_transf_scale",    UpdateRow<float, [](const Transf& t, const float& v) { return ScaledTo(t, v); }>},
    {"add_motion_transl_x",    MotionRow<float, LocalTransl<0>>},
    {"add_motion_transl_y",    MotionRow<float, LocalTransl<1>>},
    {"add_motion_transl_z",    MotionRow<float, LocalTransl<2>>},
    {"add_motion_abstransl_x", MotionRow<float, AbsTransl<0>>},
    {"add_motion_abstransl_y", MotionRow<float, AbsTransl<1>>},
    {"add_motion_abstransl_z", MotionRow<float, AbsTransl<2>>},
    {"add_motion_rot_x",       MotionRow<float, LocalRot<0>>},
    {"add_motion_rot_y",       MotionRow<float, LocalRot<1>>},
    {"add_motion_rot_z",       MotionRow<float, LocalRot<2>>},
    {"add_motion_absrot_x",    MotionRow<float, AbsRot<0>>},
    {"add_motion_absrot_y",    MotionRow<float, AbsRot<1>>},
    {"add_motion_absrot_z",    MotionRow<float, AbsRot<2>>},
    {"add_motion_scale",       MotionRow<float, [](Base&, v3d_CFrmActor*, const float& v) { return Rotation({0, 0, 0, ScaleLength(v)}); }>},
};

// The row ending in _only resets rotation and scale, while update_transf_transl keeps the present
// quaternion. add_motion_transl counts in the own rotated and scaled frame, add_motion_abstransl
// in the parent frame.
constexpr CmdRow<Vec> kVec3fCmds[] = {
    {"update_transf_transl_only", RunRow<Vec, [](Base& self, v3d_CFrmActor* sender, const Vec& v) { self.UpdateTransf(sender, Translation(v)); }>},
    {"update_transf_transl",      UpdateRow<Vec, [](const Transf& t, const Vec& v) { return Transf{v, t.q}; }>},
    {"add_motion_transl",         MotionRow<Vec, [](Base&, v3d_CFrmActor*, const Vec& v) { return Translation(v); }>},
    {"add_motion_abstransl",      MotionRow<Vec, [](Base& self, v3d_CFrmActor* sender, const Vec& v) { return Translation(ToLocal(self.GetTransf(sender), v)); }>},
};

constexpr CmdRow<Quat> kQuatfCmds[] = {
    {"update_transf_quat_only", RunRow<Quat, [](Base& self, v3d_CFrmActor* sender, const Quat& g) { self.UpdateTransf(sender, Rotation(g)); }>},
    {"update_transf_quat",      UpdateRow<Quat, [](const Transf& t, const Quat& g) { return Transf{t.t, g}; }>},
    {"add_motion_quat",         MotionRow<Quat, [](Base&, v3d_CFrmActor*, const Quat& g) { return Rotation(g); }>},
    {"add_motion_absquat",      MotionRow<Quat, [](Base& self, v3d_CFrmActor* sender, const Quat& g) {
        const Quat q = self.GetTransf(sender).q;
        // Appending this turns q into q * (q⁻¹ * g * q) = g * q, so g acts in the parent frame,
        // after the own rotation. The lengths of q and its inverse cancel, leaving only the scale
        // that g itself carries.
        return Rotation(q.GetInverse() * g * q);
    }>},
};

// The names ending in _only also stand in the vector or quaternion table; the slot by which a
// command arrives decides which row runs. set_transf updates before it jumps, so that JumpTransf
// finds the new transformation in place.
constexpr CmdRow<Transf> kTranslquatfCmds[] = {
    {"set_transf",                RunRow<Transf, [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, x); self.JumpTransf(sender); }>},
    {"update_transf",             RunRow<Transf, [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, x); }>},
    {"update_transf_transl_only", RunRow<Transf, [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, Translation(x.t)); }>},
    {"update_transf_quat_only",   RunRow<Transf, [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, Rotation(x.q)); }>},
    {"add_motion",                MotionRow<Transf, [](Base&, v3d_CFrmActor*, const Transf& x) { return x; }>},
};
// clang-format on

// Commands with an actor: the other actor is asked with the command's info text and sender.
Transf AskTransf(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other, const char* cmd) {
    // Without an actor to ask, the default transformation is returned. The update rows pass it on
    // to UpdateTransf as the new value, while the motion rows hand it to AddMotionChecked, which
    // drops an all-zero motion.
    if (other == nullptr) return {};
    const v3d_CFrmActorHold hold(other);
    return other->translquatfCall(info, sender, cmd);
}

void SendSetTransf(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other, const Transf& t) {
    if (other == nullptr) return;
    const v3d_CFrmActorHold hold(other);
    other->callTranslquatf(info, sender, "set_transf", t);
}

// clang-format off
constexpr v3d_FrmCmdRow<Base, v3d_CFrmActor*> kActorCmds[] = {
    {"update_transf_by_get_transf",      [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        self.UpdateTransf(c.sender, AskTransf(c.info, c.sender, other, "get_transf")); }},
    {"update_transf_by_get_totaltransf", [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        self.UpdateTransf(c.sender, AskTransf(c.info, c.sender, other, "get_totaltransf")); }},
    {"call_set_transf_with_transf",      [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        // Tested here as well as in SendSetTransf, so that without a receiver the own getter is
        // not called and cannot report an error.
        if (other != nullptr) SendSetTransf(c.info, c.sender, other, self.GetTransf(c.sender)); }},
    {"call_set_transf_with_totaltransf", [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        if (other != nullptr) SendSetTransf(c.info, c.sender, other, self.GetTotalTransf(c.sender)); }},
    {"add_motion_by_get_transf",         [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        self.AddMotionChecked(c.sender, AskTransf(c.info, c.sender, other, "get_transf")); }},
    {"add_motion_by_get_totaltransf",    [](Base& self, v3d_FrmCaller c, v3d_CFrmActor* other) {
        self.AddMotionChecked(c.sender, AskTransf(c.info, c.sender, other, "get_totaltransf")); }},
};
// clang-format on

v3d_CUtilStr FloatText(float v) {
    return v3d_UtilFloatToStr(v);
}

}  // namespace

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTotalTransf(v3d_CFrmActor* requester) {
    // This base version knows no parent: own and total transformation are the same, and both sets
    // of value commands answer alike.
    return GetTransf(requester);
}

// Nothing to do here, so with this version set_transf has the same effect as update_transf.
void v3d_CModEngUtilTransfBase::JumpTransf(v3d_CFrmActor*) {}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetMotionTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester);
}

void v3d_CModEngUtilTransfBase::AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    // The motion is applied in the actor's own frame: at translation (10, 0, 0) with scale 4 and
    // no rotation, a motion of (1, 0, 0) leads to (14, 0, 0). Scales multiply, since quaternion
    // lengths do.
    UpdateTransf(requester, GetTransf(requester).Concat(motion));
}

int v3d_CModEngUtilTransfBase::intCall(V3D_FRM_SLOT_PARAMS()) {
    int answer{};
    // A matching row ends the call even if its answer is 0; only an unknown command reaches the
    // base class. The other value slots work the same way.
    if (v3d_FrmRunValue(kIntCalls, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModEngUtilTransfBase::floatCall(V3D_FRM_SLOT_PARAMS()) {
    float answer{};
    if (v3d_FrmRunValue(kFloatCalls, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEngUtilTransfBase::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_FrmVec3f answer{};
    if (v3d_FrmRunValue(kVec3fCalls, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::vec3fCall(info, sender, cmd);
}

v3d_FrmQuatf v3d_CModEngUtilTransfBase::quatfCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_FrmQuatf answer{};
    if (v3d_FrmRunValue(kQuatfCalls, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::quatfCall(info, sender, cmd);
}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::translquatfCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_FrmTranslQuatf answer{};
    if (v3d_FrmRunValue(kTranslquatfCalls, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::translquatfCall(info, sender, cmd);
}

void v3d_CModEngUtilTransfBase::call(V3D_FRM_SLOT_PARAMS()) {
    // False means that the table has no such command. A motion that was dropped still counts as
    // handled and does not reach the base class.
    if (!v3d_FrmRunCmd(kCalls, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngUtilTransfBase::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (!v3d_FrmRunCmd(kFloatCmds, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    if (!v3d_FrmRunCmd(kVec3fCmds, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    if (!v3d_FrmRunCmd(kQuatfCmds, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    if (!v3d_FrmRunCmd(kTranslquatfCmds, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callTranslquatf(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    if (!v3d_FrmRunCmd(kActorCmds, *this, {info, sender}, cmd, param))
        v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::DumpInfo(v3d_FrmLines& lines) {
    DumpTransf(lines);
}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTransfUnsupported(v3d_CFrmActor* requester) {
    // The failure is only reported, not thrown, and the caller goes on with a default
    // transformation.
    ReportError(kGetUnsupported, GetName(), v3d_FrmGetActorName(requester));
    return {};
}

void v3d_CModEngUtilTransfBase::UpdateTransfUnsupported(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf&) {
    ReportError(kUpdateUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

void v3d_CModEngUtilTransfBase::AddMotionChecked(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    // NaN or infinite components would persist through later motions, and an all-zero motion would
    // wipe out the quaternion. A zero vector given to add_motion_transl still passes, because its
    // quaternion is the identity.
    if (!motion.IsFinite() || motion.IsAllZero()) return;
    AddMotion(requester, motion);
}

void v3d_CModEngUtilTransfBase::DumpTransf(v3d_FrmLines& lines) {
    // Both getters are asked with a null requester here, so they have to cope without one.
    lines.PushBack(v3d_CUtilStr("Transf=") + v3d_ModEngUtilTransfText(GetTransf(nullptr)));
    lines.PushBack(v3d_CUtilStr("TotalTransf=") + v3d_ModEngUtilTransfText(GetTotalTransf(nullptr)));
}

// Answers the rotation angle in radians from 0 to π, without its direction. For a half angle h the
// quotient is cos² h - sin² h = cos 2h, and dividing by the squared length removes the scale. For
// (1, 0, 0, 1) it is 0 / 2, and acos gives π/2.
float v3d_ModEngUtilRotAngle(const v3d_FrmQuatf& q) {
    const float ww = q.w * q.w;
    const float vv = q.x * q.x + q.y * q.y + q.z * q.z;
    const float len = ww + vv;
    // The null rotation has no angle; answering 0 keeps scripts that print or compare it sane.
    if (len == 0) return 0.0f;
    // Rounding can push the quotient slightly past 1 or -1, where acos would answer NaN.
    return std::acos(std::clamp((ww - vv) / len, -1.0f, 1.0f));
}

bool v3d_ModEngUtilIsTransfNull(const v3d_FrmTranslQuatf& t) {
    return t.EqualsScalar(0.0f);
}

bool v3d_ModEngUtilIsTransfIdentity(const v3d_FrmTranslQuatf& t) {
    return t.EqualsScalar(1.0f);
}

v3d_CUtilStr v3d_ModEngUtilTransfText(const v3d_FrmTranslQuatf& t) {
    // Translation x/y/z, a blank, then the quaternion x/y/z/w, whose length is the only trace of
    // the scale.
    return FloatText(t.t.x) + "/" + FloatText(t.t.y) + "/" + FloatText(t.t.z) + " " + FloatText(t.q.x) + "/" +
           FloatText(t.q.y) + "/" + FloatText(t.q.z) + "/" + FloatText(t.q.w);
}
