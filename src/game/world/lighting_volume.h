/// The game's per-object lighting: an ambient light cube of eight directional colours taken from the
/// location's precomputed lighting volume, point lights added near the object, and the part facing a
/// chosen direction split off as one directional light.
///
/// `LightingVolume` is a volume file read into native tables (format in docs/lighting_volume_format.md):
/// sample points with eight colours each, and an octree of cells in pre-order whose leaves interpolate
/// their eight corner points. A file whose counts, sizes, corner indices or subtree sizes do not fit
/// it is refused whole.
///
/// `LightingState` is the one lighting state that the game's shaders use per drawn object, all
/// positions and directions in world coordinates; a game singleton, so that the release of the
/// singletons takes the installed volume out with the state:
///
///     LightingState& light = LightingState::Get();
///     light.Sample(objectPos);                              // or SetDefault()
///     light.AddPointLight(colour, lightPos, objectPos, range);  // for each light near the object
///     light.ExtractDirectional(objectPos - mainLightPos);
///     float records[LightingState::kRecordFloats * 2];
///     light.PackRecords(records);                           // A and D, then B
///
/// `LightingActor` ("mod_engobj_zantor.lighting") loads the location's volume into the state:
///
///     type "mod_engobj_zantor.lighting"
///     param { name "lighting" res "art/locations/courtyard.lvol" }
///
/// At set-up the state takes the default ambient, then the resource is read whole and, when sound,
/// installed; a missing resource is reported and leaves the state without a volume, as does a damaged
/// one. The actor answers no commands. Its `DoneActor` (and its end) takes its volume out of the state.
/// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/light_cube.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/math/vec.h"

namespace world {

struct LightingPoint {
    base::LightVec3f pos;
    /// Per direction red, green, blue, 0 to 255.
    std::array<std::array<std::uint8_t, 3>, 8> colors{};
};

struct LightingCell {
    /// Records in the subtree that begins with this cell, the cell included.
    int skip = 0;
    bool leaf = false;
    /// Corner points, -x-y-z first, +x+y+z last, x varying fastest.
    std::array<int, 8> corners{};
};

class LightingVolume {
public:
    static constexpr int kHeaderSize = 8;
    static constexpr int kRecordSize = 40;
    static constexpr int kMinPoints = 8;
    static constexpr int kMinCells = 1;

    /// Reads a whole volume file; on a damaged one reports to the handler (info: the file's name), leaves
    /// the volume empty and answers false.
    bool Read(std::span<const std::uint8_t> bytes, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info);

    bool IsEmpty() const noexcept { return m_cells.empty(); }
    const std::vector<LightingPoint>& GetPoints() const noexcept { return m_points; }
    const std::vector<LightingCell>& GetCells() const noexcept { return m_cells; }

private:
    std::vector<LightingPoint> m_points;
    std::vector<LightingCell> m_cells;
};

class LightingState : public base::LightCube {
public:
    /// Floats in each of the two records `PackRecords` writes.
    static constexpr int kRecordFloats = 40;
    /// The eight directions of the light cube, unit vectors.
    static const std::array<base::LightVec3f, kDirections>& kDirection;

    /// The live lighting state, made on first use.
    static LightingState& Get();

    /// The default ambient, without a volume: a brighter sky from below and behind, then the part
    /// facing +y split off.
    void SetDefault();
    /// Fills A and B from the installed volume at p and answers true; without a leaf cell holding p (or
    /// without a volume) sets the default and answers false.
    bool Sample(const base::LightVec3f& p);
    /// Adds a point light of that colour at lightPos to A and B for an object at objectPos: each
    /// direction facing away from the light gains colour × cosine × range² / (16 × distance²). A light at
    /// the object's position adds nothing.
    void AddPointLight(const base::LightVec3f& color, const base::LightVec3f& lightPos,
                       const base::LightVec3f& objectPos, float range);
    /// Moves the part of A facing the direction into D; a zero direction gives D = 0 and keeps A.
    void ExtractDirectional(const base::LightVec3f& direction);

    /// Record 0: A's eight colours (32 floats), D (3), 0 for the rest; record 1: 8 zeros, then B's eight
    /// colours (32 floats). out holds 2 × kRecordFloats floats.
    void PackRecords(std::span<float, 2 * kRecordFloats> out) const;

    /// The volume sampled from now on (borrowed; the caller keeps it alive until it takes it out), or
    /// none for null or an empty volume.
    void Install(const LightingVolume* volume);
    /// Takes that volume out when it is the installed one.
    void Uninstall(const LightingVolume* volume);
    const LightingVolume* GetVolume() const noexcept { return m_volume; }

    /// No volume, default ambient: for tests.
    void Reset();

private:
    const LightingVolume* m_volume = nullptr;
};

class LightingActor final : public v3d_CFrmActor {
public:
    ~LightingActor() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;

    const LightingVolume& GetVolume() const noexcept { return m_volume; }

private:
    v3d_CFrmAdminEntry m_entry;
    LightingVolume m_volume;
};

}  // namespace world
