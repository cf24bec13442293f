#include "mod/engbase/view_port.h"

#include <cstdint>

#include "eng/interf/access_gfx.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "eng/interf/render_stat.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/render/render_begin.h"
#include "mod/engbase/ext_config.h"

namespace {

constexpr v3d_UtilMsgDef kNotFirst{
    "mod/engbase/mod_engbase_viewport.not_first",
    "[0:]Actor \"[1]\" cannot execute '[2]' since this viewport is not the first viewport in the viewport chain."};

// The camera frame looks along +z; the world's forward is +y with z up: turning +z onto +y about x.
constexpr float kHalfSqrt2 = 0.70710678F;
constexpr v3d_FrmQuatf kDefaultCamera{-kHalfSqrt2, 0, 0, kHalfSqrt2};

// A change of the view record by a command with a float: which field it names.
enum class Field : std::uint8_t { NegX, PosX, NegY, PosY, NegZ, PosZ, FogDensity, EyeOffset };

struct FloatRow {
    const char* get;  // the value call, or null
    const char* set;  // the command, or null
    Field field;
};

constexpr FloatRow kFloats[] = {
    {"get_eyeoffset", nullptr, Field::EyeOffset},          {"get_target_neg_x", "set_target_neg_x", Field::NegX},
    {"get_target_pos_x", "set_target_pos_x", Field::PosX}, {"get_target_neg_y", "set_target_neg_y", Field::NegY},
    {"get_target_pos_y", "set_target_pos_y", Field::PosY}, {"get_target_neg_z", "set_target_neg_z", Field::NegZ},
    {"get_target_pos_z", "set_target_pos_z", Field::PosZ}, {"get_fog_density", "set_fog_density", Field::FogDensity},
};

float& FieldOf(v3d_CEngViewRec& view, Field field) {
    switch (field) {
        case Field::NegX: return view.viewportMin.x;
        case Field::PosX: return view.viewportMax.x;
        case Field::NegY: return view.viewportMin.y;
        case Field::PosY: return view.viewportMax.y;
        case Field::NegZ: return view.viewportMin.z;
        case Field::PosZ: return view.viewportMax.z;
        case Field::FogDensity: return view.fogDensity;
        case Field::EyeOffset: break;
    }
    return view.eyeValues.z;
}

// The debug flags: configuration key in the parameter entry, and the command that flips it.
struct FlagRow {
    const char* key;
    const char* toggle;  // null: no command changes it
    v3d_EngViewFlag flag;
};

constexpr FlagRow kFlags[] = {
    {"meshwire", "toggle_meshwire", v3d_EngViewFlag::MeshWire},
    {"boundwire", "toggle_boundwire", v3d_EngViewFlag::BoundWire},
    {"collwire", "toggle_collwire", v3d_EngViewFlag::CollWire},
    {"wiredepthtest", "toggle_wiredepthtest", v3d_EngViewFlag::WireDepthTest},
    {"fillwire", "toggle_fillwire", v3d_EngViewFlag::FillWire},
    {"hide", "toggle_hide", v3d_EngViewFlag::Hide},
    {"visibtest", "toggle_visibtest", v3d_EngViewFlag::VisibTest},
    {"strictvisib", "toggle_strictvisib", v3d_EngViewFlag::StrictVisib},
    {"loginstnames", nullptr, v3d_EngViewFlag::LogInstNames},
};

v3d_FrmMat4x4f& CameraMatrix() noexcept {
    static v3d_FrmMat4x4f matrix = v3d_FrmMat4x4f::Identity();
    return matrix;
}

}  // namespace

const v3d_FrmMat4x4f& v3d_ModEngBaseGetCameraMatrix() noexcept {
    return CameraMatrix();
}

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
    if (open[0] == 0) open[0] = 1.0F;
    if (open[1] == 0) open[1] = 0.75F;

    float inspect[2] = {};
    {
        v3d_CUtilQlmExtract entry(handler, ext.Chunk(entryParam));
        for (const FlagRow& row : kFlags) {
            bool on = false;
            entry.Require(row.key, on, false);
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
    v3d_CFrmActor* nextActor = v3d_FrmFindActorReq(scope, nextInfo, next);
    if (nextActor != nullptr) {
        const v3d_CUtilPtr<v3d_CEngRenderCtx> nextCtx =
            FrmActorUtil_CallObj<v3d_CEngRenderCtx>(handler, nextInfo, nextActor, this, "get_renderctxobj");
        if (nextCtx) {
            m_ctx->SetNext(nextCtx.Get());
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
    view.eyeValues = {0, 0, eyeDistance * 0.5F};
    view.proj = v3d_EngMakeProjMatrix(ortho, open[0], open[1], centre[0], centre[1], nearZ, farZ);
    view.mirrored = reverse;
    view.stencilFunc = 7;
    view.excludeMask = static_cast<std::uint32_t>(excludeMask);
    m_ctx->SetView(view);
}

v3d_CEngViewRec v3d_CModEngBaseViewPort::EffectiveView() const {
    if (!m_ctx) return {};
    return m_ctx->GetView();
}

template <class F>
void v3d_CModEngBaseViewPort::ChangeView(F change) {
    if (!m_ctx) return;
    // The effective record goes back whole: a coupled context derives all but its own fields again.
    v3d_CEngViewRec view = m_ctx->GetView();
    change(view);
    m_ctx->SetView(view);
}

float v3d_CModEngBaseViewPort::floatCall(V3D_FRM_SLOT_PARAMS()) {
    for (const FloatRow& row : kFloats) {
        if (cmd == row.get) {
            v3d_CEngViewRec view = EffectiveView();
            return FieldOf(view, row.field);
        }
    }
    return v3d_CModEngUtilTransfBase::floatCall(info, sender, cmd);
}

v3d_FrmVec3f v3d_CModEngBaseViewPort::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_fog_color") return EffectiveView().fogColour;
    return v3d_CModEngUtilTransfBase::vec3fCall(info, sender, cmd);
}

v3d_FrmMat4x4f v3d_CModEngBaseViewPort::mat4x4fCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_proj") return EffectiveView().proj;
    return v3d_CModEngUtilTransfBase::mat4x4fCall(info, sender, cmd);
}

v3d_FrmObjPtr v3d_CModEngBaseViewPort::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_renderctxobj") return m_ctx.Get();
    return v3d_CModEngUtilTransfBase::objCall(info, sender, cmd);
}

void v3d_CModEngBaseViewPort::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "paint") return Paint(info, cmd);
    if (cmd == "set_enable_off" || cmd == "set_enable_on") {
        if (m_ctx) m_ctx->SetEnabled(cmd == "set_enable_on");
        return;
    }
    for (const FlagRow& row : kFlags) {
        if (row.toggle != nullptr && cmd == row.toggle)
            return ChangeView([&](v3d_CEngViewRec& view) { view.debugFlags ^= std::uint32_t(row.flag); });
    }
    v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBaseViewPort::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    if (cmd == "set_self_posid") return ChangeView([&](v3d_CEngViewRec& view) { view.hiddenPosId = param; });
    if (cmd == "set_reverse") return ChangeView([&](v3d_CEngViewRec& view) { view.mirrored = param != 0; });
    v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    for (const FloatRow& row : kFloats) {
        if (row.set != nullptr && cmd == row.set)
            return ChangeView([&](v3d_CEngViewRec& view) { FieldOf(view, row.field) = param; });
    }
    v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    if (cmd == "set_fog_color") return ChangeView([&](v3d_CEngViewRec& view) { view.fogColour = param; });
    v3d_CModEngUtilTransfBase::callVec3f(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callMat4x4f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat4x4f& param)) {
    if (cmd == "set_proj") return ChangeView([&](v3d_CEngViewRec& view) { view.proj = param; });
    v3d_CModEngUtilTransfBase::callMat4x4f(info, sender, cmd, param);
}

void v3d_CModEngBaseViewPort::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    if (cmd == "set_viewctxobj") {
        auto* viewCtx = dynamic_cast<v3d_CEngViewCtx*>(param);
        if (param != nullptr && viewCtx == nullptr)
            v3d_CompReportWrongType(GetMsgHandler(), v3d_FrmGetActorName(sender), {}, v3d_CompGetTypeName(param),
                                    v3d_CompGetStaticTypeName<v3d_CEngViewCtx>());
        if (m_ctx) m_ctx->SetViewCtx(viewCtx);
        return;
    }
    if (cmd == "set_userobj") return ChangeView([&](v3d_CEngViewRec& view) { view.user = param; });
    v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEngBaseViewPort::GetTransf(v3d_CFrmActor* /*requester*/) {
    return m_ctx ? m_ctx->GetView().camera : v3d_FrmTranslQuatf{};
}

void v3d_CModEngBaseViewPort::UpdateTransf(v3d_CFrmActor* /*requester*/, const v3d_FrmTranslQuatf& transf) {
    ChangeView([&](v3d_CEngViewRec& view) {
        view.eyePoint = transf.t;
        view.testPoint = transf.t;
        view.camera = transf;
    });
    CameraMatrix() = v3d_ModEngBaseCameraMatrixOf(transf);
}

void v3d_CModEngBaseViewPort::Paint(const v3d_CUtilStr& info, v3d_CFrmCmd cmd) {
    if (!m_ctx) return;
    if (m_ctx->GetMaster() != nullptr) return ReportError(kNotFirst, info, GetName(), cmd.GetChars());
    v3d_CEngAccessGfxObj* viewCtx = m_ctx->GetViewCtx();
    v3d_CEngGfxEnv* env = viewCtx != nullptr ? viewCtx->GetGfxEnv() : nullptr;
    v3d_CDrvGfxEng* gfx = env != nullptr ? env->gfxEng.Get() : nullptr;
    if (gfx == nullptr) return;
    // The view's pixel sizes come from the back buffer: adapted to the window and measured before the
    // copy, so that the frame after a resize is measured at its new size, the first frame included.
    gfx->UpdateClientSize(0);
    m_ctx->UpdateSize();
    // The view port's own render has a begin list, so mirrors and lenses may render into textures
    // from it; the views they render start with this flag copied and stop at their recursion limit.
    v3d_CEngViewRec view = m_ctx->GetView();
    view.opticsAllowed = true;
    v3d_CEngUtilStdRenderBeginMain begin(gfx, 0, {0, 0, 0, 0}, 1.0F, 0);
    m_ctx->RenderFramed(&view, static_cast<std::uint32_t>(m_method), &begin);
}
