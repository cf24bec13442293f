/*
 * Steps short-lived ribbons and flash sprites and draws them together as additive triangles in the
 * world view port. SpeedTrail_Start fills a table entry, SpeedTrail_Update advances the entries in
 * use and lists the render job if one of them is to be drawn, and the job turns the tables into
 * one vertex and index array and paints it. Time passes only in the update; the job reads the
 * effects without changing them. All of this shares one Trails record, and the tracked positions
 * are merely watched, so each step asks again whether they still exist.
 */
#include "game/render/speed_trail.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/shader.h"
#include "frm/actor/actor.h"
#include "game/base/singletons.h"
#include "game/render/extra_entry.h"
#include "game/render/gui_gfx.h"
#include "util/base/eye.h"
#include "util/math/mat4x4.h"

namespace render {

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// A ribbon moves through these in order and never back: a fading one does not trail again, however
// fast its ends move, until its entry is started anew.
enum class RibbonState : int { Watching = 0, Trailing = 1, Fading = 2 };

constexpr float kStartSpeed = 2.0f;
constexpr float kStopSpeed = 1.3f;
constexpr float kEmitInterval = 0.02f;
constexpr float kMaxAge = 3.0f;
constexpr float kFadePerSecond = 4.0f;
constexpr float kRibbonV = 0.125f;
constexpr float kSpriteHalf = 0.2f;
// Worst case with every entry drawn: 10 * 20 + 10 * 4 = 240 vertices and 10 * 54 + 10 * 6 = 600
// indices. Geometry checks no bounds and relies on these sizes.
constexpr int kMaxVertices = kSpeedTrailSlots * 2 * kSpeedTrailPoints + kSpeedTrailSlots * 4;
constexpr int kMaxIndices = kSpeedTrailSlots * 6 * (kSpeedTrailPoints - 1) + kSpeedTrailSlots * 6;

// Once trailing, entries 0 to pointCount - 1 of both arrays are the trail, newest first. While
// watching, entry 1 instead holds the last position seen and entry 0 is not used.
struct Ribbon {
    bool active = false;
    RibbonState state = RibbonState::Watching;
    v3d_CUtilEye<v3d_CEngPos> firstEnd;
    v3d_CUtilEye<v3d_CEngPos> secondEnd;
    std::array<Vec3, kSpeedTrailPoints> first{};
    std::array<Vec3, kSpeedTrailPoints> second{};
    float alpha = 0.0f;
    int pointCount = 0;
    float age = 0.0f;
    float emitTimer = 0.0f;
};

// Kind 0 marks a free entry. The life runs down from 1 and is also the alpha the sprite is drawn
// with.
struct Sprite {
    int kind = 0;
    Vec3 pos;
    v3d_CUtilEye<v3d_CEngPos> object;
    float life = 0.0f;
};

class SpeedTrailShaderJob final : public v3d_CEngShaderJob {
public:
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;
};

struct Trails {
    std::array<Ribbon, kSpeedTrailSlots> ribbons;
    std::array<Sprite, kSpeedTrailSlots> sprites;
    v3d_CUtilPtr<v3d_CEngTex> texture;
    int (*texIdOf)(v3d_CEngTex*) = nullptr;
    SpeedTrailShaderJob job;
    ExtraEntry entry{PaintPriority::kSpeedTrails, job};
};

Trails& All() {
    return base::GameValue<Trails>();
}

Vec3 PositionOf(v3d_CEngPos& pos) {
    return pos.GetTotalTransf().t;
}

float Distance(const Vec3& a, const Vec3& b) {
    const Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(d.Dot(d));
}

Vec3 Blend(const Vec3& self, const Vec3& before, const Vec3& after) {
    return {0.7f * self.x + 0.15f * before.x + 0.15f * after.x, 0.7f * self.y + 0.15f * before.y + 0.15f * after.y,
            0.7f * self.z + 0.15f * before.z + 0.15f * after.z};
}

/// The first free entry among 0 to 8, else entry 9.
template <class T, class Free>
T& Claim(std::array<T, kSpeedTrailSlots>& table, Free isFree) {
    // The last entry is left out of the search because it is the answer whether free or not; when
    // all are busy, its effect is cut off.
    for (int i = 0; i + 1 < kSpeedTrailSlots; ++i)
        if (isFree(table[i])) return table[i];
    return table[kSpeedTrailSlots - 1];
}

/// Advances one sprite; true while it is drawn.
bool StepSprite(Sprite& s, float dt) {
    v3d_CEngPos* object = s.object.Get();
    // Even a fixed flash ends with its object, though its own position no longer depends on it.
    if (object == nullptr) {
        s.kind = 0;
        return false;
    }
    const auto kind = static_cast<SpeedTrailKind>(s.kind);
    // From a life of 1, the rate 4 lasts 0.25 seconds and the rate 2 lasts 0.5.
    s.life -= dt * (kind == SpeedTrailKind::LongFlash ? 2.0f : 4.0f);
    if (kind == SpeedTrailKind::FollowingFlash) s.pos = PositionOf(*object);
    if (s.life < 0) {
        s.kind = 0;
        return false;
    }
    return true;
}

void Emit(Ribbon& r, const Vec3& p1, const Vec3& p2) {
    // Shifts the points one place back, dropping the tenth. The ranges overlap, so the copy has to
    // start from the far end.
    std::copy_backward(r.first.begin(), r.first.end() - 1, r.first.end());
    std::copy_backward(r.second.begin(), r.second.end() - 1, r.second.end());
    if (r.pointCount < kSpeedTrailPoints) ++r.pointCount;
    r.first[0] = p1;
    r.second[0] = p2;
}

// Works in place from the newest point on, so later points blend with a neighbour that is already
// smoothed: 0, 1, 0, 1 becomes 0, 0.7, 0.255, 1. The two ends keep their values, and fewer than
// three points stay as they are.
void Smooth(std::array<Vec3, kSpeedTrailPoints>& trail, int count) {
    for (int i = 1; i <= count - 2; ++i) trail[i] = Blend(trail[i], trail[i - 1], trail[i + 1]);
}

/// Advances one ribbon; true while it is drawn.
bool StepRibbon(Ribbon& r, float dt) {
    v3d_CEngPos* firstEnd = r.firstEnd.Get();
    v3d_CEngPos* secondEnd = r.secondEnd.Get();
    r.age += dt;
    if (firstEnd == nullptr || secondEnd == nullptr || r.age > kMaxAge) {
        r.active = false;
        return false;
    }
    const Vec3 p1 = PositionOf(*firstEnd);
    const Vec3 p2 = PositionOf(*secondEnd);
    if (r.state == RibbonState::Watching) {
        // A paused step leaves a watching ribbon as it is, also one that has not taken its first position.
        if (dt == 0) return false;
        // The first step has no earlier position to measure from, so it only records one. It also
        // wipes what the entry's last ribbon left and sets the alpha, which SpeedTrail_Start does
        // not.
        if (r.pointCount == 0) {
            r.first.fill({});
            r.second.fill({});
            r.first[1] = p1;
            r.second[1] = p2;
            r.alpha = 1.0f;
            r.pointCount = 1;
            return false;
        }
        // One fast end is enough. Moving 0.04 units in a step of 0.016 seconds is 2.5 units a
        // second and starts the trail. The pause check above keeps dt from being 0 in these
        // divisions.
        if (Distance(p1, r.first[1]) / dt > kStartSpeed || Distance(p2, r.second[1]) / dt > kStartSpeed) {
            r.state = RibbonState::Trailing;
            r.first[0] = p1;
            r.second[0] = p2;
            r.pointCount = 2;
            r.emitTimer = kEmitInterval;
            return true;
        }
        r.first[1] = p1;
        r.second[1] = p2;
        return false;
    }
    if (r.state == RibbonState::Fading) r.alpha -= dt * kFadePerSecond;
    if (!(r.alpha > 0)) {
        r.active = false;
        return false;
    }
    r.emitTimer -= dt;
    // The loop below leaves the timer at 0 or more, so a step with dt 0 cannot get in here and
    // divide by 0.
    if (r.emitTimer < 0) {
        if (Distance(p1, r.first[0]) / dt < kStopSpeed && Distance(p2, r.second[0]) / dt < kStopSpeed)
            r.state = RibbonState::Fading;
        // A long step adds the same position several times, one for each interval that has passed:
        // with 0.01 left, a step of 0.055 seconds brings the timer to -0.045, adds three points
        // and leaves 0.015.
        do {
            r.emitTimer += kEmitInterval;
            Emit(r, p1, p2);
        } while (r.emitTimer < 0);
        Smooth(r.first, r.pointCount);
        Smooth(r.second, r.pointCount);
    }
    return true;
}

struct Vertex {
    Vec3 pos;
    v3d_CUtilVec4<float> colour;
    float u, v;
};

struct Geometry {
    std::array<Vec3, kMaxVertices> positions;
    std::array<v3d_CUtilVec4<float>, kMaxVertices> colours;
    std::array<float, 2 * kMaxVertices> texCoords;
    std::array<std::uint16_t, kMaxIndices> indices;
    int vertexCount = 0;
    int indexCount = 0;

    std::uint16_t Add(const Vertex& v) {
        const int i = vertexCount++;
        positions[i] = v.pos;
        colours[i] = v.colour;
        texCoords[2 * i] = v.u;
        texCoords[2 * i + 1] = v.v;
        return static_cast<std::uint16_t>(i);
    }
    void Tri(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        indices[indexCount++] = a;
        indices[indexCount++] = b;
        indices[indexCount++] = c;
    }
};

void AddRibbon(Geometry& g, const Ribbon& r) {
    const v3d_CUtilVec4<float> white{1, 1, 1, 1};
    std::uint16_t a = g.Add({r.first[0], white, 1.0f, 0});
    std::uint16_t b = g.Add({r.second[0], white, 1.0f, kRibbonV});
    // A watching ribbon has at most one point: its two vertices stay in the array, but no triangle
    // uses them.
    if (r.pointCount < 2) return;
    for (int k = 1; k < r.pointCount; ++k) {
        // With five points, point 1 has t = 0.25 and three quarters of the ribbon's alpha; the
        // last has t = 1 and alpha 0, so the tail vanishes softly.
        const float t = static_cast<float>(k) / static_cast<float>(r.pointCount - 1);
        const v3d_CUtilVec4<float> colour{1, 1, 1, (1 - t) * r.alpha};
        const std::uint16_t c = g.Add({r.first[k], colour, t, 0});
        const std::uint16_t d = g.Add({r.second[k], colour, t, kRibbonV});
        g.Tri(a, b, c);
        g.Tri(b, d, c);
        a = c;
        b = d;
    }
}

void AddSprite(Geometry& g, const Sprite& s, const Vec3& up, const Vec3& right) {
    // Kinds 2, 3 and 4 take the first three quarters of the texture's width and other kinds the
    // last; kind 3 gives u from 0.25 to 0.5. With v from 0.5 to 1, sprites stay clear of the
    // ribbons' strip, which ends at 0.125.
    const int quarter = s.kind >= 2 && s.kind <= 4 ? s.kind - 2 : 3;
    const float u0 = 0.25f * static_cast<float>(quarter);
    const v3d_CUtilVec4<float> colour{1, 1, 1, s.life};
    const Vec3& p = s.pos;
    const auto at = [&](float ua, float ub) {
        return Vec3{p.x + ua * up.x + ub * right.x, p.y + ua * up.y + ub * right.y, p.z + ua * up.z + ub * right.z};
    };
    const std::uint16_t v0 = g.Add({at(1, -1), colour, u0, 0.5f});
    const std::uint16_t v1 = g.Add({at(-1, -1), colour, u0, 1.0f});
    const std::uint16_t v2 = g.Add({at(-1, 1), colour, u0 + 0.25f, 1.0f});
    const std::uint16_t v3 = g.Add({at(1, 1), colour, u0 + 0.25f, 0.5f});
    g.Tri(v0, v1, v2);
    g.Tri(v0, v2, v3);
}

void SetPassState(v3d_CDrvGfxEng& gfx, int texId) {
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    constexpr auto always = v3d_DrvGfxCompare::Always;
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.SetDepthFunc(v3d_DrvGfxCompare::Less);
    // With additive blending and no depth writes, overlapping trails add up alike in whichever
    // order they are drawn, while nearer scenery still hides them through the depth test.
    gfx.SetDepthWrite(false);
    gfx.SetStencil(0, 0, always, always, 0, keep, keep, keep, keep, keep, keep);
    gfx.SetAlphaTest(always, 0);
    gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::One);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetPaintExt(1.0f);
    gfx.ClearFog();
    gfx.SetEyeValues({0, 0, 0});
    gfx.SetMaterialColor({1, 1, 1, 1});
    gfx.ClearLights();
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.SetTex(0, texId);
    gfx.ResetTex(1);
}

v3d_EngPerformValue SpeedTrailShaderJob::Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue) {
    Trails& all = All();
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    const v3d_CFrmActorHold viewport(GuiGfx_GetWorldViewport());
    if (gfx == nullptr || !viewport) return nullptr;
    const int texId = all.texture && all.texIdOf != nullptr ? all.texIdOf(all.texture.Get()) : 0;
    SetPassState(*gfx, texId);

    const v3d_CUtilStr info("game/render/speed_trail.cpp");
    v3d_CFrmActor* self = nullptr;
    gfx->SetViewport(
        viewport->floatCall(info, self, "get_target_neg_x"), viewport->floatCall(info, self, "get_target_neg_y"),
        viewport->floatCall(info, self, "get_target_pos_x"), viewport->floatCall(info, self, "get_target_pos_y"));
    gfx->SetDepthRange(viewport->floatCall(info, self, "get_target_neg_z"),
                       viewport->floatCall(info, self, "get_target_pos_z"));
    const v3d_CUtilTranslQuat<float> camera = viewport->translquatfCall(info, self, "get_totaltransf");
    gfx->SetTransf(v3d_DrvGfxTransf::View, 0, v3d_UtilMat4x4FromInvTranslQuat(camera));
    gfx->SetTransf(v3d_DrvGfxTransf::Projection, 0, viewport->mat4x4fCall(info, self, "get_proj"));
    gfx->ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);

    // The scratch buffers of the draw, kept for the next frame.
    Geometry& g = base::GameValue<Geometry>();
    g.vertexCount = 0;
    g.indexCount = 0;
    for (const Ribbon& r : all.ribbons)
        if (r.active) AddRibbon(g, r);
    // The vertices are world positions, so the camera's axes are turned into world space to make
    // the sprites face the viewer.
    const Vec3 cameraY = camera.RotateVector({0, 1, 0});
    const Vec3 cameraX = camera.RotateVector({1, 0, 0});
    const Vec3 up{kSpriteHalf * cameraY.x, kSpriteHalf * cameraY.y, kSpriteHalf * cameraY.z};
    const Vec3 right{kSpriteHalf * cameraX.x, kSpriteHalf * cameraX.y, kSpriteHalf * cameraX.z};
    for (const Sprite& s : all.sprites)
        if (s.kind != 0) AddSprite(g, s, up, right);
    // Tests indices rather than vertices because watching ribbons leave vertices without
    // triangles. Tables cleared after the job was listed end here too.
    if (g.indexCount == 0) return nullptr;

    v3d_CDrvGfxStream streams[3];
    streams[0] = {.type = v3d_DrvGfxElem::Float3,
                  .stride = 12,
                  .data = g.positions.data(),
                  .semantic = v3d_DrvGfxSemantic::Position};
    streams[1] = {
        .type = v3d_DrvGfxElem::Float4, .stride = 16, .data = g.colours.data(), .semantic = v3d_DrvGfxSemantic::Color};
    streams[2] = {.type = v3d_DrvGfxElem::Float2,
                  .stride = 8,
                  .data = g.texCoords.data(),
                  .semantic = v3d_DrvGfxSemantic::TexCoord};
    v3d_CDrvGfxDrawRec rec;
    rec.name = "speed_trails";
    rec.vertexArrayLength = g.vertexCount;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.indices.Set(std::span<const std::uint16_t>(g.indices.data(), static_cast<std::size_t>(g.indexCount)));
    rec.streams = streams;
    rec.vertexRange = {0, g.vertexCount};
    rec.indexRange = {0, g.indexCount};
    gfx->Paint(&rec, 0);
    return nullptr;
}

}  // namespace

void SpeedTrail_Init(v3d_CUtilPtr<v3d_CEngTex> texture, int (*texIdOf)(v3d_CEngTex*)) {
    All().texture = std::move(texture);
    All().texIdOf = texIdOf;
    SpeedTrail_Clear();
}

void SpeedTrail_Clear() {
    for (Ribbon& r : All().ribbons) r.active = false;
    for (Sprite& s : All().sprites) s.kind = 0;
}

void SpeedTrail_Release() {
    All().texture.Reset();
}

void SpeedTrail_Start(int kind, v3d_CEngPos* firstEnd, v3d_CEngPos* secondEnd) {
    Trails& all = All();
    if (kind == static_cast<int>(SpeedTrailKind::Ribbon)) {
        if (firstEnd == nullptr || secondEnd == nullptr) return;
        Ribbon& r = Claim(all.ribbons, [](const Ribbon& x) { return !x.active; });
        r.active = true;
        r.state = RibbonState::Watching;
        r.firstEnd = firstEnd;
        r.secondEnd = secondEnd;
        r.pointCount = 0;
        r.age = 0;
        return;
    }
    // Sprites use only the first position. Kind 0 is refused because it would mark the entry just
    // filled as free.
    if (firstEnd == nullptr || kind == 0) return;
    Sprite& s = Claim(all.sprites, [](const Sprite& x) { return x.kind == 0; });
    s.kind = kind;
    s.pos = PositionOf(*firstEnd);
    s.object = firstEnd;
    s.life = 1.0f;
}

void SpeedTrail_Update(float dt) {
    Trails& all = All();
    bool drawn = false;
    // Every entry in use is stepped even after one is known to be drawn; leaving early would stop
    // the clocks of the others.
    for (Sprite& s : all.sprites)
        if (s.kind != 0 && StepSprite(s, dt)) drawn = true;
    for (Ribbon& r : all.ribbons)
        if (r.active && StepRibbon(r, dt)) drawn = true;
    if (drawn) all.entry.List();
}

SpeedTrailRibbonInfo SpeedTrail_GetRibbon(int index) {
    SpeedTrailRibbonInfo info;
    if (index < 0 || index >= kSpeedTrailSlots) return info;
    const Ribbon& r = All().ribbons[index];
    info.active = r.active;
    info.state = static_cast<int>(r.state);
    info.pointCount = r.pointCount;
    info.alpha = r.alpha;
    // Copies all ten points, also those past pointCount. For a watching ribbon that includes the
    // last position seen, in entry 1, while pointCount is 1.
    std::copy(r.first.begin(), r.first.end(), info.first);
    std::copy(r.second.begin(), r.second.end(), info.second);
    return info;
}

SpeedTrailSpriteInfo SpeedTrail_GetSprite(int index) {
    if (index < 0 || index >= kSpeedTrailSlots) return {};
    const Sprite& s = All().sprites[index];
    return {s.kind, s.pos, s.life};
}

bool SpeedTrail_IsListed() {
    return All().entry.IsListed();
}

}  // namespace render
