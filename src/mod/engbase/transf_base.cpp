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

Transf Translation(const Vec& v) {
    return {v, Quat::Identity()};
}
Transf Rotation(const Quat& q) {
    return {{0, 0, 0}, q};
}

/// √v for a positive v, else 0: the quaternion length of a scale v.
float ScaleLength(float v) {
    return v > 0 ? std::sqrt(v) : 0.0f;
}

/// The direction given in the parent frame of f, expressed in the frame that f's rotation and scale
/// map from: applied through f it gives back exactly the direction.
Vec ToLocal(const Transf& f, const Vec& v) {
    return f.q.ToInverseMatrix3().Mul(v);
}

// Value calls: which transformation is asked (own or total) and what is read of it.
enum class Which { Own, Total };

template <class R>
struct QueryRow {
    const char* name;
    Which which;
    R (*read)(const Transf& t);
};

template <class R>
R RunQuery(Base& self, v3d_CFrmActor* sender, const QueryRow<R>& row) {
    return row.read(row.which == Which::Own ? self.GetTransf(sender) : self.GetTotalTransf(sender));
}

// clang-format off
constexpr QueryRow<int> kIntCalls[] = {
    {"is_transf_null",          Which::Own,   [](const Transf& t) { return v3d_ModEngUtilIsTransfNull(t) ? 1 : 0; }},
    {"is_transf_identity",      Which::Own,   [](const Transf& t) { return v3d_ModEngUtilIsTransfIdentity(t) ? 1 : 0; }},
    {"is_totaltransf_null",     Which::Total, [](const Transf& t) { return v3d_ModEngUtilIsTransfNull(t) ? 1 : 0; }},
    {"is_totaltransf_identity", Which::Total, [](const Transf& t) { return v3d_ModEngUtilIsTransfIdentity(t) ? 1 : 0; }},
};

#define V3D_TRANSF_FLOAT_QUERIES(prefix, which)                                                          \
    {prefix "transl_x",  which, [](const Transf& t) { return t.t.x; }},                                 \
    {prefix "transl_y",  which, [](const Transf& t) { return t.t.y; }},                                 \
    {prefix "transl_z",  which, [](const Transf& t) { return t.t.z; }},                                 \
    {prefix "quat_x",    which, [](const Transf& t) { return t.q.x; }},                                 \
    {prefix "quat_y",    which, [](const Transf& t) { return t.q.y; }},                                 \
    {prefix "quat_z",    which, [](const Transf& t) { return t.q.z; }},                                 \
    {prefix "quat_w",    which, [](const Transf& t) { return t.q.w; }},                                 \
    {prefix "scale",     which, [](const Transf& t) { return t.q.GetSquaredLength(); }},                \
    {prefix "rot_angle", which, [](const Transf& t) { return v3d_ModEngUtilRotAngle(t.q); }}

constexpr QueryRow<float> kFloatCalls[] = {
    V3D_TRANSF_FLOAT_QUERIES("get_transf_", Which::Own),
    V3D_TRANSF_FLOAT_QUERIES("get_totaltransf_", Which::Total),
};
#undef V3D_TRANSF_FLOAT_QUERIES

constexpr QueryRow<Vec> kVec3fCalls[] = {
    {"get_transf_transl",      Which::Own,   [](const Transf& t) { return t.t; }},
    {"get_totaltransf_transl", Which::Total, [](const Transf& t) { return t.t; }},
};

constexpr QueryRow<Quat> kQuatfCalls[] = {
    {"get_transf_quat",      Which::Own,   [](const Transf& t) { return t.q; }},
    {"get_totaltransf_quat", Which::Total, [](const Transf& t) { return t.q; }},
};

constexpr QueryRow<Transf> kTranslquatfCalls[] = {
    {"get_transf",      Which::Own,   [](const Transf& t) { return t; }},
    {"get_totaltransf", Which::Total, [](const Transf& t) { return t; }},
};
// clang-format on

// Commands. An "update" row changes the own transformation and hands it to `UpdateTransf`; a
// "motion" row builds a relative motion for `AddMotionChecked`; a "run" row does anything else.
template <class P>
struct CmdRow {
    const char* name;
    Transf (*update)(const Transf& t, const P& v);
    Transf (*motion)(Base& self, v3d_CFrmActor* sender, const P& v);
    void (*run)(Base& self, v3d_CFrmActor* sender, const P& v);
};

template <class P>
void RunCmd(Base& self, v3d_CFrmActor* sender, const CmdRow<P>& row, const P& v) {
    if (row.update != nullptr) return self.UpdateTransf(sender, row.update(self.GetTransf(sender), v));
    if (row.motion != nullptr) return self.AddMotionChecked(sender, row.motion(self, sender, v));
    row.run(self, sender, v);
}

template <class P>
constexpr CmdRow<P> Update(const char* name, Transf (*update)(const Transf&, const P&)) {
    return {name, update, nullptr, nullptr};
}
template <class P>
constexpr CmdRow<P> Motion(const char* name, Transf (*motion)(Base&, v3d_CFrmActor*, const P&)) {
    return {name, nullptr, motion, nullptr};
}
template <class P>
constexpr CmdRow<P> Run(const char* name, void (*run)(Base&, v3d_CFrmActor*, const P&)) {
    return {name, nullptr, nullptr, run};
}

struct None {};

Transf ScaledTo(const Transf& t, float v) {
    const float s = ScaleLength(v);
    Transf r = t;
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
    return {t.t, Quat::FromAxisAngle(kAxes[axis], v)};
}

// clang-format off
constexpr CmdRow<None> kCalls[] = {
    Run<None>("update_transf_null",     [](Base& self, v3d_CFrmActor* sender, const None&) { self.UpdateTransf(sender, Transf{}); }),
    Run<None>("update_transf_identity", [](Base& self, v3d_CFrmActor* sender, const None&) { self.UpdateTransf(sender, Transf::Identity()); }),
    Run<None>("jump_transf",            [](Base& self, v3d_CFrmActor* sender, const None&) { self.JumpTransf(sender); }),
};

constexpr CmdRow<float> kFloatCmds[] = {
    Update<float>("update_transf_transl_x", [](const Transf& t, const float& v) { Transf r = t; r.t.x = v; return r; }),
    Update<float>("update_transf_transl_y", [](const Transf& t, const float& v) { Transf r = t; r.t.y = v; return r; }),
    Update<float>("update_transf_transl_z", [](const Transf& t, const float& v) { Transf r = t; r.t.z = v; return r; }),
    Update<float>("update_transf_quat_x",   [](const Transf& t, const float& v) { Transf r = t; r.q.x = v; return r; }),
    Update<float>("update_transf_quat_y",   [](const Transf& t, const float& v) { Transf r = t; r.q.y = v; return r; }),
    Update<float>("update_transf_quat_z",   [](const Transf& t, const float& v) { Transf r = t; r.q.z = v; return r; }),
    Update<float>("update_transf_quat_w",   [](const Transf& t, const float& v) { Transf r = t; r.q.w = v; return r; }),
    Update<float>("update_transf_rot_x",    SetRot<0>),
    Update<float>("update_transf_rot_y",    SetRot<1>),
    Update<float>("update_transf_rot_z",    SetRot<2>),
    Update<float>("update_transf_scale",    [](const Transf& t, const float& v) { return ScaledTo(t, v); }),
    Motion<float>("add_motion_transl_x",    LocalTransl<0>),
    Motion<float>("add_motion_transl_y",    LocalTransl<1>),
    Motion<float>("add_motion_transl_z",    LocalTransl<2>),
    Motion<float>("add_motion_abstransl_x", AbsTransl<0>),
    Motion<float>("add_motion_abstransl_y", AbsTransl<1>),
    Motion<float>("add_motion_abstransl_z", AbsTransl<2>),
    Motion<float>("add_motion_rot_x",       LocalRot<0>),
    Motion<float>("add_motion_rot_y",       LocalRot<1>),
    Motion<float>("add_motion_rot_z",       LocalRot<2>),
    Motion<float>("add_motion_absrot_x",    AbsRot<0>),
    Motion<float>("add_motion_absrot_y",    AbsRot<1>),
    Motion<float>("add_motion_absrot_z",    AbsRot<2>),
    Motion<float>("add_motion_scale",       [](Base&, v3d_CFrmActor*, const float& v) { return Rotation({0, 0, 0, ScaleLength(v)}); }),
};

constexpr CmdRow<Vec> kVec3fCmds[] = {
    Run<Vec>("update_transf_transl_only", [](Base& self, v3d_CFrmActor* sender, const Vec& v) { self.UpdateTransf(sender, Translation(v)); }),
    Update<Vec>("update_transf_transl",   [](const Transf& t, const Vec& v) { return Transf{v, t.q}; }),
    Motion<Vec>("add_motion_transl",      [](Base&, v3d_CFrmActor*, const Vec& v) { return Translation(v); }),
    Motion<Vec>("add_motion_abstransl",   [](Base& self, v3d_CFrmActor* sender, const Vec& v) { return Translation(ToLocal(self.GetTransf(sender), v)); }),
};

constexpr CmdRow<Quat> kQuatfCmds[] = {
    Run<Quat>("update_transf_quat_only", [](Base& self, v3d_CFrmActor* sender, const Quat& g) { self.UpdateTransf(sender, Rotation(g)); }),
    Update<Quat>("update_transf_quat",   [](const Transf& t, const Quat& g) { return Transf{t.t, g}; }),
    Motion<Quat>("add_motion_quat",      [](Base&, v3d_CFrmActor*, const Quat& g) { return Rotation(g); }),
    Motion<Quat>("add_motion_absquat",   [](Base& self, v3d_CFrmActor* sender, const Quat& g) {
        const Quat q = self.GetTransf(sender).q;
        return Rotation(q.GetInverse() * g * q);
    }),
};

constexpr CmdRow<Transf> kTranslquatfCmds[] = {
    Run<Transf>("set_transf",                [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, x); self.JumpTransf(sender); }),
    Run<Transf>("update_transf",             [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, x); }),
    Run<Transf>("update_transf_transl_only", [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, Translation(x.t)); }),
    Run<Transf>("update_transf_quat_only",   [](Base& self, v3d_CFrmActor* sender, const Transf& x) { self.UpdateTransf(sender, Rotation(x.q)); }),
    Motion<Transf>("add_motion",             [](Base&, v3d_CFrmActor*, const Transf& x) { return x; }),
};
// clang-format on

// Commands with an actor: the other actor is asked with the command's info text and sender.
struct ActorRow {
    const char* name;
    void (*run)(Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other);
};

Transf AskTransf(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other, const char* cmd) {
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
constexpr ActorRow kActorCmds[] = {
    {"update_transf_by_get_transf",      [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        self.UpdateTransf(sender, AskTransf(info, sender, other, "get_transf")); }},
    {"update_transf_by_get_totaltransf", [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        self.UpdateTransf(sender, AskTransf(info, sender, other, "get_totaltransf")); }},
    {"call_set_transf_with_transf",      [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        if (other != nullptr) SendSetTransf(info, sender, other, self.GetTransf(sender)); }},
    {"call_set_transf_with_totaltransf", [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        if (other != nullptr) SendSetTransf(info, sender, other, self.GetTotalTransf(sender)); }},
    {"add_motion_by_get_transf",         [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        self.AddMotionChecked(sender, AskTransf(info, sender, other, "get_transf")); }},
    {"add_motion_by_get_totaltransf",    [](Base& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmActor* other) {
        self.AddMotionChecked(sender, AskTransf(info, sender, other, "get_totaltransf")); }},
};
// clang-format on

v3d_CUtilStr FloatText(float v) {
    return v3d_UtilFloatToStr(v);
}

}  // namespace

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTotalTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester);
}

void v3d_CModEngUtilTransfBase::JumpTransf(v3d_CFrmActor*) {}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetMotionTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester);
}

void v3d_CModEngUtilTransfBase::AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    UpdateTransf(requester, GetTransf(requester).Concat(motion));
}

int v3d_CModEngUtilTransfBase::intCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kIntCalls, cmd)) return RunQuery(*this, sender, *row);
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModEngUtilTransfBase::floatCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kFloatCalls, cmd)) return RunQuery(*this, sender, *row);
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEngUtilTransfBase::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kVec3fCalls, cmd)) return RunQuery(*this, sender, *row);
    return v3d_CFrmActor::vec3fCall(info, sender, cmd);
}

v3d_FrmQuatf v3d_CModEngUtilTransfBase::quatfCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kQuatfCalls, cmd)) return RunQuery(*this, sender, *row);
    return v3d_CFrmActor::quatfCall(info, sender, cmd);
}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::translquatfCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kTranslquatfCalls, cmd)) return RunQuery(*this, sender, *row);
    return v3d_CFrmActor::translquatfCall(info, sender, cmd);
}

void v3d_CModEngUtilTransfBase::call(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kCalls, cmd)) return RunCmd(*this, sender, *row, None{});
    v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngUtilTransfBase::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (const auto* row = v3d_FrmFindCmd(kFloatCmds, cmd)) return RunCmd(*this, sender, *row, param);
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    if (const auto* row = v3d_FrmFindCmd(kVec3fCmds, cmd)) return RunCmd(*this, sender, *row, param);
    v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    if (const auto* row = v3d_FrmFindCmd(kQuatfCmds, cmd)) return RunCmd(*this, sender, *row, param);
    v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    if (const auto* row = v3d_FrmFindCmd(kTranslquatfCmds, cmd)) return RunCmd(*this, sender, *row, param);
    v3d_CFrmActor::callTranslquatf(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    if (const auto* row = v3d_FrmFindCmd(kActorCmds, cmd)) return row->run(*this, info, sender, param);
    v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModEngUtilTransfBase::DumpInfo(v3d_FrmLines& lines) {
    DumpTransf(lines);
}

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTransfUnsupported(v3d_CFrmActor* requester) {
    ReportError(kGetUnsupported, GetName(), v3d_FrmGetActorName(requester));
    return {};
}

void v3d_CModEngUtilTransfBase::UpdateTransfUnsupported(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf&) {
    ReportError(kUpdateUnsupported, GetName(), v3d_FrmGetActorName(requester));
}

void v3d_CModEngUtilTransfBase::AddMotionChecked(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    if (!motion.IsFinite() || motion.IsAllZero()) return;
    AddMotion(requester, motion);
}

void v3d_CModEngUtilTransfBase::DumpTransf(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("Transf=") + v3d_ModEngUtilTransfText(GetTransf(nullptr)));
    lines.PushBack(v3d_CUtilStr("TotalTransf=") + v3d_ModEngUtilTransfText(GetTotalTransf(nullptr)));
}

float v3d_ModEngUtilRotAngle(const v3d_FrmQuatf& q) {
    const float ww = q.w * q.w;
    const float vv = q.x * q.x + q.y * q.y + q.z * q.z;
    const float len = ww + vv;
    // The null rotation has no angle; answering 0 keeps scripts that print or compare it sane.
    if (len == 0) return 0.0f;
    return std::acos(std::clamp((ww - vv) / len, -1.0f, 1.0f));
}

bool v3d_ModEngUtilIsTransfNull(const v3d_FrmTranslQuatf& t) {
    return t.EqualsScalar(0.0f);
}

bool v3d_ModEngUtilIsTransfIdentity(const v3d_FrmTranslQuatf& t) {
    return t.EqualsScalar(1.0f);
}

v3d_CUtilStr v3d_ModEngUtilTransfText(const v3d_FrmTranslQuatf& t) {
    return FloatText(t.t.x) + "/" + FloatText(t.t.y) + "/" + FloatText(t.t.z) + " " + FloatText(t.q.x) + "/" +
           FloatText(t.q.y) + "/" + FloatText(t.q.z) + "/" + FloatText(t.q.w);
}
