// The courtyard's visibility cells: the walls that block sight (the courtyard's four walls with the
// doorway left open, the side room's walls and ceiling) and the open spaces (the courtyard up to the
// top of its walls, the doorway, the room), so that the room is seen from the courtyard only through
// the doorway and the other way round.
#include <stdexcept>

#include "model_builder.h"
#include "pvs_builder.h"
#include "sample_world.h"

namespace {

using P = v3d_CUtilVec3<double>;

/// A rectangle of two wall triangles.
void Wall(PvsSource& source, const P& a, const P& b, const P& c, const P& d) {
    source.walls.push_back({a, b, c});
    source.walls.push_back({a, c, d});
}

/// A vertical wall in the plane x = const from (y0, z0) to (y1, z1).
void WallX(PvsSource& s, double x, double y0, double y1, double z0, double z1) {
    Wall(s, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
}
void WallY(PvsSource& s, double y, double x0, double x1, double z0, double z1) {
    Wall(s, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}
void WallZ(PvsSource& s, double z, double x0, double x1, double y0, double y1) {
    Wall(s, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

}  // namespace

SampleFiles SampleWorld_Cells() {
    PvsSource s;
    // The courtyard's inner wall faces; the west one around the doorway.
    WallY(s, 10, -10, 10, 0, 4);
    WallY(s, -10, -10, 10, 0, 4);
    WallX(s, 10, -10, 10, 0, 4);
    WallX(s, -10, -10, -0.8, 0, 4);
    WallX(s, -10, 0.8, 10, 0, 4);
    WallX(s, -10, -0.8, 0.8, 2.4, 4);
    // The room's inner faces; its east side is the courtyard wall's outer face with the doorway.
    WallY(s, 3, -16, -10.4, 0, 3);
    WallY(s, -3, -16, -10.4, 0, 3);
    WallX(s, -16, -3, 3, 0, 3);
    WallZ(s, 3, -16, -10.4, -3, 3);
    WallX(s, -10.4, -3, -0.8, 0, 3);
    WallX(s, -10.4, 0.8, 3, 0, 3);
    WallX(s, -10.4, -0.8, 0.8, 2.4, 3);
    // The floors, which nothing sees through.
    WallZ(s, 0, -10, 10, -10, 10);
    WallZ(s, 0, -16, -10.4, -3, 3);
    WallZ(s, 0, -10.4, -10, -0.8, 0.8);
    s.rooms.push_back({{0, 0, 5}, {10, 10, 5}});
    s.rooms.push_back({{-10.2, 0, 1.2}, {0.2, 0.8, 1.2}});
    s.rooms.push_back({{-13.2, 0, 1.5}, {2.8, 3, 1.5}});
    const PvsBuild build = PvsBuilder_Build(s);
    if (!build.chunk) throw std::runtime_error("the courtyard's visibility cells: " + build.error);
    return {{"init", "data/world/courtyard.pvs", ModelBuilder_Store(build.chunk.Get(), false)}};
}
