/*
 * Runs a screen cursor that finds what it points at in a stack of scene layers, tells the layers'
 * targets about touches and clicks, and draws itself as a textured sprite. InitActor reads the
 * layers and shapes, and each layer gets its scene image later through callObj. Update traces a
 * ray per layer and stores the first hit in the m_hit members. Click and the value calls answer
 * from that stored hit, so they are as current as the last Update. The hit's ilk selects the
 * shape, which decides both what Paint draws and whether Click counts as a click on the hit.
 */
#include "mod/engbase/cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "comp/core/comp_obj.h"
#include "drv/util/quad_batch.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/ext_config.h"
#include "mod/engbase/obj_actor.h"
#include "util/mem/mem_stack.h"
#include "util/pattern/wildcard.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Mat4 = v3d_CUtilMat4x4<float>;
using Cursor = v3d_CModEngBaseCursor;

// False as soon as one component is infinite or NaN, which is how Pick notices a failed
// projection.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// P'·(u, v, z, 1) divided by its fourth component.
Vec3 Unproject(const Mat4& inverse, float u, float v, float z) {
    // A fourth component of 0 is not tested here; the division then gives non-finite values, and
    // Pick drops them through Finite.
    const v3d_CUtilVec4<float> p = inverse.Mul(v3d_CUtilVec4<float>{u, v, z, 1});
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

}  // namespace

// Reads the actor's own fields first, then fetches the objects they name, then builds layers and
// shapes. The shapes come last because their textures need both the texture factory and m_gfxEnv.
void v3d_CModEngBaseCursor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr gfxPath, gfxInfo, texPath, texInfo, infoPath, infoInfo, extPath, extInfo, entryInfo, info, noHitPath,
        noHitInfo;
    v3d_CUtilQlmChunkArray layers, shapes;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(gfxPath, gfxInfo, "gfxenv", true, {});
    cfg.ExtractStr(texPath, texInfo, "texfactory", true, {});
    cfg.ExtractFloat(m_scaleX, info, "cursor_scale_x", false, 1.0F);
    cfg.ExtractFloat(m_scaleY, info, "cursor_scale_y", false, 1.0F);
    cfg.ExtractStr(infoPath, infoInfo, "infocollect", false, {});
    cfg.ExtractStr(extPath, extInfo, "extconfig_actor", true, {});
    // Stands between the extractions because it needs the path just read; the entry names read
    // afterwards are looked up in it, here and for each layer.
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extPath);
    cfg.ExtractStr(entryInfo, info, "extconfig_entry_info", true, {});
    cfg.ExtractChunkArray(layers, info, "layers", true);
    cfg.ExtractChunkArray(shapes, info, "shapes", true);
    cfg.ExtractStr(noHitPath, noHitInfo, "click_none_target", false, {});
    cfg.ExtractStr(m_noHitCmd, info, "click_none_cmd", false, {});
    cfg.Finish();

    m_infoCollect = v3d_ModEngBaseFetchObj<v3d_CFrmInfoCollect>(*this, scope, infoInfo, infoPath, "get_infocollectobj");
    // Only the starting value: "set_info_on" and "set_info_off" change it later. Without the
    // external configuration the info text starts switched off.
    m_infoOn = ext.Exists() && ext.Int(entryInfo) != 0;
    cfg.Register(m_entry);
    m_noHitTarget = v3d_FrmFindActorReq(scope, noHitInfo, noHitPath);
    m_gfxEnv = v3d_ModEngBaseFetchObj<v3d_CEngGfxEnv>(*this, scope, gfxInfo, gfxPath, "get_gfxenvobj");
    const v3d_CUtilPtr<v3d_CEngTexFactory> texFactory =
        v3d_ModEngBaseFetchObj<v3d_CEngTexFactory>(*this, scope, texInfo, texPath, "get_texfactoryobj");

    // The order of the layers in the configuration is their priority, since Update stops at the
    // first layer that reports a hit.
    for (const v3d_CUtilQlmChunkPtr& chunk : layers) {
        Layer layer;
        v3d_CUtilStr vpPath, targetPath, hitEntry, at;
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        read.ExtractStr(vpPath, layer.viewPortInfo, "viewport", true, {});
        read.ExtractFloat(layer.minZ, at, "min_z", true, 0.0F);
        read.ExtractFloat(layer.maxZ, at, "max_z", true, 0.0F);
        read.ExtractStr(layer.imageCmd, at, "clientimage_cmd", true, {});
        read.ExtractStr(targetPath, layer.targetInfo, "cmd_target", false, {});
        read.ExtractStr(layer.clickCmd, at, "cmd_click", false, {});
        read.ExtractStr(layer.touchBeginCmd, at, "cmd_touch_begin", false, {});
        read.ExtractStr(layer.touchEndCmd, at, "cmd_touch_end", false, {});
        read.ExtractStr(hitEntry, at, "extconfig_entry_hitpix", true, {});
        read.Finish();
        layer.viewPort = v3d_FrmFindActorReq(scope, layer.viewPortInfo, vpPath);
        layer.target = v3d_FrmFindActorReq(scope, layer.targetInfo, targetPath);
        // Without the external configuration the hit size is 0 and the trace gets no extent in x
        // and y.
        layer.hitSize = ext.Exists() ? ext.Float(hitEntry) : 0.0F;
        m_layers.push_back(std::move(layer));
    }
    for (const v3d_CUtilQlmChunkPtr& chunk : shapes) {
        Shape shape;
        v3d_CUtilStr texName, texAt, at;
        // Fields of a shape that are never read go unreported.
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        read.ExtractStr(shape.ilkPattern, at, "ilk_exp", true, {});
        read.ExtractStr(texName, texAt, "sprite_tex", true, {});
        read.ExtractFloat(shape.extX, at, "sprite_ext_x", true, 0.0F);
        read.ExtractFloat(shape.extY, at, "sprite_ext_y", true, 0.0F);
        read.ExtractFloat(shape.offsX, at, "sprite_offs_x", true, 0.0F);
        read.ExtractFloat(shape.offsY, at, "sprite_offs_y", true, 0.0F);
        read.ExtractBool(shape.clickable, at, "clickable", true, false);
        // A shape whose texture can't be made is still added. It keeps its place in the matching
        // order and its clickable flag, and Paint merely draws nothing for it.
        if (texFactory) {
            v3d_CUtilPtr<v3d_CEngTexDef> def;
            texFactory->CreateTexDef(def, texAt, {}, texName);
            if (def) def->CreateGfx(shape.tex, m_gfxEnv.Get());
        }
        m_shapes.push_back(std::move(shape));
    }
    // Starts with the shape for "nothing hit", the one Update also chooses when a hit ends, so
    // there can be a cursor to paint before the first Update.
    ChooseShape({});
    SetActorState(v3d_FrmActorState::Active);
}

int v3d_CModEngBaseCursor::GetShapeIndex() const noexcept {
    return m_shape;
}

// Takes the first shape whose pattern matches, so a catch-all pattern belongs last in the
// configuration. With no match the index stays -1, which Paint and Click both treat as having no
// shape.
void v3d_CModEngBaseCursor::ChooseShape(const v3d_CUtilStr& ilk) {
    m_shape = -1;
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        if (v3d_UtilWildcardMatch(GetMsgHandler(), GetName(), m_shapes[i].ilkPattern.View(), ilk.View())) {
            m_shape = static_cast<int>(i);
            return;
        }
    }
}

// Turns the cursor position into a world-space segment through the layer's view port and traces it
// in the layer's image. hit is written only when the result is true.
bool v3d_CModEngBaseCursor::Pick(const Layer& layer, Hit& hit) const {
    const v3d_CUtilPtr<v3d_CEngClientImage> image(layer.image.Get());
    v3d_CFrmActor* vp = layer.viewPort.Get();
    if (!image || vp == nullptr) return false;
    const v3d_CUtilStr& at = layer.viewPortInfo;
    // The actor calls take a non-const sender, hence the casts; Pick itself changes no member.
    const v3d_FrmTranslQuatf t = vp->translquatfCall(at, const_cast<v3d_CModEngBaseCursor*>(this), "get_totaltransf");
    auto* self = const_cast<v3d_CModEngBaseCursor*>(this);
    const Mat4 proj = vp->mat4x4fCall(at, self, "get_proj");
    const float nx = vp->floatCall(at, self, "get_target_neg_x");
    const float px = vp->floatCall(at, self, "get_target_pos_x");
    const float ny = vp->floatCall(at, self, "get_target_neg_y");
    const float py = vp->floatCall(at, self, "get_target_pos_y");

    // Maps the cursor from -1..1 on the whole target to -1..1 inside the view port's rectangle,
    // whose edges are fractions from 0 to 1. With edges 0.5 and 1, a cursor at 0.5 becomes (0.75 -
    // 0.5) / 0.5 * 2 - 1 = 0, the middle of the rectangle, and a cursor at 0 becomes -1, its left
    // edge.
    const float u = ((m_x + 1) * 0.5F - nx) / (px - nx) * 2 - 1;
    const float v = ((m_y + 1) * 0.5F - ny) / (py - ny) * 2 - 1;
    // An empty rectangle gives no finite coordinates: nothing there to hit.
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1 || std::fabs(v) > 1) return false;
    const float z0 = std::max(-1.0F, layer.minZ);
    const float z1 = std::max(1.0F, layer.maxZ);
    const Mat4 inverse = proj.GetInverse();
    const Vec3 a = Unproject(inverse, u, v, z0);
    const Vec3 b = Unproject(inverse, u, v, z1);
    // Unprojecting leaves the points in the view port's own space; its total transformation
    // carries them on into the world, where the trace runs.
    const Vec3 start = t.t + t.q.ToMatrix3().Mul(a);
    const Vec3 end = t.t + t.q.ToMatrix3().Mul(b);
    // A singular projection gives no ray to trace.
    if (!Finite(start) || !Finite(end)) return false;
    // The view matrix is the inverse of the view port's placement, so viewProj leads from the
    // world back to the projected space that u and v are in.
    const v3d_FrmTranslQuatf ti = t.GetInverse();
    const Mat4 view = Mat4::Assemble(ti.q.ToMatrix3(), ti.t, {0, 0, 0}, 1);
    const Mat4 viewProj = proj.Mul(view);

    Vec3 extents{0, 0, 0};
    if (m_gfxEnv && m_gfxEnv->gfxEng) {
        int w = 0;
        int h = 0;
        m_gfxEnv->gfxEng->GetTargetSize(w, h);
        // After a frame's target has ended the size is 0; the back buffer is what the cursor is on.
        if (w <= 0 || h <= 0) m_gfxEnv->gfxEng->GetScreenSize(w, h);
        // Converts the hit size from pixels to a fraction of the view port's size in pixels. A
        // size of 8 on a target 800 wide with a view port covering half of it gives 8 / (800 *
        // 0.5) = 0.02.
        if (w > 0 && h > 0)
            extents = {layer.hitSize / (float(w) * (px - nx)), layer.hitSize / (float(h) * (py - ny)), 1.0F};
        else
            extents = {0, 0, 1.0F};
    }
    v3d_CEngEmpTraceResult result;
    image->TraceScene(result, false, 2, viewProj, {1, 1, 1}, extents, 0, 0, 0, start, end);
    // An instance without a position counts as a miss, because touches and clicks are addressed by
    // position.
    const int pos = result.instId != 0 ? image->GetInstPos(result.instId) : 0;
    if (pos == 0) return false;
    hit.inst = result.instId;
    hit.pos = pos;
    hit.incarn = image->GetPosIncarn(pos);
    // The fraction runs along the segment from start to end: from z 0 to z 10, a fraction of 0.25
    // puts the point at z 2.5.
    hit.point = start + (end - start) * result.fraction;
    hit.ilk = image->GetInstIlkStr(result.instId);
    return true;
}

// cmd selects which of the layer's commands to send. Layer -1 and position 0 are accepted and send
// nothing, so Update can pass the old and the new hit without testing them.
void v3d_CModEngBaseCursor::SendTouch(int layer, const v3d_CUtilStr Layer::*cmd, int pos, int incarn) {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size()) || pos == 0) return;
    const Layer& l = m_layers[static_cast<std::size_t>(layer)];
    // Holds the target while its command runs, as the command may lead to its release.
    const v3d_CFrmActorHold target(l.target.Get());
    if (!target || (l.*cmd).IsEmpty()) return;
    target->callIntInt(l.targetInfo, this, l.*cmd, pos, incarn);
}

// Clears the stored hit, picks anew and reports the difference. The old hit is copied first
// because its touch end is sent after the members have been overwritten.
void v3d_CModEngBaseCursor::Update() {
    const int oldLayer = m_hitLayer;
    const int oldPos = m_hitPos;
    const int oldIncarn = m_hitIncarn;
    m_hitLayer = -1;
    m_hitInst = 0;
    m_hitPos = 0;
    m_hitIncarn = 0;
    m_hitPoint = {0, 0, 0};
    m_hitIlk = {};
    // A disabled cursor goes through the same comparison with an empty hit, so a touch still open
    // gets its end at the first Update after disabling.
    if (m_enabled) {
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            Hit hit;
            if (!Pick(m_layers[i], hit)) continue;
            m_hitLayer = static_cast<int>(i);
            m_hitInst = hit.inst;
            m_hitPos = hit.pos;
            m_hitIncarn = hit.incarn;
            m_hitPoint = hit.point;
            m_hitIlk = hit.ilk;
            break;
        }
    }
    // The incarnation counts as well: the same position id with another incarnation is a new
    // touch. The instance is not compared, so moving between instances of one position sends
    // nothing.
    if (m_hitLayer != oldLayer || m_hitPos != oldPos || m_hitIncarn != oldIncarn) {
        ChooseShape(m_hitIlk);
        // The end goes out before the begin: moving from position 5 to position 7 sends the end
        // with 5, then the begin with 7. The members already hold the new hit, so a target that
        // asks for "get_hit_posid" during the end is told 7.
        SendTouch(oldLayer, &Layer::touchEndCmd, oldPos, oldIncarn);
        SendTouch(m_hitLayer, &Layer::touchBeginCmd, m_hitPos, m_hitIncarn);
    }
    if (!m_infoOn || !m_infoCollect) return;
    v3d_CUtilStrBuf& text = m_infoCollect->m_Text;
    if (m_hitInst == 0) {
        text.Append("<none>\n");
        return;
    }
    char buf[128];
    // A hit at (1, 2.5, -3) is written as "#y1.000000/2.500000/-3.000000".
    std::snprintf(buf, sizeof buf, "#y%f/%f/%f\n", double(m_hitPoint.x), double(m_hitPoint.y), double(m_hitPoint.z));
    text.Append(buf);
    // m_hitInst is set together with m_hitLayer, so a nonzero instance implies a valid layer
    // index. The image is fetched again and may be null after the touch commands have run.
    const v3d_CUtilPtr<v3d_CEngClientImage> image(m_layers[static_cast<std::size_t>(m_hitLayer)].image.Get());
    text.Append("#y");
    if (image) {
        text.Append(image->GetModelName(image->GetInstModel(m_hitInst)));
        text.Append(" ");
        text.Append(image->GetInstName(m_hitInst));
    } else {
        text.Append(" ");
    }
    text.Append(" ");
    text.AppendInt(m_hitInst);
    text.Append("\n");
}

// Draws the current shape over the whole target. It sets the render states it depends on itself,
// rather than counting on what earlier drawing left behind.
void v3d_CModEngBaseCursor::Paint() {
    if (!m_enabled || m_shape < 0 || !m_gfxEnv || !m_gfxEnv->gfxEng) return;
    const Shape& shape = m_shapes[static_cast<std::size_t>(m_shape)];
    const int texId = shape.tex ? shape.tex->GetTexId(0) : 0;
    // Leaves before the first state change, so a shape without a texture does not disturb the
    // engine.
    if (texId == 0) return;
    v3d_CDrvGfxEng& g = *m_gfxEnv->gfxEng;
    g.SetViewport(0, 0, 1, 1);
    g.SetDepthRange(0, 1);
    g.ClearFog();
    // With identity projection and view, the sprite's corners are given directly in the cursor's
    // own -1..1 coordinates.
    g.SetTransf(v3d_DrvGfxTransf::Projection, 0, Mat4::Identity());
    g.SetTransf(v3d_DrvGfxTransf::View, 0, Mat4::Identity());
    g.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    g.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    g.SetCullMode(v3d_DrvGfxCull::Clockwise);
    const auto keep = v3d_DrvGfxStencilOp::Keep;
    g.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, keep, keep, keep, keep, keep, keep);
    // The depth test passes everywhere and writing is off, so the sprite covers what is already
    // drawn and leaves the depth buffer as it was.
    g.SetDepthFunc(v3d_DrvGfxCompare::Always);
    g.SetDepthWrite(false);
    g.SetClipPlane({0, 0, 0, 0});
    g.ClearLights();
    g.ClearFog();
    g.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    g.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    g.SetFillMode(v3d_DrvGfxFill::Fill);
    g.SetProgParam({});
    g.SetTex(0, texId);
    g.ResetTransf(v3d_DrvGfxTransf::World, 0);
    g.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    g.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    g.ResetTex(1);

    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    if (stack == nullptr) return;
    // Must be declared before the batch, which works on the same stack: locals are destroyed in
    // reverse order, so the batch goes first.
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CDrvUtilQuadBatch batch(GetName().GetChars(), stack, &g, 1, 0);
    // The offset moves the sprite's centre away from the cursor point, and the extents are half
    // sizes. With m_x 0.5, offset 0.05 and extent 0.05 the sprite reaches from 0.5 to 0.6, its
    // left edge on the cursor.
    const float cx = shape.offsX + m_x;
    const float cy = shape.offsY + m_y;
    batch.AddRect(cx - shape.extX, cy - shape.extY, 0, 0, cx + shape.extX, cy + shape.extY, 1, 1, 0, {1, 1, 1, 1});
    batch.Flush();
}

// Uses the hit of the last Update and does not trace again.
void v3d_CModEngBaseCursor::Click() {
    const bool layerHit = m_hitLayer >= 0 && m_hitLayer < static_cast<int>(m_layers.size());
    // Returns even when the layer has no click command or target, so a click on a clickable hit
    // never falls through to the no-hit target. A hit under a shape that isn't clickable does.
    if (m_shape >= 0 && m_shapes[static_cast<std::size_t>(m_shape)].clickable && layerHit && m_hitPos != 0) {
        SendTouch(m_hitLayer, &Layer::clickCmd, m_hitPos, m_hitIncarn);
        return;
    }
    const v3d_CFrmActorHold target(m_noHitTarget.Get());
    if (!target || m_noHitCmd.IsEmpty()) return;
    // The info is that of the layer's target when a layer was hit, and empty otherwise.
    target->call(layerHit ? m_layers[static_cast<std::size_t>(m_hitLayer)].targetInfo : v3d_CUtilStr(), this,
                 m_noHitCmd);
}

// Both values are 0 while nothing is hit.
int v3d_CModEngBaseCursor::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Cursor, int> kRows[] = {
        {"get_hit_posid", [](Cursor& self, v3d_FrmCaller) { return self.m_hitPos; }},
        {"get_hit_posincarn", [](Cursor& self, v3d_FrmCaller) { return self.m_hitIncarn; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

// Answers the position as stored, which can lie outside -1..1 after "set_cursor_x" or
// "set_cursor_y".
float v3d_CModEngBaseCursor::floatCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Cursor, float> kRows[] = {
        {"get_cursor_x", [](Cursor& self, v3d_FrmCaller) { return self.m_x; }},
        {"get_cursor_y", [](Cursor& self, v3d_FrmCaller) { return self.m_y; }},
    };
    float answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

// The commands that switch something only set a flag; the stored hit and the open touch stay until
// the next "update".
void v3d_CModEngBaseCursor::call(V3D_FRM_SLOT_PARAMS()) {
    // clang-format off
    static constexpr v3d_FrmCmdRow<Cursor> kRows[] = {
        {"update",         [](Cursor& self, v3d_FrmCaller) { self.Update(); }},
        {"paint",          [](Cursor& self, v3d_FrmCaller) { self.Paint(); }},
        {"click",          [](Cursor& self, v3d_FrmCaller) { self.Click(); }},
        {"reset_cursor",   [](Cursor& self, v3d_FrmCaller) { self.m_x = 0; self.m_y = 0; }},
        {"set_enable_on",  [](Cursor& self, v3d_FrmCaller) { self.m_enabled = true; }},
        {"set_enable_off", [](Cursor& self, v3d_FrmCaller) { self.m_enabled = false; }},
        {"set_info_on",    [](Cursor& self, v3d_FrmCaller) { self.m_infoOn = true; }},
        {"set_info_off",   [](Cursor& self, v3d_FrmCaller) { self.m_infoOn = false; }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// Setting stores the value as given, while moving scales the step and clamps the result to -1..1.
// From 0.9, a step of 0.1 at scale 2 would reach 1.1 and stops at 1.
void v3d_CModEngBaseCursor::callFloat(V3D_FRM_SLOT_PARAMS(, float value)) {
    // clang-format off
    static constexpr v3d_FrmCmdRow<Cursor, float> kRows[] = {
        {"set_cursor_x",     [](Cursor& self, v3d_FrmCaller, float v) { self.m_x = v; }},
        {"set_cursor_y",     [](Cursor& self, v3d_FrmCaller, float v) { self.m_y = v; }},
        {"move_cursor_x",    [](Cursor& self, v3d_FrmCaller, float v) { self.m_x = std::clamp(self.m_x + self.m_scaleX * v, -1.0F, 1.0F); }},
        {"move_cursor_y",    [](Cursor& self, v3d_FrmCaller, float v) { self.m_y = std::clamp(self.m_y + self.m_scaleY * v, -1.0F, 1.0F); }},
        {"set_move_scale_x", [](Cursor& self, v3d_FrmCaller, float v) { self.m_scaleX = v; }},
        {"set_move_scale_y", [](Cursor& self, v3d_FrmCaller, float v) { self.m_scaleY = v; }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, value)) v3d_CFrmActor::callFloat(info, sender, cmd, value);
}

// The command names come from the layers' configuration, which is why no fixed table is used here.
void v3d_CModEngBaseCursor::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) {
    bool matched = false;
    // Goes through all layers without stopping, as several may share one command name and then
    // receive the same image.
    for (Layer& layer : m_layers) {
        if (!(cmd == layer.imageCmd)) continue;
        // Set before the cast, so a command that names a layer is not passed on to the base class,
        // whatever object came with it.
        matched = true;
        layer.image = v3d_CompObjCast<v3d_CEngClientImage>(GetMsgHandler(), info, obj);
    }
    if (!matched) v3d_CFrmActor::callObj(info, sender, cmd, obj);
}
