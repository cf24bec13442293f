// The scene queries over scenes of rotated, scaled and skinned instances, against brute force over
// every triangle in world space, and the rules that steer them (exclusions, groups, any-hit, clip
// volume, visibility cells).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "eng/interf/render_math.h"
#include "eng/space/space_scene.h"

namespace {

using Quat = v3d_CUtilQuat<float>;

// With kWide as its extents the identity matrix makes a clip volume of ±1e6 on each axis, far
// beyond the scenes here, so it cuts nothing off.
const v3d_EngMat4x4f kNoClip = v3d_EngMat4x4f::Identity();
const Vec3 kWide{1e6f, 1e6f, 1e6f};

// The nearest crossing of a segment with a triangle's front face (its normal (B - A) × (C - B)
// against the direction of travel), by the barycentric method: the fraction, or -1 for none.
float CrossFront(const Vec3& s, const Vec3& e, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 d = e - s;
    // Rejects back faces, edge-on ones and triangles without area. The det below is minus this
    // product, so past this line it is positive, rounding aside, and can be divided by.
    if ((b - a).Cross(c - b).Dot(d) >= 0) return -1;
    const Vec3 e1 = b - a;
    const Vec3 e2 = c - a;
    const Vec3 p = d.Cross(e2);
    const float det = e1.Dot(p);
    const Vec3 tv = s - a;
    const float u = tv.Dot(p) / det;
    const Vec3 q = tv.Cross(e1);
    const float v = d.Dot(q) / det;
    const float t = e2.Dot(q) / det;
    // The weights of b and c are u and v; a has 1 - u - v. Points on an edge and at either end of
    // the segment count as hits.
    if (u < 0 || v < 0 || u + v > 1 || t < 0 || t > 1) return -1;
    return t;
}

// A scene of boxes, loose triangles and skinned boxes under random transforms, with what brute force
// needs to know of each: its world triangles.
struct RandomWorld {
    SpaceScene scene;
    // One slot more than there are instances: ids start at 1, and slot 0 stays empty because an id
    // of 0 stands for no hit.
    std::vector<std::vector<std::array<Vec3, 3>>> triangles;  // by instance id
    std::vector<int> groups;

    // The positions of instance n are 100 + n and, for its bones, kBonesPos + n.
    static constexpr int kBonesPos = 1000000;

    // Instances are placed within `spread` of the origin on each axis.
    explicit RandomWorld(unsigned seed, int count, float spread = 12) : triangles(count + 1), groups(count + 1, 0) {
        std::mt19937 rng(seed);
        auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-1, -0.5f, -2}, {1, 0.5f, 2}))));
        TestMesh loose;
        for (int i = 0; i < 12; ++i) {
            // These triangles enclose nothing and face at random, so a segment may come on one
            // from behind and has to go on to the next.
            loose.AddTriangle({uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)},
                              {uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)},
                              {uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)});
        }
        scene.SetModel(2, v3d_CUtilPtr<TestModelDef>(new TestModelDef(loose)));
        // A box whose top half follows the second bone, its middle both by half.
        TestMesh skinned = TestMesh::Box({-1, -1, -1}, {1, 1, 1});
        skinned.boneCount = 2;
        for (const Vec3& p : skinned.points) {
            // The bottom stays with bone 0. At the top, vertices with x > 0 follow bone 1 alone
            // and the others both bones: (1, 1, 1) gets weights (0, 1), (-1, 1, 1) gets (0.5,
            // 0.5).
            const float a = p.z > 0 ? (p.x > 0 ? 1.0f : 0.5f) : 0.0f;
            skinned.weights.push_back({1 - a, a, 0, 0});
        }
        skinned.boneIndices = {0, 1};
        skinned.packetVertexCounts = {static_cast<std::uint16_t>(skinned.points.size())};
        skinned.packetBoneIndexCounts = {2};
        auto skinnedModel = v3d_CUtilPtr<TestModelDef>(new TestModelDef(skinned));
        // The bound has to hold the box in each pose, not just at rest. The second bone turns
        // about x and moves by up to 1 along z, so a vertex gets at most to about 1.42 + 1 = 2.42,
        // well within 4. With a bound of ±1 a trace could pass by the moved part.
        skinnedModel->SetBound({0, 0, 0}, {4, 4, 4});
        scene.SetModel(3, skinnedModel);

        for (int id = 1; id <= count; ++id) {
            const int model = 1 + id % 3;
            // The square root is taken because the scale is the square of the quaternion's length:
            // world scales run from 0.6 to 1.6.
            const Quat q = Quat::FromAxisAngle({uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1)}, uniform(0, 6.2f)) *
                           std::sqrt(uniform(0.6f, 1.6f));
            const Transf world{{uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread)}, q};
            scene.SetPos(100 + id, world);
            scene.AddInst(id, 100 + id, model, 0x10);
            // Groups 0x1, 0x2, 0x4 and 0x8 go round by id, so a group mask of 0x3 leaves out about
            // half of the instances.
            groups[id] = 1 << (id % 4);
            scene.SetInstGroup(id, groups[id]);
            std::vector<Transf> bones{Transf::Identity()};
            if (model == 3) {
                bones.push_back(
                    {{uniform(-0.5f, 0.5f), 0, uniform(0, 1)}, Quat::FromAxisAngle({1, 0, 0}, uniform(-0.6f, 0.6f))});
                scene.SetPosTransforms(kBonesPos + id, bones);
                scene.SetInstAnim(id, {}, {kBonesPos + id});
            }
            const TestMesh& mesh = static_cast<const TestModelDef*>(scene.GetModelDef(model))->GetMesh();
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                std::array<Vec3, 3> tri;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t v = mesh.indices[i + k];
                    Vec3 p = mesh.points[v];
                    if (model == 3) {
                        const auto& w = mesh.weights[v];
                        // Blending the transformed points by weight equals transforming by the
                        // blended matrices, and it keeps this side independent of the skinning
                        // code.
                        p = bones[0].TransformPoint(p) * w.x + bones[1].TransformPoint(p) * w.y;
                    }
                    tri[k] = world.TransformPoint(p);
                }
                triangles[id].push_back(tri);
            }
        }
    }

    struct Hit {
        // Lies beyond the range 0 to 1 of real fractions, so the first crossing replaces it.
        float t = 2;
        int id = 0;
        Vec3 normal;
    };
    Hit Nearest(const Vec3& s, const Vec3& e, int groupMask = 0, int excludedPos = 0) const {
        Hit best;
        for (std::size_t id = 1; id < triangles.size(); ++id) {
            if ((groups[id] & groupMask) != 0 || 100 + static_cast<int>(id) == excludedPos) continue;
            for (const auto& tri : triangles[id]) {
                const float t = CrossFront(s, e, tri[0], tri[1], tri[2]);
                if (t >= 0 && t < best.t) best = {t, static_cast<int>(id), (tri[1] - tri[0]).Cross(tri[2] - tri[1])};
            }
        }
        return best;
    }
};

TEST(SceneQueryTest, ATraceFindsTheNearestFrontFaceThatBruteForceFinds) {
    RandomWorld world(11, 45);
    std::mt19937 rng(3);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 s{uniform(-15, 15), uniform(-15, 15), uniform(-15, 15)};
        const Vec3 e{uniform(-15, 15), uniform(-15, 15), uniform(-15, 15)};
        const int groupMask = i % 3 == 0 ? 0x3 : 0;
        // Every fifth trace excludes one position. As i is then a multiple of 5, i % 45 picks
        // instances 1, 6, 11 and so on up to 41: for i = 50 that is position 106.
        const int excluded = i % 5 == 0 ? 100 + 1 + i % 45 : 0;
        const RandomWorld::Hit expected = world.Nearest(s, e, groupMask, excluded);
        // A result is input as well as output: its fraction limits the trace, and an instance
        // already in it ends an any-hit one. Hence a new one for each round and a separate one for
        // the any-hit trace below.
        v3d_CEngEmpTraceResult result;
        const int id =
            world.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, groupMask, excluded, 0, s, e);
        SCOPED_TRACE(i);
        if (expected.id == 0) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(result.fraction, 1.0f);
            continue;
        }
        ++hits;
        EXPECT_EQ(id, expected.id);
        EXPECT_EQ(result.instId, expected.id);
        EXPECT_NEAR(result.fraction, expected.t, 1e-4f);
        // The normal, turned into the world, points the same way as the world triangle's.
        const float cosine =
            result.normal.Dot(expected.normal) / (result.normal.GetLength() * expected.normal.GetLength());
        EXPECT_NEAR(cosine, 1, 1e-3f);

        v3d_CEngEmpTraceResult any;
        EXPECT_NE(world.scene.TraceScene(any, true, -1, kNoClip, kWide, {0, 0, 0}, groupMask, excluded, 0, s, e), 0)
            << "any hit finds one where there is one";
        EXPECT_GE(any.fraction, result.fraction - 1e-5f);
    }
    EXPECT_GT(hits, 100);
}

// In a scene large enough for a deep tree, short traces lie wholly inside most of the nodes above them
// and long ones cross many cells; either way the trace finds what brute force finds.
TEST(SceneQueryTest, TracesInADeepTreeFindWhatBruteForceFinds) {
    RandomWorld world(5, 2000, 45);
    std::mt19937 rng(9);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int hits = 0;
    for (int i = 0; i < 240; ++i) {
        const Vec3 s{uniform(-45, 45), uniform(-45, 45), uniform(-45, 45)};
        const Vec3 d{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        const float length = i % 3 == 0 ? 40.0f : uniform(0.5f, 8);
        const Vec3 e = s + d * (length / d.GetLength());
        const RandomWorld::Hit expected = world.Nearest(s, e);
        v3d_CEngEmpTraceResult result;
        SCOPED_TRACE(i);
        ASSERT_EQ(world.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, s, e), expected.id);
        if (expected.id == 0) continue;
        ++hits;
        EXPECT_NEAR(result.fraction, expected.t, 1e-4f);
    }
    EXPECT_GT(hits, 40);
}

// One box instance in front of a camera at the origin looking along +z.
struct OneBox {
    SpaceScene scene;
    // The box reaches 1 to each side of its centre, so a trace from the origin along +z meets it
    // at at.z - 1. Its position 10, kind 0x10 and group 0x1 are what the tests filter by.
    explicit OneBox(const Vec3& at) {
        scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-1, -1, -1}, {1, 1, 1}))));
        scene.SetPos(10, {at, Quat::Identity()});
        scene.AddInst(1, 10, 1, 0x10);
        scene.SetInstGroup(1, 0x1);
    }
};

TEST(SceneQueryTest, ATraceWithinAShortenedResultOnlyReachesItsFraction) {
    OneBox box({0, 0, 5});
    const Vec3 s{0, 0, 0};
    const Vec3 e{0, 0, 9};
    v3d_CEngEmpTraceResult result;
    // The trace covers just 0.4 × 9 = 3.6 of the way to e, short of the face.
    result.fraction = 0.4f;  // the face at z = 4 lies at 4/9
    EXPECT_EQ(box.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, s, e), 0);
    EXPECT_EQ(result.fraction, 0.4f) << "left unchanged without a hit";
    // Now the trace ends at 4.5. The face is met at 4 / 4.5 = 8/9 of that, and 0.5 × 8/9 = 4/9 is
    // the fraction of the whole segment, so a caller can chain traces over one result.
    result.fraction = 0.5f;
    EXPECT_EQ(box.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, s, e), 1);
    EXPECT_NEAR(result.fraction, 4.0f / 9, 1e-6f) << "fractions multiply";
    EXPECT_LT(result.normal.z, 0) << "the face turned towards the start";

    v3d_CEngEmpTraceResult stays;
    stays.instId = 77;
    stays.fraction = 0.25f;
    EXPECT_EQ(box.scene.TraceScene(stays, true, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, s, e), 77)
        << "an any-hit trace with a hit already answers it";
    EXPECT_EQ(stays.fraction, 0.25f);
    // Reused for three traces, as a miss leaves the result as it was. The first of them has a
    // segment of no length.
    v3d_CEngEmpTraceResult none;
    EXPECT_EQ(box.scene.TraceScene(none, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, s, s), 0);
    EXPECT_EQ(box.scene.TraceScene(none, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 10, 0, s, e), 0)
        << "an excluded position";
    EXPECT_EQ(box.scene.TraceScene(none, false, -1, kNoClip, kWide, {0, 0, 0}, 0x1, 0, 0, s, e), 0)
        << "a group in the group mask";
}

TEST(SceneQueryTest, FacesSeenFromBehindAndPartsBeyondTheClipVolumeAreNotHit) {
    OneBox near({0, 0, 5});
    v3d_CEngEmpTraceResult result;
    EXPECT_EQ(near.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, {0, 0, 5}, {0, 0, 30}), 0)
        << "from inside, every face is seen from behind";
    EXPECT_EQ(near.scene.TraceScene(result, false, 0x20, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 30}), 0)
        << "another kind";

    const v3d_EngMat4x4f proj = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 10);
    EXPECT_EQ(near.scene.TraceScene(result, false, -1, proj, {1, 1, 1}, {0, 0, 0}, 0, 0, 0, {0, 0, 2}, {0, 0, 30}), 1);
    // From z = 2 to 30 is 28, and the face at z = 4 is met after 2. The misses before left the
    // fraction at 1, so this one is measured over the full segment.
    EXPECT_NEAR(result.fraction, 2.0f / 28, 1e-5f);
    // This box starts at z = 19. The second trace, without the projection, does hit it, which
    // shows that the clip volume was what kept the first from it.
    OneBox far({0, 0, 20});
    v3d_CEngEmpTraceResult beyond;
    EXPECT_EQ(far.scene.TraceScene(beyond, false, -1, proj, {1, 1, 1}, {0, 0, 0}, 0, 0, 0, {0, 0, 2}, {0, 0, 30}), 0)
        << "beyond the far plane";
    EXPECT_EQ(far.scene.TraceScene(beyond, false, -1, kNoClip, kWide, {0, 0, 0}, 0, 0, 0, {0, 0, 2}, {0, 0, 30}), 1);
}

TEST(SceneQueryTest, AClosedVisibilityCellAroundTheStartHidesEverything) {
    OneBox box({0, 0, 5});
    auto cell = v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-50, -50, -50}, {50, 50, 50})));
    box.scene.SetModel(2, cell);
    box.scene.SetPos(20, Transf::Identity());
    box.scene.AddInst(2, 20, 2, v3d_EngInstKindVisibCell);
    box.scene.SetInstGroup(2, 0x8);  // never hit itself
    v3d_CEngEmpTraceResult result;
    // With its flags at their defaults the cell hides nothing. This first pass shows that the
    // later misses come from the flags and not from the cell being there.
    EXPECT_EQ(box.scene.TraceScene(result, false, -1, kNoClip, kWide, {0, 0, 0}, 0x8, 0, 0, {0, 0, 0}, {0, 0, 9}), 1);
    EXPECT_TRUE(box.scene.TestPoint({0, 0, 0}));
    // The scene holds the same model object, so the change takes effect without setting the model
    // again.
    cell->hidesAll = true;
    cell->pointsVisible = false;
    v3d_CEngEmpTraceResult hidden;
    EXPECT_EQ(box.scene.TraceScene(hidden, false, -1, kNoClip, kWide, {0, 0, 0}, 0x8, 0, 0, {0, 0, 0}, {0, 0, 9}), 0);
    EXPECT_FALSE(box.scene.TestPoint({0, 0, 0}));
    EXPECT_TRUE(box.scene.TestPoint({0, 0, 60})) << "outside the cell";

    v3d_CUtilMemStackFrame frame(box.scene.Stack());
    v3d_CUtilMemStackArray<v3d_CEngBoundTest*> tests;
    box.scene.GetInstVisibTest(2, {0, 0, 0}, tests);
    ASSERT_EQ(tests.GetCount(), 1);
    EXPECT_FALSE(tests[0]->TestBox(0, {0, 0, 5}, {1, 1, 1}));
    // Appends to the array that already holds the cell's test, so a count of 1 means that nothing
    // was added.
    box.scene.GetInstVisibTest(1, {0, 0, 0}, tests);
    EXPECT_EQ(tests.GetCount(), 1) << "a model that hides nothing appends nothing";
}

TEST(SceneQueryTest, PointsInsideRotatedScaledBoxesAreFoundAsBruteForceFindsThem) {
    SpaceScene scene;
    scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-1, -0.5f, -2}, {1, 0.5f, 2}))));
    std::mt19937 rng(8);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Transf> worlds(31);
    for (int id = 1; id <= 30; ++id) {
        // The factor multiplies the quaternion itself, so the box's scale is its square: 0.7 gives
        // 0.49 and 1.3 gives 1.69.
        worlds[id] = {{uniform(-6, 6), uniform(-6, 6), uniform(-6, 6)},
                      Quat::FromAxisAngle({uniform(-1, 1), uniform(-1, 1), 1}, uniform(0, 6)) * uniform(0.7f, 1.3f)};
        scene.SetPos(100 + id, worlds[id]);
        scene.AddInst(id, 100 + id, 1, 0x10);
    }
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        const Vec3 p{uniform(-7, 7), uniform(-7, 7), uniform(-7, 7)};
        std::set<int> expected;
        for (int id = 1; id <= 30; ++id) {
            // Taking the point into the box's own space undoes rotation and scale, so the unscaled
            // half sizes (1, 0.5, 2) apply.
            const Vec3 l = worlds[id].InverseTransformPoint(p);
            if (std::fabs(l.x) < 1 && std::fabs(l.y) < 0.5f && std::fabs(l.z) < 2) expected.insert(id);
        }
        // Opened anew for each point, so that the arrays of one round are given back before the
        // next. It has to come before them.
        v3d_CUtilMemStackFrame frame(scene.Stack());
        v3d_CUtilMemStackArray<int> ids;
        EXPECT_EQ(scene.FindInstsAtPoint(ids, p, 0, -1), static_cast<int>(expected.size()));
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected) << i;
        found += ids.GetCount();
        v3d_CUtilMemStackArray<int> large;
        scene.FindInstsAtPoint(large, p, 1e3f, -1);
        EXPECT_EQ(large.GetCount(), 0) << "a minimum size beyond every box";
    }
    EXPECT_GT(found, 30);
}

TEST(SceneQueryTest, APoseCarriesThePhasesAndTransformsToTheModel) {
    SpaceScene scene;
    auto model = v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({0, 0, 0}, {1, 1, 1})));
    scene.SetModel(1, model);
    scene.SetPos(10, Transf::Identity());
    scene.SetPosTransforms(11, {Transf::Identity(), {{1, 2, 3}, Quat::Identity()}});
    scene.SetPos(12, {{7, 0, 0}, Quat::Identity()});
    scene.SetModePhase(5, 0.25f);
    scene.SetModePhase(6, 0.75f);
    scene.AddInst(1, 10, 1);
    // Positions 11 and 12 are listed in this order, so the pose holds the two transforms of 11 and
    // then the one of 12, which makes (7, 0, 0) the third. Mode 0 has no phase set here and gives
    // 0.
    scene.SetInstAnim(1, {5, 6, 0}, {11, 12});
    scene.SetInstParams(1, {1, 2, 3});
    v3d_CUtilMemStackFrame frame(scene.Stack());
    const v3d_CEngEmpInstPose* pose = scene.GetInstModelPose(1);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(std::vector<float>(pose->phases.begin(), pose->phases.end()), (std::vector<float>{0.25f, 0.75f, 0}));
    ASSERT_EQ(pose->transforms.size(), 3u);
    EXPECT_EQ(pose->transforms[2].t, (Vec3{7, 0, 0}));
    EXPECT_EQ(pose->params.size(), 3u);
    EXPECT_EQ(scene.GetInstModelPose(2), nullptr);

    const v3d_EngMat4x4f q = v3d_EngMat4x4f::Identity();
    // The model records the query it gets, so the checks below see what reached it: the two
    // vectors arrive as queryExtents and detailScale, in that order.
    ASSERT_NE(scene.QueryInstModel(pose, 5, q, {1, 2, 3}, {4, 5, 6}), nullptr);
    EXPECT_EQ(model->lastQuery.purpose, v3d_EngModelPurpose::Trace);
    EXPECT_TRUE(model->lastQuery.final);
    EXPECT_EQ(model->lastQuery.queryExtents, (Vec3{1, 2, 3}));
    EXPECT_EQ(model->lastQuery.detailScale, (Vec3{4, 5, 6}));
    EXPECT_EQ(model->lastBones.size(), 3u);
    EXPECT_EQ(scene.QueryInstModel(nullptr, 5, q, {}, {}), nullptr);
}

}  // namespace
