/*
 * Exposes one render context as an actor: nearly all view data lives in the record inside `m_ctx`,
 * and the commands read or edit that record. `InitActor` gathers the configuration into a fresh
 * record, creates the context, links it to the next view port's context and stores the record
 * last. After that, getters go through `EffectiveView` and record setters through `ChangeView`,
 * which reads, edits and stores the whole record. `Paint` draws from the first view port of a
 * chain and refuses on the others. One camera matrix is shared by all view ports of the process
 * and follows the latest `UpdateTransf`.
 */
#include "mod/engbase/view_port.h"

#include <cstdint>

#include "eng/interf/access_gfx.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "eng/interf/render_stat.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/render/render_begin.h"
#include "mod/engbase/ext_config.h"

namespace {

// The placeholders are filled in the order in which `Paint` passes them: the caller's info, this
// actor's name, the command.
constexpr v3d_UtilMsgDef kNotFirst{
    "mod/engbase/mod_engbase_viewport.not_first",
    "[0:]Actor \"[1]\" cannot execute '[2]' since this viewport is not the first viewport in the viewport chain."};

// The camera frame looks along +z; the world's forward is +y with z up: turning +z onto +y about x.
constexpr float kHalfSqrt2 = 0.70710678F;
// Worked through `v3d_ModEngBaseCameraMatrixOf` with x = -0.7071 and w = 0.7071: the z row becomes
// (0, 2 * 0.5, 0) = (0, 1, 0), the y row (0, 0, -1), and the x row stays (1, 0, 0). The camera's y
// axis therefore points down in the world. The squared length is 1, so no scale comes in.
constexpr v3d_FrmQuatf kDefaultCamera{-kHalfSqrt2, 0, 0, kHalfSqrt2};

// The debug flags: configuration key in the parameter entry (the commands that flip them are rows).
struct FlagKey {
    const char* key;
    v3d_EngViewFlag flag;
};

// `InitActor` asks the parameter entry for each of these keys. A flag that should also be
// switchable at run time needs its own toggle row in `call`; "loginstnames" has none there, so it
// is chosen by configuration.
constexpr FlagKey kFlags[] = {
    {"meshwire", v3d_EngViewFlag::MeshWire},         {"boundwire", v3d_EngViewFlag::BoundWire},
    {"collwire", v3d_EngViewFlag::CollWire},         {"wiredepthtest", v3d_EngViewFlag::WireDepthTest},
    {"fillwire", v3d_EngViewFlag::FillWire},         {"hide", v3d_EngViewFlag::Hide},
    {"visibtest", v3d_EngViewFlag::VisibTest},       {"strictvisib", v3d_EngViewFlag::StrictVisib},
    {"loginstnames", v3d_EngViewFlag::LogInstNames},
};

// The flag is a template argument, so each toggle is a plain function without captures that a
// command row can hand straight to `ChangeView`.
template <v3d_EngViewFlag flag>
void ToggleFlag(v3d_CEngViewRec& view) {
    // Exclusive or flips this flag and leaves the others alone, so sending the same command twice
    // restores the record.
    view.debugFlags ^= std::uint32_t(flag);
}

// The matrix is built on first use, which avoids any dependence on the order of static
// initialisation. It stays the identity until some view port runs `UpdateTransf`; `InitActor` does
// not write it, even though it gives the record a default camera. With several view ports the last
// writer wins.
v3d_FrmMat4x4f& CameraMatrix() noexcept {
    static v3d_FrmMat4x4f matrix = v3d_FrmMat4x4f::Identity();
    return matrix;
}

}  // namespace

// The reference is to the live matrix, so its contents change with the next `UpdateTransf`. A
// caller that needs a stable value must copy it.
const v3d_FrmMat4x4f& v3d_ModEngBaseGetCameraMatrix() noexcept {
    return CameraMatrix();
}

// Each of the first three rows is the image of one camera axis, and the translation fills the last
// row, so vectors multiply from the left. The quaternion is not normalised: its squared length
// becomes the uniform scale. For q = (0, 0, 0, 2) the diagonal is 4, 4, 4. An all-zero
// transformation gives zeros everywhere but the final 1.
v3d_FrmMat4x4f v3d_ModEngBaseCameraMatrixOf(const v3d_FrmTranslQuatf& transf) noexcept {
    const float x = transf.q.x;
    const float y = transf.q.y;
    const float z = transf.q.z;
    const float w = transf.q.w;
    return {{w * w + x * x - y * y - z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0,  //
             2 * x * y - 2 * w * z, w * w - x * x + y * y - z * z, 2 * y * z + 2 * w * x, 0,  //
             2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, w * w - x * x - y * y + z * z, 0,  //
             transf.t.x, transf.t.y, transf.t.z, 1}};
}

v3d_CModEngBaseViewPort::v3d_CModEngBaseViewPort() noexcept = default;

v3d_CModEngBaseViewPort::~v3d_CModEngBaseViewPort() = default;

// All configuration is read before `m_ctx` is created. Until then the null checks in the other
// methods apply, so a command that arrives early reads default values or changes nothing.
void v3d_CModEngBaseViewPort::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CEngViewRec view;
    bool enable = true;
    bool coupled = false;
    bool ortho = false;
    bool reverse = false;
    float open[2] = {};
    float centre[2] = {};
    float nearZ = 0;
    float farZ = 0;
    v3d_CUtilStr next, nextInfo, extName, extInfo, statName, statInfo, entryProj, entryParam, entryEyeDist;
    cfg.Name().Get("enable", enable, true);
    cfg.Require("target_neg_x", view.viewportMin.x, 0.0F).Require("target_pos_x", view.viewportMax.x, 0.0F);
    cfg.Require("target_neg_y", view.viewportMin.y, 0.0F).Require("target_pos_y", view.viewportMax.y, 0.0F);
    cfg.Require("target_neg_z", view.viewportMin.z, 0.0F).Require("target_pos_z", view.viewportMax.z, 0.0F);
    cfg.ExtractStr(next, nextInfo, "next", true, {});
    cfg.Require("coupled", coupled, false);
    cfg.ExtractStr(extName, extInfo, "extconfig_actor", true, {});
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extName);
    cfg.Require("extconfig_entry_proj", entryProj).Require("extconfig_entry_param", entryParam);
    cfg.Get("extconfig_entry_eyedist", entryEyeDist);
    cfg.ExtractStr(statName, statInfo, "renderstat", true, {});
    cfg.Get("method", m_method, 1).Require("proj_ortho", ortho, false);
    cfg.Require("proj_open_x", open[0], 0.0F).Require("proj_open_y", open[1], 0.0F);
    cfg.Require("proj_center_x", centre[0], 0.0F).Require("proj_center_y", centre[1], 0.0F);
    cfg.Require("proj_neg_z", nearZ, 0.0F).Require("proj_pos_z", farZ, 0.0F);
    cfg.Get("reverse", reverse, false).Get("fog_color", view.fogColour, {0, 0, 0});
    cfg.Get("fog_density", view.fogDensity, 0.0F);
    int excludeMask = 0;
    cfg.Get("exclude_mask", excludeMask, 0).Finish();
    cfg.Register(m_entry);

    // The projection entry stands in only when the own chunk gives no opening and no centre at all.
    v3d_CUtilMsgHandler* handler = cfg.GetMsgHandler();
    float entryOpen[2] = {};
    float entryCentre[2] = {};
    {
        // The entry is read whether or not its values are used below, so its keys are required
        // even when the own chunk supplies the projection.
        v3d_CUtilQlmExtract entry(handler, ext.Chunk(entryProj));
        entry.Require("open_x", entryOpen[0], 0.0F).Require("open_y", entryOpen[1], 0.0F);
        entry.Require("center_x", entryCentre[0], 0.0F).Require("center_y", entryCentre[1], 0.0F).Finish();
    }
    if (open[0] == 0 && open[1] == 0 && centre[0] == 0 && centre[1] == 0) {
        open[0] = entryOpen[0];
        open[1] = entryOpen[1];
        centre[0] = entryCentre[0];
        centre[1] = entryCentre[1];
    }
    // Each axis is filled in by itself, after the entry had its chance. An own chunk with only
    // `proj_open_x` 1.2 skips the entry and ends with an opening of 1.2 by 0.75; with nothing
    // given anywhere it is 1 by 0.75, a ratio of 4:3. A centre of zero is a valid value and stays.
    if (open[0] == 0) open[0] = 1.0F;
    if (open[1] == 0) open[1] = 0.75F;

    float inspect[2] = {};
    {
        v3d_CUtilQlmExtract entry(handler, ext.Chunk(entryParam));
        for (const FlagKey& row : kFlags) {
            bool on = false;
            entry.Require(row.key, on, false);
            // Bits are only added here: a key that is off leaves the record's default for that
            // flag as it was.
            if (on) view.debugFlags |= std::uint32_t(row.flag);
        }
        entry.Require("render_cull_pix", view.renderCullPix, 0.0F).Require("render_mesh_pix", view.renderMeshPix, 0.0F);
        entry.Require("visib_mesh_pix", view.visibMeshPix, 0.0F);
        entry.Get("tex_inspect_scale_x", inspect[0], 0.0F).Get("tex_inspect_scale_y", inspect[1], 0.0F).Finish();
    }
    // The eye-distance entry is optional: without a name there is nothing to select.
    const float eyeDistance = entryEyeDist.IsEmpty() ? 0.0F : ext.Float(entryEyeDist);

    m_ctx = new v3d_CEngUtilStdRenderCtx(handler, cfg.GetInfo());
    m_ctx->SetEnabled(enable);
    // The next view port must have been set up before this one: it answers "get_renderctxobj" from
    // its own `m_ctx`, and while that is null no link is made. Chains are therefore created from
    // the last view port to the first.
    v3d_CFrmActor* nextActor = v3d_FrmFindActorReq(scope, nextInfo, next);
    if (nextActor != nullptr) {
        const v3d_CUtilPtr<v3d_CEngRenderCtx> nextCtx =
            FrmActorUtil_CallObj<v3d_CEngRenderCtx>(handler, nextInfo, nextActor, this, "get_renderctxobj");
        if (nextCtx) {
            m_ctx->SetNext(nextCtx.Get());
            // The link is set in both directions. The master pointer is what makes `Paint` on the
            // next view port refuse, since it marks that view port as not being first.
            nextCtx->SetMaster(m_ctx.Get());
        }
    }
    m_ctx->SetCoupled(coupled);
    m_ctx->SetTexInspectScale(inspect[0], inspect[1]);
    v3d_CFrmActor* statActor = v3d_FrmFindActorReq(scope, statInfo, statName);
    m_stat = FrmActorUtil_CallObj<v3d_CEngRenderStat>(handler, statInfo, statActor, this, "get_renderstatobj");

    view.ctx = m_ctx.Get();
    view.stat = m_stat.Get();
    view.nextWhenCoupled = true;
    view.nextWhenUncoupled = true;
    view.camera = {{0, 0, 0}, kDefaultCamera};
    // Half the configured eye distance is stored, the offset of one eye from the middle: a
    // distance of 0.064 gives 0.032. "get_eyeoffset" answers this half, not the full distance.
    view.eyeValues = {0, 0, eyeDistance * 0.5F};
    // Computed once from the settled opening and centre, so it has to come after the fallbacks
    // above. Those inputs are locals and are not kept; a later change of projection comes as a
    // whole matrix through "set_proj".
    view.proj = v3d_EngMakeProjMatrix(ortho, open[0], open[1], centre[0], centre[1], nearZ, farZ);
    view.mirrored = reverse;
    view.stencilFunc = 7;
    // The configured value is a signed int whose bit pattern is kept: -1 becomes a mask with all
    // 32 bits set.
    view.excludeMask = static_cast<std::uint32_t>(excludeMask);
    m_ctx->SetView(view);
}

// Returns a copy, so editing the result does not change the context. Before `InitActor` has
// created the context the answer is a default record, which lets the value rows below do without
// null checks of their own.
v3d_CEngViewRec v3d_CModEngBaseViewPort::EffectiveView() const {
    if (!m_ctx) return {};
    return m_ctx->GetView();
}

// The callable edits a local copy, and nothing reaches the context until `SetView`. Without a
// context the callable is not run at all. It has finished by the time this returns, so callers may
// capture their parameters by reference.
template <class F>
void v3d_CModEngBaseViewPort::ChangeView(F change) {
    if (!m_ctx) return;
    // The effective record goes back whole: a coupled context derives all but its own fields again.
    v3d_CEngViewRec view = m_ctx->GetView();
    change(view);
    m_ctx->SetView(view);
}

// The own table is searched first and the transformation base is asked only for names it lacks, so
// a row here would hide a base command of the same name. The other call methods of this class
// follow the same order.
float v3d_CModEngBaseViewPort::floatCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewPort;
    // clang-format off
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"get_eyeoffset",    [](Self& self, v3d_FrmCaller) { return self.EffectiveView().eyeValues.z; }},
        {"get_target_neg_x", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMin.x; }},
        {"get_target_pos_x", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMax.x; }},
        {"get_target_neg_y", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMin.y; }},
        {"get_target_pos_y", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMax.y; }},
        {"get_target_neg_z", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMin.z; }},
        {"get_target_pos_z", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().viewportMax.z; }},
        {"get_fog_density",  [](Self& self, v3d_FrmCaller) { return self.EffectiveView().fogDensity; }},
    };
    // clang-format on
    float answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::floatCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEngBaseViewPort::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewPort;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmVec3f> kRows[] = {
        {"get_fog_color", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().fogColour; }},
    };
    v3d_FrmVec3f answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::vec3fCall(info, sender, cmd);
}

// The transformation base declares no `mat4x4fCall`, so the fallback reaches the version it
// inherits from the actor base. The same holds for `objCall`, `callInt`, `callMat4x4f` and
// `callObj`.
v3d_FrmMat4x4f v3d_CModEngBaseViewPort::mat4x4fCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewPort;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmMat4x4f> kRows[] = {
        {"get_proj", [](Self& self, v3d_FrmCaller) { return self.EffectiveView().proj; }},
    };
    v3d_FrmMat4x4f answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::mat4x4fCall(info, sender, cmd);
}

// "get_renderctxobj" is the request another view port's `InitActor` sends to the actor named as
// its next. The row's lambda states its return type so that the plain pointer is converted to
// `v3d_FrmObjPtr`.
v3d_FrmObjPtr v3d_CModEngBaseViewPort::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewPort;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_renderctxobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_ctx.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::objCall(info, sender, cmd);
}

// Enabling acts on the context directly, as it is not a field of the view record, and needs its
// own null check; the toggles get theirs from `ChangeView`.
void v3d_CModEngBaseViewPort::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewPort;
    using Flag = v3d_EngViewFlag;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"paint",                [](Self& self, v3d_FrmCaller caller) { self.Paint(caller.info, "paint"); }},
        {"set_enable_off",       [](Self& self, v3d_FrmCaller) { if (self.m_ctx) self.m_ctx->SetEnabled(false); }},
        {"set_enable_on",        [](Self& self, v3d_FrmCaller) { if (self.m_ctx) self.m_ctx->SetEnabled(true); }},
        {"toggle_meshwire",      [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::MeshWire>); }},
        {"toggle_boundwire",     [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::BoundWire>); }},
        {"toggle_collwire",      [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::CollWire>); }},
        {"toggle_wiredepthtest", [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::WireDepthTest>); }},
        {"toggle_fillwire",      [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::FillWire>); }},
        {"toggle_hide",          [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::Hide>); }},
        {"toggle_visibtest",     [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::VisibTest>); }},
        {"toggle_strictvisib",   [](Self& self, v3d_FrmCaller) { self.ChangeView(ToggleFlag<Flag::StrictVisib>); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

// For "set_reverse" any non-zero number mirrors the view, so 1, 2 and -1 mean the same, and 0
// turns it off.
void v3d_CModEngBaseViewPort::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngBaseViewPort;
    using View = v3d_CEngViewRec;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_self_posid",
         [](Self& self, v3d_FrmCaller, int v) { self.ChangeView([v](View& view) { view.hiddenPosId = v; }); }},
        {"set_reverse",
         [](Self& self, v3d_FrmCaller, int v) { self.ChangeView([v](View& view) { view.mirrored = v != 0; }); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

// Each command stores a complete record, so moving a viewport takes several steps with mixed
// values in between. Going from x 0..0.5 to 0.5..1 by sending the lower bound first passes through
// 0.5..0.5; sending the upper bound first passes through 0..1.
void v3d_CModEngBaseViewPort::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEngBaseViewPort;
    using View = v3d_CEngViewRec;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_target_neg_x", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMin.x = v; }); }},
        {"set_target_pos_x", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMax.x = v; }); }},
        {"set_target_neg_y", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMin.y = v; }); }},
        {"set_target_pos_y", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMax.y = v; }); }},
        {"set_target_neg_z", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMin.z = v; }); }},
        {"set_target_pos_z", [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.viewportMax.z = v; }); }},
        {"set_fog_density",  [](Self& self, v3d_FrmCaller, float v) { self.ChangeView([v](View& view) { view.fogDensity = v; }); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    using Self = v3d_CModEngBaseViewPort;
    using View = v3d_CEngViewRec;
    static constexpr v3d_FrmCmdRow<Self, const v3d_FrmVec3f&> kRows[] = {
        {"set_fog_color", [](Self& self, v3d_FrmCaller,
                             const v3d_FrmVec3f& v) { self.ChangeView([&v](View& view) { view.fogColour = v; }); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callVec3f(info, sender, cmd, param);
}

// Replaces the whole projection, including whatever `InitActor` derived from opening, centre and
// depth range.
void v3d_CModEngBaseViewPort::callMat4x4f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat4x4f& param)) {
    using Self = v3d_CModEngBaseViewPort;
    using View = v3d_CEngViewRec;
    static constexpr v3d_FrmCmdRow<Self, const v3d_FrmMat4x4f&> kRows[] = {
        {"set_proj", [](Self& self, v3d_FrmCaller,
                        const v3d_FrmMat4x4f& m) { self.ChangeView([&m](View& view) { view.proj = m; }); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callMat4x4f(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBaseViewPort;
    using View = v3d_CEngViewRec;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_viewctxobj",
         [](Self& self, v3d_FrmCaller caller, v3d_CCompObj* obj) {
             auto* viewCtx = dynamic_cast<v3d_CEngViewCtx*>(obj);
             // A null object is a valid way to take the view context away and is not reported;
             // only an object of another class is.
             if (obj != nullptr && viewCtx == nullptr)
                 v3d_CompReportWrongType(self.GetMsgHandler(), v3d_FrmGetActorName(caller.sender), {},
                                         v3d_CompGetTypeName(obj), v3d_CompGetStaticTypeName<v3d_CEngViewCtx>());
             // Runs in all cases, so an object of the wrong class also clears the view context
             // that was set before.
             if (self.m_ctx) self.m_ctx->SetViewCtx(viewCtx);
         }},
        {"set_userobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* obj) { self.ChangeView([obj](View& view) { view.user = obj; }); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

// Without a context the answer is the all-zero transformation, which the base defines as "none".
// The requester makes no difference.
v3d_FrmTranslQuatf v3d_CModEngBaseViewPort::GetTransf(v3d_CFrmActor* /*requester*/) {
    return m_ctx ? m_ctx->GetView().camera : v3d_FrmTranslQuatf{};
}

// The base's `AddMotion` ends here too, so relative motions and direct updates have the same
// effects. The eye point and the test point are moved along with the camera; changing only
// `camera` would leave them at the previous position.
void v3d_CModEngBaseViewPort::UpdateTransf(v3d_CFrmActor* /*requester*/, const v3d_FrmTranslQuatf& transf) {
    ChangeView([&](v3d_CEngViewRec& view) {
        view.eyePoint = transf.t;
        view.testPoint = transf.t;
        view.camera = transf;
    });
    // Outside `ChangeView`, so the shared matrix is written even when there is no context. It is
    // made from the transformation passed in, not from the record read back.
    CameraMatrix() = v3d_ModEngBaseCameraMatrixOf(transf);
}

// Draws one frame, starting from this view port. A call on a view port with a master is reported,
// whereas a call with nothing to draw on returns silently.
void v3d_CModEngBaseViewPort::Paint(const v3d_CUtilStr& info, v3d_CFrmCmd cmd) {
    if (!m_ctx) return;
    if (m_ctx->GetMaster() != nullptr) return ReportError(kNotFirst, info, GetName(), cmd.GetChars());
    v3d_CEngAccessGfxObj* viewCtx = m_ctx->GetViewCtx();
    v3d_CEngGfxEnv* env = viewCtx != nullptr ? viewCtx->GetGfxEnv() : nullptr;
    v3d_CDrvGfxEng* gfx = env != nullptr ? env->gfxEng.Get() : nullptr;
    // Covers three cases at once: no view context has been handed over, it has no graphics
    // environment, or the environment has no driver object.
    if (gfx == nullptr) return;
    // The view's pixel sizes come from the back buffer: adapted to the window and measured before the
    // copy, so that the frame after a resize is measured at its new size, the first frame included.
    gfx->UpdateClientSize(0);
    m_ctx->UpdateSize();
    // The view port's own render has a begin list, so mirrors and lenses may render into textures
    // from it; the views they render start with this flag copied and stop at their recursion limit.
    v3d_CEngViewRec view = m_ctx->GetView();
    // Set in the local copy only and not stored with `SetView`, so the flag holds for this render
    // and the context's own record stays unchanged.
    view.opticsAllowed = true;
    // Passed by address, so it must stay alive until `RenderFramed` returns.
    v3d_CEngUtilStdRenderBeginMain begin(gfx, 0, {0, 0, 0, 0}, 1.0F, 0);
    m_ctx->RenderFramed(&view, static_cast<std::uint32_t>(m_method), &begin);
}
