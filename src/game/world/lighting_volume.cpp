/*
 * Loads a lighting volume from bytes and answers what ambient light falls on a point.
 * `LightingActor` reads the resource and installs its volume in the shared `LightingState`, which
 * in turn puts `VolumeLighting` into the lighting port. A query through the port walks the cell
 * tree to a leaf, blends the colours of its eight corners and hands the resulting cube to the
 * port. The state keeps only a pointer to the volume, so the actor must uninstall it before the
 * volume is emptied or destroyed.
 */
#include "game/world/lighting_volume.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "comp/core/res_mgr.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/lighting_port.h"
#include "game/base/singletons.h"
#include "util/base/msg.h"
#include "util/stream/byte_order.h"

namespace world {

namespace {

constexpr v3d_UtilMsgDef kDamaged{"vorak_ext/mod/engobj/lighting.damaged", "[0:]Lighting volume \"[1]\" refused: [2]."};
constexpr v3d_UtilMsgDef kNotFound{"vorak_ext/mod/engobj/lighting.not_found", "[0:]Lighting volume \"[1]\" not found."};

std::int32_t Int(const std::uint8_t* p) {
    return static_cast<std::int32_t>(v3d_UtilDecodeU32LE(p));
}
float Float(const std::uint8_t* p) {
    return std::bit_cast<float>(v3d_UtilDecodeU32LE(p));
}

/// The fraction of v between lo and lo + width; 0 for a cell without width on that axis.
float Fraction(float v, float lo, float width) {
    // For example, v 3 in a cell from 2 with width 4 gives 0.25. The zero check avoids a division
    // by zero in a flat cell, where the low corner's value is then used.
    return width != 0.0f ? (v - lo) / width : 0.0f;
}

}  // namespace

// The data is a header with the two counts, then the points, then the cells, all in little-endian
// records of one size. Everything `Sample` later uses as an index or a step is checked here, so
// `Sample` does not check again.
bool LightingVolume::Read(std::span<const std::uint8_t> bytes, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) {
    m_points.clear();
    m_cells.clear();
    // Empties both lists, so a refused volume keeps neither half-read data nor its earlier
    // content.
    const auto refuse = [&](const char* why) {
        m_points.clear();
        m_cells.clear();
        v3d_UtilMsgError(handler, kDamaged, info, info, why);
        return false;
    };
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return refuse("no header");
    const std::int64_t points = Int(bytes.data());
    const std::int64_t cells = Int(bytes.data() + 4);
    if (points < kMinPoints) return refuse("fewer than 8 points");
    if (cells < kMinCells) return refuse("no cell");
    // Calculated in 64 bits, since two 32-bit counts times the record size can exceed an int. It
    // is tested before the resizes, so a huge count in a short file reserves no memory. Eight
    // points and one cell need the header and nine records; extra bytes at the end are accepted.
    const std::int64_t need = kHeaderSize + kRecordSize * (points + cells);
    if (static_cast<std::int64_t>(bytes.size()) < need) return refuse("shorter than its counts");

    m_points.resize(static_cast<std::size_t>(points));
    const std::uint8_t* at = bytes.data() + kHeaderSize;
    for (LightingPoint& point : m_points) {
        point.pos = {Float(at), Float(at + 4), Float(at + 8)};
        // The position takes the first 12 bytes; after it come three colour bytes per direction,
        // so direction 2 starts at byte 18.
        for (int k = 0; k < LightingState::kDirections; ++k) {
            for (int c = 0; c < 3; ++c) point.colors[k][c] = at[12 + 3 * k + c];
        }
        at += kRecordSize;
    }
    m_cells.resize(static_cast<std::size_t>(cells));
    for (LightingCell& cell : m_cells) {
        cell.skip = Int(at);
        cell.leaf = Int(at + 4) != 0;
        for (int k = 0; k < 8; ++k) cell.corners[k] = Int(at + 8 + 4 * k);
        at += kRecordSize;
        // A negative step would send the walk in `Sample` backwards, possibly without end.
        if (cell.skip < 0) return refuse("a cell with a negative subtree size");
        for (const int corner : cell.corners) {
            if (corner < 0 || corner >= points) return refuse("a cell corner outside the points");
        }
    }
    return true;
}

// A reference to the shared table, so this class and the cube functions use the same directions in
// the same order.
const std::array<base::LightVec3f, LightingState::kDirections>& LightingState::kDirection =
    base::LightCube_Directions();

LightingState& LightingState::Get() {
    return base::GameValue<LightingState>();
}

void LightingState::SetDefault() {
    base::LightCube_SetDefault(*this);
}

// Fills the cube for p and returns true when a leaf holds the point. Without a volume or a
// matching leaf the cube gets its default and the result is false.
bool LightingState::Sample(const base::LightVec3f& p) {
    if (m_volume == nullptr) {
        SetDefault();
        return false;
    }
    const std::vector<LightingPoint>& points = m_volume->GetPoints();
    const std::vector<LightingCell>& cells = m_volume->GetCells();
    const std::size_t count = cells.size();
    std::size_t i = 0;
    // The cells lie in depth-first order, a parent directly before its first child. Each pass
    // returns, breaks or moves i forward, so the walk ends.
    while (i < count) {
        const LightingCell& cell = cells[i];
        const base::LightVec3f& lo = points[cell.corners[0]].pos;
        const base::LightVec3f& hi = points[cell.corners[7]].pos;
        // The bounds are inclusive, so a point on a face shared by two leaves belongs to the one
        // that comes first.
        const bool outside = p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z;
        if (outside) {
            // A skip counts the cell itself and all below it: from cell 5 a skip of 3 leads to
            // cell 8. A skip of 0 could not advance and ends the search with the default.
            if (cell.skip == 0) break;
            i += static_cast<std::size_t>(cell.skip);
            continue;
        }
        if (!cell.leaf) {
            ++i;
            continue;
        }
        const LightingPoint* c[8];
        for (int k = 0; k < 8; ++k) c[k] = &points[cell.corners[k]];
        // The corner number works as bits: 1 is the far x side, 2 the far y side and 4 the far z
        // side. Corners 1, 2 and 4 therefore give the cell's width along each axis, and corner 7
        // is the opposite of corner 0.
        const float u = Fraction(p.x, lo.x, c[1]->pos.x - lo.x);
        const float t = Fraction(p.y, lo.y, c[2]->pos.y - lo.y);
        const float o = Fraction(p.z, lo.z, c[4]->pos.z - lo.z);
        for (int k = 0; k < kDirections; ++k) {
            float value[3];
            for (int ch = 0; ch < 3; ++ch) {
                const auto v = [&](int corner) { return static_cast<float>(c[corner]->colors[k][ch]); };
                // Blends along x, then y, and below along z between the bottom and top faces. With
                // corner 0 at 0, corner 1 at 255 and u 0.25, t 0, o 0, the result is 63.75, which
                // scales to 0.25.
                const float bottom = (v(1) * u + v(0) * (1 - u)) * (1 - t) + (v(2) * (1 - u) + v(3) * u) * t;
                const float top = (v(5) * u + v(4) * (1 - u)) * (1 - t) + (v(6) * (1 - u) + v(7) * u) * t;
                value[ch] = (bottom * (1 - o) + top * o) * (1.0f / 255.0f);
            }
            ambientA[k].r = value[0];
            ambientA[k].g = value[1];
            ambientA[k].b = value[2];
            // Both ambient sets start out equal. The alpha is not sampled and keeps what
            // `ambientA` already had.
            ambientB[k] = ambientA[k];
        }
        return true;
    }
    SetDefault();
    return false;
}

void LightingState::AddPointLight(const base::LightVec3f& color, const base::LightVec3f& lightPos,
                                  const base::LightVec3f& objectPos, float range) {
    base::LightCube_AddPointLight(*this, color, lightPos, objectPos, range);
}

void LightingState::ExtractDirectional(const base::LightVec3f& direction) {
    base::LightCube_ExtractDirectional(*this, direction);
}

// Lays the cube out as a flat float array: `ambientA` from the start, four floats per direction,
// the directional vector at 32 to 34, and `ambientB` from 8 floats into the second record. The
// fill first sets the unused places to 0.
void LightingState::PackRecords(std::span<float, 2 * kRecordFloats> out) const {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int k = 0; k < kDirections; ++k) {
        const base::LightColor& a = ambientA[k];
        const base::LightColor& b = ambientB[k];
        float* ra = &out[4 * k];
        float* rb = &out[kRecordFloats + 8 + 4 * k];
        ra[0] = a.r, ra[1] = a.g, ra[2] = a.b, ra[3] = a.a;
        rb[0] = b.r, rb[1] = b.g, rb[2] = b.b, rb[3] = b.a;
    }
    out[32] = directional.x;
    out[33] = directional.y;
    out[34] = directional.z;
}

namespace {

/// The lighting model the game's shaders ask, answered from the installed volume: set in the lighting
/// port while a volume is installed. Released with the singletons, it takes itself out of the port.
class VolumeLighting final : public base::LightingPort {
public:
    ~VolumeLighting() override { base::GamePort<base::LightingPort>::Clear(this); }

    void Reset() override {
        LightingState::Get().SetDefault();
        Take();
    }
    // Remembers the point because `AddLight` is not given the object's position. It must therefore
    // come before the lights of an object are added, and it also replaces the light gathered for
    // the previous object.
    bool Evaluate(const v3d_CUtilVec3<float>& point) override {
        m_point = point;
        const bool inside = LightingState::Get().Sample(point);
        Take();
        return inside;
    }
    void AddLight(const v3d_CUtilVec3<float>& colour, const v3d_CUtilVec3<float>& position, float range) override {
        LightingState::Get().AddPointLight(colour, position, m_point, range);
        Take();
    }
    void ApplyDirection(const v3d_CUtilVec3<float>& direction) override {
        LightingState::Get().ExtractDirectional(direction);
        Take();
    }

private:
    // Passes the shared state's cube on to the port's base; each operation ends with it so that
    // the port shows the latest result.
    void Take() { TakeCube(LightingState::Get()); }
};

// Looks the port object up without creating it, so clearing does nothing when no volume was ever
// installed.
void ClearVolumeLightingPort() {
    if (VolumeLighting* port = base::FindGameValue<VolumeLighting>()) base::GamePort<base::LightingPort>::Clear(port);
}

}  // namespace

// A later volume replaces an earlier one. Null or an empty volume counts as none and clears the
// port. The volume is not owned here and has to stay at its address until it is uninstalled or
// replaced.
void LightingState::Install(const LightingVolume* volume) {
    m_volume = volume != nullptr && !volume->IsEmpty() ? volume : nullptr;
    if (m_volume != nullptr)
        base::GamePort<base::LightingPort>::Set(&base::GameValue<VolumeLighting>());
    else
        ClearVolumeLightingPort();
}

// Acts only for the volume now installed, so an actor that ends after another has installed its
// own does not remove the newer one. The last sampled cube stays as it is; `Reset` clears that
// too.
void LightingState::Uninstall(const LightingVolume* volume) {
    if (m_volume != volume) return;
    m_volume = nullptr;
    ClearVolumeLightingPort();
}

void LightingState::Reset() {
    m_volume = nullptr;
    ClearVolumeLightingPort();
    SetDefault();
}

// Covers an actor destroyed without `DoneActor`. After `DoneActor` the pointer no longer matches
// and nothing happens.
LightingActor::~LightingActor() {
    LightingState::Get().Uninstall(&m_volume);
}

// An empty "res", a resource that is not found or a refused volume still leaves the actor
// registered and active; it just installs nothing.
void LightingActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    LightingState& state = LightingState::Get();
    state.SetDefault();
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr res;
    cfg.Name(false).Require("res", res);
    // Taken directly after "res" is read, because it describes the last key; the messages below
    // use it.
    const v3d_CUtilStr resInfo = cfg.GetLastInfo();
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
    if (res.IsEmpty()) return;

    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    if (resMgr != nullptr)
        resMgr->GetResource(stream, final, nullptr, resInfo, res, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) {
        v3d_UtilMsgError(GetMsgHandler(), kNotFound, resInfo, res);
        return;
    }
    const std::int64_t size = stream->GetSize();
    // A stream of size 0 or less gives an empty buffer, which `Read` refuses as having no header.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty()) stream->ReadBytes(std::as_writable_bytes(std::span(bytes)));
    stream->Close();
    if (m_volume.Read(bytes, GetMsgHandler(), res)) state.Install(&m_volume);
}

void LightingActor::DoneActor() {
    // Must come before the volume is emptied, or the state would go on sampling lists that are
    // gone.
    LightingState::Get().Uninstall(&m_volume);
    m_volume = {};
    v3d_CFrmActor::DoneActor();
}

}  // namespace world
