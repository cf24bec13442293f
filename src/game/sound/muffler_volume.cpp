/*
 * Describes a box, placed by a position actor, with a muffling type, a maximum and an amount per
 * metre, and measures how much of a straight path lies inside it. InitActor reads the settings and
 * registers the volume; DoneActor and the destructor take it out again. Action only watches for
 * movement to refresh the outline and face colours, while PathLength fetches the current place
 * itself and so does not depend on Action having run.
 */
#include "game/sound/muffler_volume.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "frm/actor/config.h"
#include "game/world/save_game.h"

namespace sound {

namespace {

/// Case-insensitive equality of ASCII names.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for a negative char other than
               // EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// The outline colour of each type; any other type is white.
std::array<float, 4> OutlineColour(int type) {
    switch (type) {
        case 0: return {0.5f, 0.5f, 0, 1};
        case 1: return {0, 0, 0.5f, 1};
        case 2: return {0.5f, 0, 0, 1};
        default: return {1, 1, 1, 1};
    }
}

/// The alpha of the faces: the debug painter's lines are drawn opaque.
constexpr float kFaceAlpha = 1.0f;

}  // namespace

// Unregisters again even after DoneActor, or when the volume was never registered, so that no list
// keeps a pointer to a destroyed volume.
SoundMufflerVolume::~SoundMufflerVolume() {
    SoundMuffle_Unregister(this);
}

// An empty name keeps the current type, and an unknown one counts as obstruction: "Occlusion"
// gives 0, "wall" gives 1.
void SoundMufflerVolume::SetType(std::string_view name) {
    if (name.empty()) return;
    if (SameName(name, "occlusion")) {
        m_type = 0;
    } else if (SameName(name, "obstruction")) {
        m_type = 1;
    } else if (SameName(name, "exclusion")) {
        m_type = 2;
    } else {
        m_type = 1;
    }
    RebuildBox();
}

void SoundMufflerVolume::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr state, stateInfo, typeName("occlusion");
    float maximum = 0, perMeter = 0;
    float x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0, sx = 0, sy = 0, sz = 0;
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.Get("muffling_type", typeName)
        .Get("max_muffling", maximum, 0.0f)
        .Get("muffling_per_meter", perMeter, 0.0f)
        .Get("xpos", x, 0.0f)
        .Get("ypos", y, 0.0f)
        .Get("zpos", z, 0.0f)
        .Get("xrot", rx, 0.0f)
        .Get("yrot", ry, 0.0f)
        .Get("zrot", rz, 0.0f)
        .Get("xsize", sx, 0.0f)
        .Get("ysize", sy, 0.0f)
        .Get("zsize", sz, 0.0f);
    // The position actor is named after the id, which the data-object set-up reads afterwards.
    int id = -1;
    world::QlmReadInt(param, "id", id);
    const std::string posName = std::string(world::Identity::ToStr(world::Identity(id)).View()) + "_position";
    m_ownPosActor = CreatePos(scope, v3d_CUtilStr(posName.c_str()), state, x, y, z, rx, ry, rz, this, stateInfo);
    if (m_ownPosActor) SetPosActor(m_ownPosActor.Get());
    InitDataObject(scope, cfg);
    cfg.Finish();
    if (!m_ownPosActor) {
        // Without a place the volume damps nothing.
        SetActorState(v3d_FrmActorState::Active);
        return;
    }
    SetType(typeName.View());
    m_max = maximum;
    m_perMeter = perMeter;
    m_size = {sx, sy, sz};
    GetTotalTransf(m_lastTransf);
    RebuildBox();
    // Registered only now that type, limits and size are set, so a query cannot meet a half-filled
    // volume.
    SoundMuffle_Register(this);
    m_registered = true;
    SetActorState(v3d_FrmActorState::Active);
}

void SoundMufflerVolume::DoneActor() {
    world::PositionBase::DoneActor();
    if (m_ownPosActor) {
        // The base was given this actor through SetPosActor, so it is finished before the actor
        // goes.
        m_ownPosActor->DoneActor();
        m_ownPosActor = nullptr;
    }
    SoundMuffle_Unregister(this);
    m_registered = false;
}

void SoundMufflerVolume::Action(float frameTime) {
    (void)frameTime;
    v3d_EngTranslQuatf now;
    GetTotalTransf(now);
    // An exact comparison: the smallest drift counts as movement.
    const bool same = now.t.x == m_lastTransf.t.x && now.t.y == m_lastTransf.t.y && now.t.z == m_lastTransf.t.z &&
                      now.q.x == m_lastTransf.q.x && now.q.y == m_lastTransf.q.y && now.q.z == m_lastTransf.q.z &&
                      now.q.w == m_lastTransf.q.w;
    if (same) return;
    m_lastTransf = now;
    RebuildBox();
}

void SoundMufflerVolume::RebuildBox() {
    m_outline = OutlineColour(m_type);
    // Faces are twice as bright as the outline, capped at 1: 0.5 becomes 1, and white stays white.
    for (int i = 0; i < 3; ++i) m_face[std::size_t(i)] = std::min(m_outline[std::size_t(i)] * 2.0f, 1.0f);
    m_face[3] = kFaceAlpha;
}

// Clips the path against the box's three pairs of faces in the box's own space, keeping the part
// inside as fractions of the path. For a cube of size 4 at the origin and a path from (-4, 0, 0)
// to (4, 0, 0), x gives 2/8 = 0.25 and 6/8 = 0.75, so the result is 0.5 * 8 = 4.
float SoundMufflerVolume::PathLength(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to) const {
    // The box is where the position stands now (the same transformation the per-frame step tracks).
    v3d_EngTranslQuatf box;
    const_cast<SoundMufflerVolume*>(this)->GetTotalTransf(box);
    const v3d_CUtilVec3<float> a = box.InverseTransformPoint(from);
    const v3d_CUtilVec3<float> b = box.InverseTransformPoint(to);
    const float half[3] = {m_size.x * 0.5f, m_size.y * 0.5f, m_size.z * 0.5f};
    const float pa[3] = {a.x, a.y, a.z};
    const float pb[3] = {b.x, b.y, b.z};
    // Starting from 0 and 1 limits the result to the path itself: from the cube's centre to (8, 0,
    // 0) the fractions are 0 and 0.25, which gives 2.
    float enter = 0.0f, leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = pb[i] - pa[i];
        if (d == 0) {
            // A path parallel to these faces would divide by zero, so it is only tested for lying
            // between them. Running along a face counts as outside.
            if (!(pa[i] > -half[i] && pa[i] < half[i])) return 0;
            continue;
        }
        float t0 = (-half[i] - pa[i]) / d;
        float t1 = (half[i] - pa[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Touching a corner or edge gives 0, and so does a box with a zero size.
        if (!(enter < leave)) return 0;
    }
    // Rotation and translation keep lengths, so fractions found in box space also hold for the
    // path in world space.
    return (leave - enter) * (to - from).GetLength();
}

// The size is not written here; it comes from the parameters in InitActor.
void SoundMufflerVolume::Save(world::SaveGame& save) {
    save.SetInt("type", m_type);
    save.SetFloat("max", m_max);
    save.SetFloat("mpm", m_perMeter);
    world::PositionBase::Save(save);
}

void SoundMufflerVolume::Load(world::SaveGame& save) {
    world::PositionBase::Load(save);
    if (!save.HasFields()) return;
    save.ReadInt("type", m_type);
    save.ReadFloat("max", m_max);
    save.ReadFloat("mpm", m_perMeter);
    // The colours follow from the type, which may just have changed.
    RebuildBox();
}

}  // namespace sound
