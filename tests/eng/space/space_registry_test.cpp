// The spatial registries over a scene of test models and shaders: what is placed where, when it moves,
// when it leaves, and what it costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/space/space_scene.h"
#include "eng/space/tree_checks.h"

namespace {

const Transf kIdentity = Transf::Identity();

// The quaternion need not have unit length: its squared length is the scale of the transform, so
// multiplying a unit rotation by the square root of 2 doubles sizes.
Transf At(const Vec3& t, const v3d_CUtilQuat<float>& q = v3d_CUtilQuat<float>::Identity()) {
    return {t, q};
}

v3d_CUtilPtr<TestModelDef> BoxModel(const Vec3& lo, const Vec3& hi) {
    return v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box(lo, hi)));
}

// The ids an enumeration of the scene's instances finds whose boxes overlap the query box.
std::vector<int> FindInsts(SpaceScene& scene, const Vec3& centre, const Vec3& half, int kindMask = -1) {
    // The enumeration settles pending placements itself, so a test can change the scene and call
    // this at once, without a flush of its own.
    v3d_CEngUtilBoundTestBox test;
    test.centre = centre;
    test.halfExtents = half;
    v3d_CEngBoundTest* tests[] = {&test};
    // The ids are gathered on the scene's stack inside this frame, so they are copied into an
    // ordinary vector before the function returns.
    v3d_CUtilMemStackFrame frame(scene.Stack());
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(scene.Stack(), tests, &ids);
    scene.EnumInsts(job, kindMask);
    std::vector<int> out(ids.begin(), ids.end());
    // The order of the hits follows the tree, not the ids. Sorting lets the tests compare against
    // plain ascending lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Half extents of 1e30 cover every placement used here and still leave room below the float
// maximum when a box's own extents are added. The mask -1 has all bits set, so an instance with
// any kind bit passes.
std::vector<int> All(SpaceScene& scene, int kindMask = -1) {
    return FindInsts(scene, {0, 0, 0}, {1e30f, 1e30f, 1e30f}, kindMask);
}

TEST(SpaceRegistryTest, AnInstanceIsPlacedAtItsBoundUnderItsPositionAndFollowsIt) {
    SpaceScene scene;
    scene.SetModel(1, BoxModel({-1, -2, -3}, {1, 2, 5}));
    const auto turn = v3d_CUtilQuat<float>::FromAxisAngle({0, 0, 1}, 1.5707964f) * std::sqrt(2.0f);
    scene.SetPos(10, At({5, 0, 0}, turn));
    scene.AddInst(1, 10, 1);
    // AddInst sends the registry four commands here (create, kind base, model, position), yet they
    // gather into one pending entry.
    EXPECT_EQ(scene.Insts().GetPendingCount(), 1);
    EXPECT_EQ(All(scene), std::vector<int>{1});

    Vec3 centre, half;
    v3d_CUtilQuat<float> rotation;
    ASSERT_TRUE(scene.Insts().GetInstBound(1, centre, half));
    // GetInstBound answers in model space, before the position applies: the corners (-1, -2, -3)
    // and (1, 2, 5) give centre (0, 0, 1) and half extents (1, 2, 4).
    EXPECT_EQ(centre, (Vec3{0, 0, 1}));
    EXPECT_EQ(half, (Vec3{1, 2, 4}));
    ASSERT_TRUE(scene.Insts().GetInstBoundEx(1, centre, rotation, half));
    // The local centre (0, 0, 1), turned a quarter about z and scaled by 2, then moved by (5, 0, 0).
    EXPECT_NEAR(centre.x, 5, 1e-5f);
    EXPECT_NEAR(centre.z, 2, 1e-5f);
    // The rotation comes back with its scale still in it, not normalised, so it equals the
    // quaternion that was set.
    EXPECT_EQ(rotation, turn);
    // Turned and doubled, the world box reaches the local y extent twice along x: from 1 to 9.
    EXPECT_EQ(FindInsts(scene, {8.5f, 0, 2}, {0.6f, 0.1f, 0.1f}), std::vector<int>{1});
    // This query starts at 9.5 - 0.4 = 9.1, just past the face at 9, while the one before started
    // at 7.9 and reached inside.
    EXPECT_TRUE(FindInsts(scene, {9.5f, 0, 2}, {0.4f, 0.1f, 0.1f}).empty());

    // No command goes to the instance itself. The registry hears of the move through the observer
    // it attached to the position.
    scene.SetPos(10, At({-100, 0, 0}));
    EXPECT_EQ(scene.Insts().GetPendingCount(), 1) << "the position told its change";
    EXPECT_TRUE(FindInsts(scene, {5, 0, 0}, {1, 1, 1}).empty());
    EXPECT_EQ(FindInsts(scene, {-100, 0, 0}, {1, 1, 1}), std::vector<int>{1});
}

TEST(SpaceRegistryTest, ABurstOfCommandsOnOneInstanceCostsOnePlacement) {
    SpaceScene scene;
    auto model = BoxModel({0, 0, 0}, {1, 1, 1});
    scene.SetModel(1, model);
    scene.SetPos(10, kIdentity);
    scene.AddInst(1, 10, 1);
    // This settles the first placement, so that the counter reset below counts the cost of the
    // burst alone.
    All(scene);
    model->boundCount = 0;
    for (int i = 0; i < 20; ++i) {
        scene.SetInstKindBase(1, i);
        scene.SetInstPos(1, 10);
        scene.SetPos(10, At({float(i), 0, 0}));
    }
    EXPECT_EQ(scene.Insts().GetPendingCount(), 1);
    EXPECT_EQ(All(scene), std::vector<int>{1});
    // Sixty changes were made, but the model's bound was read once, when the enumeration flushed
    // the one pending entry.
    EXPECT_EQ(model->boundCount, 1);
    // The last pass of the loop put the instance at x = 19, so its unit box spans 19 to 20, and
    // the query from 19.4 to 19.6 lies inside it. Earlier positions leave no trace.
    EXPECT_EQ(FindInsts(scene, {19.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}), std::vector<int>{1});
}

// Each instance from 2 to 5 lacks one condition for a place in the tree: 2 has a parent, 3 a
// position without a transform, 4 a model without a bound, 5 no position at all. Instances 1 and 6
// meet them all.
TEST(SpaceRegistryTest, InstancesOutOfPlaceStayOutOfTheTree) {
    SpaceScene scene;
    scene.SetModel(1, BoxModel({0, 0, 0}, {1, 1, 1}));
    scene.SetModel(2, v3d_CUtilPtr<TestModelDef>(new TestModelDef));  // no geometry: zero bound
    scene.SetPos(10, kIdentity);
    scene.SetPos(11, Transf{});  // no transform
    scene.AddInst(1, 10, 1);
    scene.AddInst(2, 10, 1);
    scene.SetInstParent(2, 1);  // a child instance
    scene.AddInst(3, 11, 1);
    scene.AddInst(4, 10, 2);
    scene.AddInst(5, 0, 1);  // no position
    scene.AddInst(6, 10, 1);
    scene.Insts().FlushPending();
    EXPECT_EQ(CheckTree(scene.Insts().GetTree()).size(), 2u) << "only 1 and 6 are in the tree";
    EXPECT_EQ(All(scene), (std::vector<int>{1, 2, 6})) << "the child comes with its parent";

    scene.SetPos(11, kIdentity);
    EXPECT_EQ(All(scene), (std::vector<int>{1, 2, 3, 6})) << "a position that gains a transform tells";
    scene.SetInstModel(6, 2);
    EXPECT_EQ(All(scene), (std::vector<int>{1, 2, 3})) << "a new model without bound takes it out";
    // Instance 1 loses its transform and leaves the tree. Its child 2 goes with it, since an
    // enumeration reaches a child through its parent. Instance 3 stands at position 11 and is not
    // touched.
    scene.RemovePos(10);
    EXPECT_EQ(All(scene), (std::vector<int>{3}));
}

TEST(SpaceRegistryTest, TheShaderBoundComesFirstAndTheModelsStandsIn) {
    SpaceScene scene;
    scene.SetModel(1, BoxModel({0, 0, 0}, {1, 1, 1}));
    scene.SetShader(1, v3d_CUtilPtr<TestShaderDef>(new TestShaderDef({50, 0, 0}, {1, 1, 1}, 0)));
    // The half extents are zero but the centre is not, which shows that the extents decide whether
    // a shader has a bound. Were the centre used regardless, instance 2 would turn up near x = 50.
    scene.SetShader(2, v3d_CUtilPtr<TestShaderDef>(new TestShaderDef({50, 0, 0}, {0, 0, 0}, 0)));
    scene.SetPos(10, kIdentity);
    scene.AddInst(1, 10, 1, 0, 1);
    scene.AddInst(2, 10, 1, 0, 2);
    EXPECT_EQ(FindInsts(scene, {50, 0, 0}, {0.5f, 0.5f, 0.5f}), std::vector<int>{1});
    EXPECT_EQ(FindInsts(scene, {0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}), std::vector<int>{2})
        << "a shader without bound leaves the model's, centre included";
}

TEST(SpaceRegistryTest, KindsComeFromTheBaseBitsAndTheDefinitions) {
    SpaceScene scene;
    scene.SetModel(1, BoxModel({0, 0, 0}, {1, 1, 1}));  // methods collision and trace: 0x3
    // The test keeps its own pointer to the shader, so that it can change the method mask later,
    // while instance 2 is using it.
    auto shader = v3d_CUtilPtr<TestShaderDef>(new TestShaderDef({}, {}, 0x100000));
    scene.SetShader(1, shader);
    scene.SetPos(10, kIdentity);
    scene.AddInst(1, 10, 1, 0x40);
    scene.AddInst(2, 10, 1, 0, 1);
    // The kind is the base bits joined with the method bits of the definitions: 0x40 | 0x3 = 0x43
    // for the plain instance, and 0x100000 | 0x3 = 0x100003 for the one with the shader.
    EXPECT_EQ(scene.Kinds().GetKind(1), 0x43u);
    EXPECT_EQ(scene.Kinds().GetKind(2), 0x100003u);
    EXPECT_EQ(All(scene, 0x100000), std::vector<int>{2});

    // The new base replaces the old one instead of adding to it: 0x80 | 0x3 = 0x83, and the bit
    // 0x40 is gone from both the kind and the tree.
    scene.SetInstKindBase(1, 0x80);
    EXPECT_EQ(scene.Kinds().GetKind(1), 0x83u) << "at once";
    EXPECT_EQ(scene.Insts().GetPendingCount(), 1) << "and the tree follows at the next flush";
    EXPECT_EQ(All(scene, 0x80), std::vector<int>{1});
    EXPECT_TRUE(All(scene, 0x40).empty());

    shader->SetMethods(0x200000);
    EXPECT_EQ(scene.Kinds().GetKind(2), 0x200003u) << "a changed shader tells the kind stage";
    EXPECT_EQ(All(scene, 0x200000), std::vector<int>{2});
    EXPECT_EQ(scene.Kinds().GetKindedCount(), 2);
    scene.DestroyInst(1);
    EXPECT_EQ(scene.Kinds().GetKind(1), 0u) << "a destroyed instance has no kind";
    // The fresh instance has no model, shader or base bits yet, so a kind other than 0 would have
    // to be left over from its predecessor.
    scene.CreateInst(1);
    EXPECT_EQ(scene.Kinds().GetKind(1), 0u) << "nor one made again under its id";
    scene.Reset();
    EXPECT_EQ(scene.Kinds().GetKindedCount(), 0);
    EXPECT_EQ(scene.Kinds().GetKind(2), 0u);
    EXPECT_EQ(scene.Insts().GetTree().GetRoot(), nullptr);
}

TEST(SpaceRegistryTest, BoxesArePlacedUnderTheirPositionsWithEveryKind) {
    SpaceScene scene;
    scene.SetPos(10, At({0, 0, 10}, v3d_CUtilQuat<float>::FromAxisAngle({1, 0, 0}, 1.5707964f)));
    scene.AddBox(1, 10, {0, 2, 0}, {1, 1, 1});
    scene.AddBox(2, 10, {0, 0, 0}, {0, 0, 0});  // no bound
    scene.AddBox(3, 0, {0, 2, 0}, {1, 1, 1});   // no position
    const v3d_CEngEmpFractalMgr& tree = scene.Boxes().FlushPending();
    const std::vector<const v3d_CEngEmpFractalEntry*> entries = CheckTree(tree);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->GetUserId(), 1);
    // A box carries no kind of its own, so its entry has all 32 bits set and passes any mask other
    // than 0.
    EXPECT_EQ(entries[0]->GetKindMask(), 0xFFFFFFFFu);
    // (0, 2, 0) turned a quarter about x lands at (0, 0, 2) above the position.
    EXPECT_NEAR(entries[0]->GetCenter().z, 12, 1e-5f);
    // Box 2 had its position from the start, so giving it extents is enough to place it. Box 3
    // still has no position and stays out to the end of the test.
    scene.SetBoxBounds(2, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(CheckTree(scene.Boxes().FlushPending()).size(), 2u);
    scene.DestroyBox(1);
    EXPECT_EQ(CheckTree(scene.Boxes().FlushPending()).size(), 1u);
}

TEST(SpaceRegistryTest, SoundsStayWhileTheyPlayAndLeaveWhenTheyEnd) {
    SpaceScene scene;
    scene.SetPos(10, At({3, 0, 0}, {1, 1, 0, 0}));  // a half turn, squared length 2
    scene.AddSound(1, 10, 5);
    scene.AddSound(2, 10, 5);
    scene.AddSound(3, 10, 0);  // no range
    scene.PlaySound(1, v3d_EngEmpEndless);
    scene.PlaySound(2, 2.5f);
    const std::vector<const v3d_CEngEmpFractalEntry*> entries = CheckTree(scene.Sounds().FlushPending());
    ASSERT_EQ(entries.size(), 2u);
    // The squared length of the position's quaternion is 2, so a range of 5 becomes half extents
    // of 10 on every axis.
    EXPECT_EQ(entries[0]->GetHalfExtents(), (Vec3{10, 10, 10})) << "the range scaled by the position";
    // Sound 2, which has an end, waits in the queue. The endless sound 1 takes no entry there.
    EXPECT_EQ(scene.Sounds().GetQueuedCount(), 1);

    scene.AdvanceSimTime(2);
    EXPECT_EQ(CheckTree(scene.Sounds().GetTree()).size(), 2u);
    // The clock reaches 2 + 0.5 = 2.5, exactly the end time, and these values have no rounding
    // error. A sound is therefore over once the time equals its end, not only after it.
    scene.AdvanceSimTime(0.5f);
    EXPECT_EQ(CheckTree(scene.Sounds().GetTree()).size(), 1u) << "taken out at the advance, without a flush";
    EXPECT_EQ(scene.Sounds().GetQueuedCount(), 0);
    // With nothing left to play, the end time equals the current time, the same case as the
    // advance to exactly 2.5 above.
    scene.PlaySound(2, 0);
    EXPECT_EQ(CheckTree(scene.Sounds().FlushPending()).size(), 1u) << "an ended sound is not placed";
    scene.AdvanceSimTime(1000);
    EXPECT_EQ(CheckTree(scene.Sounds().GetTree()).size(), 1u) << "the endless one stays";
}

TEST(SpaceRegistryTest, RandomChangesKeepEnumerationEqualToBruteForce) {
    SpaceScene scene;
    // The fixed seed makes a failing run repeatable, and the trace of the step number below tells
    // where it failed.
    std::mt19937 rng(5);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The sizes differ by a factor of 300000, so the tree has to hold tiny and huge boxes side by
    // side.
    const float scales[] = {0.001f, 1, 300};
    for (int m = 0; m < 3; ++m) {
        const float s = scales[m];
        // The box is off centre on purpose: its centre is (0, s / 4, s), so a placement that
        // forgot to transform the centre would show up in the comparison.
        scene.SetModel(m + 1, BoxModel({-s, -s * 0.5f, 0}, {s, s, s * 2}));
    }
    struct Placed {
        bool alive = false;
        int model = 0;
        int kind = 0;
        Transf world;
    };
    constexpr int kCount = 120;
    // Ids run from 1 to kCount, so slot 0 stays unused and an id indexes the vector directly.
    std::vector<Placed> insts(kCount + 1);
    std::size_t hits = 0;
    for (int step = 0; step < 1500; ++step) {
        const int id = 1 + pick(kCount);
        Placed& p = insts[id];
        // About one step in five destroys the chosen instance if it is alive. When it is not, the
        // step falls through to the other branch and creates it.
        if (pick(5) == 0 && p.alive) {
            scene.DestroyInst(id);
            p.alive = false;
        } else {
            const float spread = scales[pick(3)] * 20;
            // The axis has a y component of 1, so it cannot be the zero vector. The factor from
            // 0.5 to 1.5 gives scales from 0.25 to 2.25.
            const auto q = v3d_CUtilQuat<float>::FromAxisAngle({uniform(-1, 1), 1, uniform(-1, 1)}, uniform(0, 6)) *
                           uniform(0.5f, 1.5f);
            p.world = At({uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread)}, q);
            // Each instance has a position of its own, 100 + id. For a living instance this call
            // is the whole change, so the registry must learn of it from the position's
            // notification.
            scene.SetPos(100 + id, p.world);
            if (!p.alive) {
                p = {true, 1 + pick(3), 0x100 << pick(3), p.world};
                scene.AddInst(id, 100 + id, p.model, p.kind);
            }
        }
        // Comparing after every hundredth step lets many changes pile up before a flush, including
        // instances destroyed and made again in between. It gives 15 rounds of 5 queries.
        if (step % 100 != 99) continue;
        SCOPED_TRACE(step);
        CheckTree(scene.Insts().FlushPending());
        for (int q = 0; q < 5; ++q) {
            const float reach = scales[pick(3)] * 10;
            v3d_CEngUtilBoundTestBox query;
            query.centre = {uniform(-reach, reach), uniform(-reach, reach), uniform(-reach, reach)};
            query.halfExtents = {reach, reach, reach};
            const int mask = 0x100 << pick(3);
            std::vector<int> expected;
            for (int i = 1; i <= kCount; ++i) {
                const Placed& c = insts[i];
                // The recorded base kind is enough here: the model adds the bits 0x3, which lie
                // outside the masks 0x100, 0x200 and 0x400.
                if (!c.alive || (c.kind & mask) == 0) continue;
                // The world box of the model's bound, from its eight corners under the position.
                const float s = scales[c.model - 1];
                Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
                for (int k = 0; k < 8; ++k) {
                    // The three bits of k pick the low or high side on x, y and z. For k = 5 the
                    // corner is (s, -s / 2, 2s).
                    const Vec3 corner{k & 1 ? s : -s, k & 2 ? s : -s * 0.5f, k & 4 ? s * 2 : 0};
                    const Vec3 w = c.world.TransformPoint(corner);
                    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
                }
                // Two boxes overlap when their centres are closer on every axis than the sum of
                // their half extents. Boxes that merely touch do not count.
                bool overlaps = true;
                for (int a = 0; a < 3; ++a) {
                    overlaps = overlaps && std::fabs((lo[a] + hi[a]) / 2 - query.centre[a]) <
                                               query.halfExtents[a] + (hi[a] - lo[a]) / 2;
                }
                if (overlaps) expected.push_back(i);
            }
            EXPECT_EQ(FindInsts(scene, query.centre, query.halfExtents, mask), expected);
            hits += expected.size();
        }
    }
    // Without this, queries that all miss would compare empty lists and the test would pass
    // without having checked anything.
    EXPECT_GT(hits, 100u);
}

}  // namespace
