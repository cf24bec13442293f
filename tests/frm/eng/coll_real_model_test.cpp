// The collision queries and the screen pick over standard models: meshes made by the model builder,
// loaded through the model factory and placed as instances in an engine state, so that the geometry
// the queries meet is the one the model files carry (their collision and trace trees included).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_fixture.h"
#include "eng/state/state_imp.h"
#include "frm/eng/coll/frm_coll.h"
#include "frm/eng/coll_fixture.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;
using Triangles = std::vector<std::array<Vec3, 3>>;

/// Model usage bits: collision and traces.
constexpr std::uint32_t kCollideAndTrace = 0x8 | 0x10;
/// Instance kind bits: collision and traces.
constexpr int kCollisionKinds = 0x1 | 0x2;

float& At(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
float At(const Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

/// A model source being filled with quads, each wound so that it faces `outward`.
struct MeshSource {
    ModelSource model;

    explicit MeshSource(std::string name) {
        model.name = std::move(name);
        model.usage = kCollideAndTrace;
        model.frames.emplace_back();
    }
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward) {
        if ((b - a).Cross(c - a).Dot(outward) < 0) std::swap(b, d);
        auto& vertices = model.frames[0].vertices;
        const int first = static_cast<int>(vertices.size());
        for (const Vec3& p : {a, b, c, d}) vertices.push_back({p, {}, {}, {}});
        model.triangles.push_back({{first, first + 1, first + 2}});
        model.triangles.push_back({{first, first + 2, first + 3}});
    }
    /// A square in the plane at `along` = at, facing the side `facing` (+1 or -1).
    void AddWall(int along, float at, float facing, float half = 20) {
        auto point = [&](float u, float v) {
            Vec3 p;
            At(p, along) = at;
            At(p, (along + 1) % 3) = u;
            At(p, (along + 2) % 3) = v;
            return p;
        };
        Vec3 outward;
        At(outward, along) = facing;
        AddQuad(point(-half, -half), point(half, -half), point(half, half), point(-half, half), outward);
    }
    /// A closed box from lo to hi.
    void AddBox(const Vec3& lo, const Vec3& hi) {
        for (int along = 0; along < 3; ++along) {
            for (const float side : {-1.0f, 1.0f}) {
                const int i = (along + 1) % 3, j = (along + 2) % 3;
                auto corner = [&](bool u, bool v) {
                    Vec3 p;
                    At(p, along) = side < 0 ? At(lo, along) : At(hi, along);
                    At(p, i) = u ? At(hi, i) : At(lo, i);
                    At(p, j) = v ? At(hi, j) : At(lo, j);
                    return p;
                };
                Vec3 outward;
                At(outward, along) = side;
                AddQuad(corner(false, false), corner(true, false), corner(true, true), corner(false, true), outward);
            }
        }
    }
    /// The triangles placed at `at`, in world space.
    Triangles World(const Transf& at) const {
        Triangles out;
        const auto& vertices = model.frames[0].vertices;
        for (const ModelSourceTriangle& t : model.triangles) {
            out.push_back({at.TransformPoint(vertices[t.corners[0]].position),
                           at.TransformPoint(vertices[t.corners[1]].position),
                           at.TransformPoint(vertices[t.corners[2]].position)});
        }
        return out;
    }
};

/// An engine state whose instances show standard models built from mesh sources.
class RealModelTest : public ModelTest {
protected:
    RealModelTest() : state(new v3d_CEngImpState(nullptr, stack.Get(), nullptr, v3d_CEngDefFactories{})) {}

    /// Builds the mesh into its own file, loads it through the factory and places an instance of it at
    /// `at` with the collision and trace kinds; answers the position's id.
    int Place(const MeshSource& mesh, const Transf& at = Transf::Identity()) {
        const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&mesh.model, 1));
        EXPECT_EQ(build.error, "");
        if (!build.chunk) return 0;
        const std::string file = mesh.model.name + ".smr";
        resMgr->Put(file, ModelBuilder_Store(build.chunk.Get(), false));
        v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create((file + "#" + mesh.model.name).c_str());
        EXPECT_TRUE(def);
        EXPECT_TRUE(rec.errors.empty());
        if (!def) return 0;
        Placed placed;
        placed.model = state->NewModelFromDef("test", def.Get());
        placed.pos = state->NewPos("test", mesh.model.name.c_str());
        placed.pos->SetEnable(true);
        placed.pos->SetTransf(at);
        placed.inst = state->NewInst("test", mesh.model.name.c_str());
        placed.inst->SetKindBase(kCollisionKinds);
        placed.inst->SetModel(placed.model.Get());
        placed.inst->SetPos(placed.pos.Get());
        m_placed.push_back(placed);
        return placed.pos->GetId();
    }

    float MoveB(Vec3& position, const Mat3& axes, const Vec3& motion) {
        v3d_CUtilMemStackFrame frame(*stack);
        v3d_CEngFrmCollTouches touches;
        v3d_EngVec3f displacement;
        return FrmColl_QueryB(touches, displacement, *stack, position, *state, 0, 0, {0, 0, 0}, axes, 0, 0, 0, 0,
                              motion, 0, 10);
    }
    /// Also answers the position ids touched.
    bool MoveA(Vec3& position, const Mat3& axes, const Vec3& motion, std::vector<int>* touched = nullptr) {
        v3d_CUtilMemStackFrame frame(*stack);
        v3d_CEngFrmCollTouches touches;
        v3d_EngVec3f displacement;
        const bool free =
            FrmColl_QueryA(touches, displacement, *stack, position, *state, 0, 0, {0, 0, 0}, axes, 0, 0, 0, 0, motion);
        if (touched != nullptr) {
            for (const v3d_CEngFrmCollQuTouch& t : touches) touched->push_back(t.posId);
        }
        return free;
    }

    struct Placed {
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngPos> pos;
        v3d_CUtilPtr<v3d_CEngInst> inst;
    };

    // Counted: the state holds it too.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    std::vector<Placed> m_placed;
};

TEST_F(RealModelTest, TheEllipsoidSlidesAlongAWallOfARoomAndStopsInItsCorner) {
    MeshSource room("room");
    room.AddWall(2, 0, +1);  // the floor z = 0
    room.AddWall(0, 5, -1);  // the wall x = 5
    room.AddWall(1, 5, -1);  // the wall y = 5
    const int roomPos = Place(room);
    const Mat3 a = Ellipsoid();
    const float height = Reach(a, 2) + 0.1f;

    Vec3 p{0, -8, height};
    EXPECT_EQ(MoveB(p, a, {10, 2, 0}), 0.0f);
    EXPECT_NEAR(p.x, 5 - Reach(a, 0), kTolerance) << "stopped by the wall";
    EXPECT_NEAR(p.y, -6, kTolerance) << "slid the rest of the way along it";
    EXPECT_NEAR(p.z, height, kTolerance);

    std::vector<int> touched;
    Vec3 first{0, 0, height};
    EXPECT_FALSE(MoveA(first, a, {10, 0, 0}, &touched));
    EXPECT_EQ(touched, std::vector<int>{roomPos});

    // Falling into the corner along the floor: both walls and the floor stop it.
    Vec3 q{0, 0, height};
    EXPECT_EQ(MoveB(q, a, {10, 10, -1}), 0.0f);
    EXPECT_NEAR(q.x, 5 - Reach(a, 0), kTolerance);
    EXPECT_NEAR(q.y, 5 - Reach(a, 1), kTolerance);
    EXPECT_NEAR(q.z, Reach(a, 2), kTolerance);
    Vec3 r = q;
    EXPECT_EQ(MoveB(r, a, {3, 4, -2}), 0.0f);
    EXPECT_NEAR((r - q).GetLength(), 0, kTolerance) << "pressing on into the corner moves nothing";
}

TEST_F(RealModelTest, EdgesAndCornersOfABlockStopTheEllipsoid) {
    MeshSource block("block");
    block.AddBox({-1, -1, 0}, {1, 1, 2});
    // Turned 45 degrees about z, so that a vertical edge points along -x.
    const Transf turned{{0, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, 0.7853982f)};
    Place(block, turned);
    const Triangles triangles = block.World(turned);
    const Mat3 a = Ellipsoid(0.3f);

    const struct {
        Vec3 start;
        Vec3 motion;
        const char* what;
    } cases[] = {
        {{-5, 0, 1}, {10, 0, 0}, "straight at the vertical edge"},
        {{-5, 0.4f, 1}, {10, 0, 0}, "beside the edge"},
        {{-5, 0, 4.5f}, {5, 0, -3}, "down onto the upper end of the edge"},
        {{-3, -3, 4}, {3, 3, -1.8f}, "onto the top face near a corner"},
        {{0, 0, 5}, {0, 0, -5}, "down onto the top face"},
    };
    for (const auto& c : cases) {
        Vec3 p = c.start;
        EXPECT_FALSE(MoveA(p, a, c.motion)) << c.what;
        EXPECT_NEAR(NearestUnitDistance(p, a, triangles), 1, 0.01f) << c.what << ": touching";
        Vec3 q = c.start;
        MoveB(q, a, c.motion);
        EXPECT_GT(NearestUnitDistance(q, a, triangles), 1 - kTolerance) << c.what << ": slid without entering";
    }
}

TEST_F(RealModelTest, FastMotionsNeverPassThroughAThinWall) {
    MeshSource sheet("sheet");
    sheet.AddWall(0, 5, -1);  // one sheet at x = 5, met from both sides
    Place(sheet);
    std::mt19937 rng(4);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int blocked = 0;
    for (int i = 0; i < 300; ++i) {
        const Mat3 a = Ellipsoid(uniform(0, 6.28f));
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const Vec3 start{5 + side * uniform(Reach(a, 0) + 0.01f, 6), uniform(-8, 8), uniform(-8, 8)};
        const Vec3 motion{-side * uniform(0, 40), uniform(-10, 10), uniform(-10, 10)};
        Vec3 p = start;
        if (i % 3 != 0) {
            MoveB(p, a, motion);
        } else {
            MoveA(p, a, motion);
        }
        SCOPED_TRACE(i);
        const bool crossedSheet = std::fabs(p.y) > 20 || std::fabs(p.z) > 20;
        if (crossedSheet) continue;
        EXPECT_GT(side * (p.x - 5), Reach(a, 0) - kTolerance) << "stays on its side, clear of the sheet";
        blocked += (start + motion - p).GetLength() > 1e-3f ? 1 : 0;
    }
    EXPECT_GT(blocked, 100);
}

TEST_F(RealModelTest, PickScreenPointIsBlockedByAWallAndNotBesideIt) {
    const v3d_EngMat4x4f identity = v3d_EngMat4x4f::Identity();
    // With the identity as view-projection the line of sight runs from z = -1 along +z to the point;
    // the wall at z = 0.2 faces it.
    MeshSource wall("wall");
    wall.AddWall(2, 0.2f, -1, 0.3f);
    const int wallPos = Place(wall);
    const struct {
        Vec3 point;
        int excluded;
        bool visible;
        const char* what;
    } cases[] = {
        {{0, 0, 0.9f}, 0, false, "behind the wall"},   {{0.25f, -0.25f, 0.9f}, 0, false, "behind a corner of the wall"},
        {{0.5f, 0, 0.9f}, 0, true, "beside the wall"}, {{0, -0.4f, 0.9f}, 0, true, "below the wall"},
        {{0, 0, -0.5f}, 0, true, "before the wall"},   {{0, 0, 0.9f}, wallPos, true, "the wall's position excluded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(state->PickScreenPoint(identity, {0, 0, 0}, c.point, c.excluded, 0), c.visible) << c.what;
    }
    m_placed.back().pos->SetTransf({{0.5f, 0, 0}, {0, 0, 0, 1}});
    EXPECT_FALSE(state->PickScreenPoint(identity, {0, 0, 0}, {0.5f, 0, 0.9f}, 0, 0)) << "found at its new place";
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, 0.9f}, 0, 0));
}

}  // namespace
