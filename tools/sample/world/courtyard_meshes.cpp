// The courtyard's meshes, in world metres with +z up: the models that the scene tree places at the
// origin are built where they stand; the lantern, the water, the fire, the sprite and the fog volume
// are built about their own origin and placed by the tree.
#include <stdexcept>

#include "mesh_kit.h"
#include "model_builder.h"
#include "nav_graph_writer.h"
#include "sample_world.h"

namespace {

/// What walls, floors and solid things serve: paint, both shadow-volume purposes, collision, traces.
constexpr std::uint32_t kSolid = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
/// Paint alone.
constexpr std::uint32_t kPaint = 0x1;
/// The steepest face the navigation graph counts as floor.
constexpr float kWalkableSlopeDegrees = 30.0f;
/// Unseen, but in the way: collision and traces (what hides a glow behind it).
constexpr std::uint32_t kBody = 0x8 | 0x10;
/// Unseen and untraced: collision alone.
constexpr std::uint32_t kBarrier = 0x8;

/// The paved floor of the courtyard, x and y in [-10, 10], its top at 0, in slabs of 2 m so that
/// lights and fog have vertices to work with.
ModelSource Floor() {
    ModelSource m = MeshKit_Model("floor", kSolid, "paving.dds");
    for (int i = -5; i < 5; ++i) {
        for (int j = -5; j < 5; ++j) {
            const float x0 = 2.0f * i, y0 = 2.0f * j;
            MeshKit_Box(m, {x0, y0, -0.2f}, {x0 + 2, y0 + 2, 0}, 2.0f, kFacePosZ);
        }
    }
    // Beneath it, so that the floor is a closed slab.
    MeshKit_Box(m, {-10, -10, -0.2f}, {10, 10, 0}, 2.0f, kFacesAll & ~kFacePosZ);
    // The doorway's sill.
    MeshKit_Box(m, {-10.4f, -0.8f, -0.2f}, {-10, 0.8f, 0}, 2.0f);
    return m;
}

/// The four walls, 4 m high and 0.4 thick outside the floor square; the west wall has the doorway
/// y in [-0.8, 0.8] below 2.4.
ModelSource Walls() {
    ModelSource m = MeshKit_Model("walls", kSolid, "plaster.dds");
    MeshKit_Box(m, {-10.4f, 10, 0}, {10.4f, 10.4f, 4}, 4.0f);
    MeshKit_Box(m, {-10.4f, -10.4f, 0}, {10.4f, -10, 4}, 4.0f);
    MeshKit_Box(m, {10, -10, 0}, {10.4f, 10, 4}, 4.0f);
    MeshKit_Box(m, {-10.4f, -10, 0}, {-10, -0.8f, 4}, 4.0f);
    MeshKit_Box(m, {-10.4f, 0.8f, 0}, {-10, 10, 4}, 4.0f);
    MeshKit_Box(m, {-10.4f, -0.8f, 2.4f}, {-10, 0.8f, 4}, 4.0f);
    return m;
}

/// The side room beyond the doorway: x in [-16, -10.4], y in [-3, 3], its walls 0.4 thick; the
/// courtyard's west wall closes it on the east.
ModelSource Room() {
    ModelSource m = MeshKit_Model("room", kSolid, "plaster.dds");
    MeshKit_Box(m, {-16.4f, 3, 0}, {-10.4f, 3.4f, 3}, 4.0f);
    MeshKit_Box(m, {-16.4f, -3.4f, 0}, {-10.4f, -3, 3}, 4.0f);
    MeshKit_Box(m, {-16.4f, -3, 0}, {-16, 3, 3}, 4.0f);
    return m;
}

/// The room's boarded ceiling at 3 over its walls. Not plaster: the plaster's top rows are the frieze
/// of the wall tops, which planar coordinates would lay across a ceiling as a red stripe.
ModelSource RoomCeiling() {
    ModelSource m = MeshKit_Model("room_ceiling", kSolid, "wood.dds");
    MeshKit_Box(m, {-16.4f, -3.4f, 3}, {-10.4f, 3.4f, 3.3f}, 2.0f);
    return m;
}

/// The room's wooden floor, up to the wall: the doorway's sill is the courtyard's, so that the room's
/// models stay behind the doorway for the visibility cells.
ModelSource RoomFloor() {
    ModelSource m = MeshKit_Model("room_floor", kSolid, "wood.dds");
    MeshKit_Box(m, {-16, -3, -0.2f}, {-10.4f, 3, 0}, 2.0f);
    return m;
}

/// A column about its foot, which the tree puts at y = 7 from x = -7.5 to 7.5: a shaft of eight sides
/// on a square base under a square capital, 3.5 m high.
ModelSource Column() {
    ModelSource m = MeshKit_Model("column", kSolid, "stone.dds");
    MeshKit_Box(m, {-0.32f, -0.32f, 0}, {0.32f, 0.32f, 0.25f}, 1.0f, kFacesNoBottom);
    MeshKit_Prism(m, 0, 0, 0.25f, 3.25f, 0.25f, 0.21f, 8, 1.0f);
    MeshKit_Box(m, {-0.32f, -0.32f, 3.25f}, {0.32f, 0.32f, 3.5f}, 1.0f);
    return m;
}

/// The colonnade's roof slab over y in [6.5, 10], z from 3.5 to 3.8.
ModelSource Roof() {
    ModelSource m = MeshKit_Model("roof", kSolid, "wood.dds");
    MeshKit_Box(m, {-10, 6.5f, 3.5f}, {10, 10, 3.8f}, 2.0f);
    return m;
}

/// The terrace on the east, top at 1 over x in [7, 10], y in [-4, 4].
ModelSource Terrace() {
    ModelSource m = MeshKit_Model("terrace", kSolid, "stone.dds");
    MeshKit_Box(m, {7, -4, 0}, {10, 4, 1}, 1.0f, kFacesNoBottom);
    return m;
}

/// The five steps of 0.2 by 0.4 up to the terrace from x = 5, for y in [-2, 2]: a model of their own,
/// so that the scene tree can mark them as stairs for the characters' walking.
ModelSource Steps() {
    ModelSource m = MeshKit_Model("steps", kSolid, "stone.dds");
    for (int k = 0; k < 5; ++k) {
        MeshKit_Box(m, {5 + 0.4f * k, -2, 0}, {7, 2, 0.2f * (k + 1)}, 1.0f, kFacesNoBottom);
    }
    return m;
}

/// The pool's rim, 0.3 high and 0.3 wide around x in [-6, -2], y in [-4.5, -1.5].
ModelSource PoolRim() {
    ModelSource m = MeshKit_Model("pool_rim", kSolid, "stone.dds");
    MeshKit_Box(m, {-6.3f, -4.8f, 0}, {-1.7f, -4.5f, 0.3f}, 1.0f, kFacesNoBottom);
    MeshKit_Box(m, {-6.3f, -1.5f, 0}, {-1.7f, -1.2f, 0.3f}, 1.0f, kFacesNoBottom);
    MeshKit_Box(m, {-6.3f, -4.5f, 0}, {-6, -1.5f, 0.3f}, 1.0f, kFacesNoBottom);
    MeshKit_Box(m, {-2, -4.5f, 0}, {-1.7f, -1.5f, 0.3f}, 1.0f, kFacesNoBottom);
    return m;
}

/// The still water: the pool's surface about the instance's origin, which the tree puts at the
/// pool's centre at z = 0.15, the plane of the mirror.
ModelSource Water() {
    ModelSource m = MeshKit_Model("water", kPaint, "water.dds");
    MeshKit_Box(m, {-2, -1.5f, -0.01f}, {2, 1.5f, 0}, 1.0f, kFacePosZ);
    return m;
}

/// The brazier, about its foot: a stem of 0.55 and a bowl widening to 0.45 at 0.8 m.
ModelSource Brazier() {
    ModelSource m = MeshKit_Model("brazier", kSolid, "iron.dds");
    MeshKit_Prism(m, 0, 0, 0, 0.08f, 0.3f, 0.28f, 8, 1.0f);
    MeshKit_Prism(m, 0, 0, 0.08f, 0.55f, 0.08f, 0.08f, 8, 1.0f);
    MeshKit_Prism(m, 0, 0, 0.55f, 0.8f, 0.18f, 0.45f, 8, 1.0f);
    return m;
}

/// A lantern's housing about its centre: a small iron box with a bright pane all round.
ModelSource Lantern() {
    ModelSource m = MeshKit_Model("lantern", kPaint, "lantern.dds");
    MeshKit_Box(m, {-0.12f, -0.12f, -0.2f}, {0.12f, 0.12f, 0.2f}, 0.4f);
    return m;
}

/// The sky: a dome of 80 m seen from inside, the near end of the view's depth at 100.
ModelSource Sky() {
    ModelSource m = MeshKit_Model("sky", kPaint, "sky.dds");
    m.trees = false;
    MeshKit_SkyDome(m, 80, 8, 24);
    return m;
}

/// The fire's particles: small triangles over the bowl's coals about the brazier's top, each one
/// flame sprite; their texture coordinates spread the particles' phases.
ModelSource Fire() {
    ModelSource m = MeshKit_Model("fire", kPaint, "flame.dds");
    m.trees = false;
    ModelSourceFrame& frame = m.frames.front();
    const int count = 48;
    for (int k = 0; k < count; ++k) {
        // A golden-angle spiral over a disc of 0.3 m.
        const float r = 0.3f * std::sqrt((static_cast<float>(k) + 0.5f) / count);
        const float a = 2.39996f * static_cast<float>(k);
        const float x = r * std::cos(a), y = r * std::sin(a);
        const float z = 0.03f * static_cast<float>(k % 3);
        const int first = static_cast<int>(frame.vertices.size());
        const Vec3 corners[3] = {{x - 0.02f, y - 0.02f, z}, {x + 0.02f, y - 0.02f, z}, {x, y + 0.02f, z}};
        for (const Vec3& c : corners) {
            ModelSourceVertex v;
            v.position = c;
            v.normal = {0, 0, 1};
            v.colour = {1, 1, 1, 1};
            v.coord = {static_cast<float>(k) / count, 0.5f};
            frame.vertices.push_back(v);
        }
        m.triangles.push_back({{first, first + 1, first + 2}, 0});
    }
    return m;
}

/// The billboard: a cypress sprite 1.6 m wide and 4.5 m high standing on the instance's origin, in
/// the camera's frame (x right, y down, facing -z), which the billboard shader turns it into.
ModelSource Cypress() {
    ModelSource m = MeshKit_Model("cypress", kPaint, "cypress.dds");
    m.trees = false;
    const Vec3 c[4] = {{-0.8f, -4.5f, 0}, {0.8f, -4.5f, 0}, {0.8f, 0, 0}, {-0.8f, 0, 0}};
    // Counter-clockwise seen from -z: reversed in x-y.
    const Vec3 facing[4] = {c[0], c[3], c[2], c[1]};
    const v3d_CUtilVec2<float> uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    MeshKit_Quad(m, facing, uv);
    return m;
}

/// The cypress's body, which its sprite cannot be: a stack of eight-sided prisms about the
/// instance's origin that follows the sprite's outline, from its trunk to the tip of its crown. Its
/// collision keeps the figure out of the tree; its traces hide what stands behind the tree.
ModelSource CypressBody() {
    ModelSource m = MeshKit_Model("cypress_body", kBody, "");
    const float z[] = {0.0f, 0.35f, 1.4f, 2.8f, 3.9f, 4.5f};
    const float r[] = {0.12f, 0.55f, 0.72f, 0.6f, 0.3f, 0.02f};
    for (int i = 0; i + 1 < 6; ++i) MeshKit_Prism(m, 0, 0, z[i], z[i + 1], r[i], r[i + 1], 8, 1.0f);
    return m;
}

/// What keeps the figure out of the pool: a barrier over the pool and its rim, 2.5 m high, that only
/// collision finds (the camera, the picks and the glows see through it).
ModelSource PoolBarrier() {
    ModelSource m = MeshKit_Model("pool_barrier", kBarrier, "");
    MeshKit_Box(m, {-6.3f, -4.8f, 0}, {-1.7f, -1.2f, 2.5f}, 1.0f, kFacesNoBottom);
    return m;
}

/// The screen that the courtyard's video plays on: a 4:3 quad of 3.2 m by 2.4 m on the inner face
/// of the west wall, south of the doorway, facing east. Its texture stands in until the video's frames
/// replace it; the picture's first row is at the top and its first column at the south end, which is
/// the left seen from the courtyard.
ModelSource Screen() {
    ModelSource m = MeshKit_Model("screen", kPaint, "iron.dds");
    const float x = -9.98f, south = -5.6f, north = -2.4f, bottom = 0.5f, top = 2.9f;
    const Vec3 c[4] = {{x, south, bottom}, {x, north, bottom}, {x, north, top}, {x, south, top}};
    const v3d_CUtilVec2<float> uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    MeshKit_Quad(m, c, uv);
    return m;
}

/// The fog's volume: a box holding the courtyard and the room, the camera always inside. Paint alone:
/// the fog reads its mesh when the camera is inside its bound; with the point-test bit it would also be
/// a trigger volume, which every watcher of the figure would find it inside.
ModelSource FogVolume() {
    ModelSource m = MeshKit_Model("fog_volume", kPaint, "");
    m.textures.clear();
    MeshKit_Box(m, {-17, -11, -1}, {11, 11, 9}, 10.0f);
    return m;
}

}  // namespace

SampleFiles SampleWorld_Meshes() {
    const std::vector<ModelSource> models = {Floor(),   Walls(),       Room(),        RoomCeiling(), RoomFloor(),
                                             Column(),  Roof(),        Terrace(),     Steps(),       PoolRim(),
                                             Water(),   Brazier(),     Lantern(),     Sky(),         Fire(),
                                             Cypress(), CypressBody(), PoolBarrier(), Screen(),      FogVolume()};
    const ModelBuild build = ModelBuilder_Build(models);
    if (!build.chunk) throw std::runtime_error("the courtyard's meshes: " + build.error);
    return {{"init", "data/world/courtyard.smr", ModelBuilder_Store(build.chunk.Get(), false)}};
}

SampleFiles SampleWorld_NavGraph() {
    const std::vector<ModelSource> floors = {Floor(), Terrace(), Steps(), RoomFloor()};
    const NavGraphSource source = NavGraphSource_FromFloor(floors, kWalkableSlopeDegrees);
    if (!source.error.empty()) throw std::runtime_error("the courtyard's navigation graph: " + source.error);
    std::vector<std::uint8_t> bytes;
    const std::string error = NavGraphWriter_Write(source, bytes);
    if (!error.empty()) throw std::runtime_error("the courtyard's navigation graph: " + error);
    return {{"init", "art/locations/pathfinder/courtyard.nav", std::move(bytes)}};
}
