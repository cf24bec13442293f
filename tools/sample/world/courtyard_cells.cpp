// The courtyard's visibility cells. What blocks sight: the courtyard's walls up to their top at 4 m,
// the doorway's sides and lintel, the side room's walls and ceiling, the floors, and round all of it a
// block of solid ground up to the walls' top, open only over the courtyard. The eye stays below the
// walls' top (the figure's camera rides about 2 m over the ground it stands on), so nothing outside the
// walls below that height is ever seen but through the doorway, and the block hides it from the sky.
//
// The open spaces are cut into cells so that the doorway, 1.6 m wide in a wall 0.4 m thick, prunes:
// - Next to the west wall, north and south of the doorway, the doorway is seen edge-on and the room not
//   at all (the strips x in [-10, -9.6] beyond |y| = 3 and x in [-9.6, -9] beyond |y| = 6.4).
// - From the room's back (x below -14.5) the doorway shows a fan of the courtyard about the line y = 0;
//   the north-west and south-west ends of the colonnade's side (x below -4.1 beyond |y| = 6.4) lie
//   outside it.
// - The room's models reach the courtyard's wall, and the renderer moves a box by a few millimetres
//   towards the eye before it judges it; a thin cell on the room's side of the doorway keeps what
//   touches the room's face of the wall out of the doorway's cell, which all the courtyard sees.
#include <algorithm>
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

/// A wall in the plane x = const from (y0, z0) to (y1, z1), and the same in the planes y and z.
void WallX(PvsSource& s, double x, double y0, double y1, double z0, double z1) {
    Wall(s, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
}
void WallY(PvsSource& s, double y, double x0, double x1, double z0, double z1) {
    Wall(s, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}
void WallZ(PvsSource& s, double z, double x0, double x1, double y0, double y1) {
    Wall(s, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

/// A cell from corner lo to corner hi.
void Cell(PvsSource& s, const P& lo, const P& hi) {
    s.rooms.push_back({(lo + hi) * 0.5, (hi - lo) * 0.5});
}

}  // namespace

PvsSource SampleWorld_CellsSource() {
    PvsSource s;
    // The courtyard's inner wall faces; the west one around the doorway.
    WallY(s, 10, -10, 10, 0, 4);
    WallY(s, -10, -10, 10, 0, 4);
    WallX(s, 10, -10, 10, 0, 4);
    WallX(s, -10, -10, -0.8, 0, 4);
    WallX(s, -10, 0.8, 10, 0, 4);
    WallX(s, -10, -0.8, 0.8, 2.4, 4);
    // The doorway's sides and lintel, so that sight through it goes on into the room and nowhere else.
    WallY(s, -0.8, -10.4, -10, 0, 2.4);
    WallY(s, 0.8, -10.4, -10, 0, 2.4);
    WallZ(s, 2.4, -10.4, -10, -0.8, 0.8);
    // The room's inner faces; its east side is the courtyard wall's outer face with the doorway.
    WallY(s, 3, -16, -10.4, 0, 3);
    WallY(s, -3, -16, -10.4, 0, 3);
    WallX(s, -16, -3, 3, 0, 3);
    WallZ(s, 3, -16, -10.4, -3, 3);
    WallX(s, -10.4, -3, -0.8, 0, 3);
    WallX(s, -10.4, 0.8, 3, 0, 3);
    WallX(s, -10.4, -0.8, 0.8, 2.4, 3);
    // The floors.
    WallZ(s, 0, -10, 10, -10, 10);
    WallZ(s, 0, -16, -10.4, -3, 3);
    WallZ(s, 0, -10.4, -10, -0.8, 0.8);
    // The ground round it all, x in [-17, 11], y in [-11, 11], from the floors' foot at z = -0.2 up to
    // the walls' top, where it is open over the courtyard: inside it the walls' bodies, the room's shell
    // and the floors' slabs are closed off. Below it, where a mirror in the pool puts the eye, the cells'
    // bound ends soon and everything is seen.
    WallZ(s, -0.2, -17, 11, -11, 11);
    WallX(s, -17, -11, 11, -0.2, 4);
    WallX(s, 11, -11, 11, -0.2, 4);
    WallY(s, -11, -17, 11, -0.2, 4);
    WallY(s, 11, -17, 11, -0.2, 4);
    WallZ(s, 4, -17, -10, -11, 11);
    WallZ(s, 4, 10, 11, -11, 11);
    WallZ(s, 4, -10, 10, 10, 11);
    WallZ(s, 4, -10, 10, -11, -10);

    // The courtyard up to the walls' top, in columns: strips by the west wall north and south of the
    // doorway, where it is seen edge-on, the colonnade's west end and its like in the south, and what
    // lies between them and east of them.
    for (const double side : {1.0, -1.0}) {
        const auto cell = [&](double x0, double x1, double y0, double y1) {
            Cell(s, {x0, std::min(side * y0, side * y1), 0}, {x1, std::max(side * y0, side * y1), 4});
        };
        cell(-10, -9.6, 3, 10);
        cell(-9.6, -9, 6.4, 10);
        cell(-9, -4.1, 6.4, 10);
    }
    Cell(s, {-10, -3, 0}, {-9.6, 3, 4});
    Cell(s, {-9.6, -6.4, 0}, {-9, 6.4, 4});
    Cell(s, {-9, -6.4, 0}, {-4.1, 6.4, 4});
    Cell(s, {-4.1, -10, 0}, {10, 10, 4});
    // The doorway, the thin cell on the room's side of it, and the room's front and back.
    Cell(s, {-10.38, -0.8, 0}, {-10, 0.8, 2.4});
    Cell(s, {-10.4, -0.8, 0}, {-10.38, 0.8, 2.4});
    Cell(s, {-14.5, -3, 0}, {-10.4, 3, 3});
    Cell(s, {-16, -3, 0}, {-14.5, 3, 3});
    return s;
}

SampleFiles SampleWorld_Cells() {
    const PvsBuild build = PvsBuilder_Build(SampleWorld_CellsSource());
    if (!build.chunk) throw std::runtime_error("the courtyard's visibility cells: " + build.error);
    return {{"init", "data/world/courtyard.pvs", ModelBuilder_Store(build.chunk.Get(), false)}};
}
