// A location's lighting volume: the file read whole, then, when it was taken, sampled at every sample
// point, at each cell's centre and outside the volume, so that the octree walk meets every cell the
// reader let through.
#include "fuzz/fuzz_input.h"
#include "game/world/lighting_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    world::LightingVolume volume;
    if (!volume.Read(FuzzBytes(data, size), rec.Handler(), "fuzz.lvol")) return 0;
    world::LightingState& state = world::LightingState::Get();
    state.Install(&volume);
    for (const world::LightingPoint& point : volume.GetPoints()) state.Sample(point.pos);
    const auto& points = volume.GetPoints();
    for (const world::LightingCell& cell : volume.GetCells()) {
        const base::LightVec3f& lo = points[std::size_t(cell.corners[0])].pos;
        const base::LightVec3f& hi = points[std::size_t(cell.corners[7])].pos;
        state.Sample(base::LightVec3f{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2});
    }
    state.Sample(base::LightVec3f{1e30f, -1e30f, 1e30f});
    float records[2 * world::LightingState::kRecordFloats];
    state.PackRecords(records);
    state.Uninstall(&volume);
    return 0;
}
