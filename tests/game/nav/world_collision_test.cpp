// The segment queries over standard models in an engine state, checked against every triangle tested
// in world space.
#include "game/nav/world_collision.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "eng/interf/render_math.h"
#include "game/nav/nav_scene.h"

using nav::NavVec3f;
using nav::SegmentCollectHits;
using nav::SegmentFirstHit;

namespace {

// Results of testing a segment against every triangle, the reference the tree queries are compared
// with. closestT stays at 1 when nothing is met before the end, and a hit exactly at the end
// leaves it there too, so callers ask for closestT < 1.
struct BruteForce {
    bool front = false;
    float closestT = 1;  // of front hits strictly before the end
    std::vector<float> frontT;
    int eitherSide = 0;
};

BruteForce Brute(const std::vector<Triangle>& world, const NavVec3f& s, const NavVec3f& e) {
    BruteForce out;
    for (const Triangle& t : world) {
        if (nav::SegmentHitsTriangleFront(s, e, t[0], t[1], t[2])) {
            out.front = true;
            const float at = nav::TrianglePlaneParameter(s, e, t[0], t[1], t[2]);
            out.frontT.push_back(at);
            out.closestT = std::min(out.closestT, at);
        }
        if (nav::SegmentHitsTriangleEitherSide(s, e, t[0], t[1], t[2])) ++out.eitherSide;
    }
    return out;
}

// Each corner lies within 1.5 of a random centre on each axis. The draws inside the braces are
// made from left to right, so a seed gives the same triangles on each run.
std::vector<Triangle> RandomTriangles(std::mt19937& rng, int count, float spread) {
    std::uniform_real_distribution<float> u(-spread, spread);
    std::uniform_real_distribution<float> small(-1.5f, 1.5f);
    std::vector<Triangle> out;
    for (int i = 0; i < count; ++i) {
        const NavVec3f c{u(rng), u(rng), u(rng)};
        out.push_back({c + NavVec3f{small(rng), small(rng), small(rng)},
                       c + NavVec3f{small(rng), small(rng), small(rng)},
                       c + NavVec3f{small(rng), small(rng), small(rng)}});
    }
    return out;
}

class WorldCollisionTest : public NavSceneTest {};

/// A camera at a transformation with a projection, as the engine's camera actors answer them.
class CameraActor final : public v3d_CFrmActor {
public:
    // Commands not known here go on to the base class, so the actor still answers everything else
    // as usual.
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_totaltransf") return at;
        return v3d_CFrmActor::translquatfCall(info, sender, cmd);
    }
    v3d_FrmMat4x4f mat4x4fCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_proj") return proj;
        return v3d_CFrmActor::mat4x4fCall(info, sender, cmd);
    }
    v3d_FrmTranslQuatf at = Transf::Identity();
    // At distance d the volume reaches d to either side and 0.75 d up and down, between depths 1
    // and 100; the cases below work with these numbers.
    v3d_FrmMat4x4f proj = v3d_EngMakeProjMatrix(false, 1, 0.75f, 0, 0, 1, 100);
};

TEST(ProjectToScreenTest, PointsInsideTheViewVolumeAreOnScreen) {
    const v3d_CUtilPtr<CameraActor> camera = new CameraActor;
    camera->at = {{0, 0, -5}, {0, 0, 0, 1}};  // looking along +z from z = -5
    const struct {
        NavVec3f point;
        bool inside;
        float x;
        const char* what;
    } cases[] = {
        {{0, 0, 5}, true, 0, "straight ahead"},
        {{5, 0, 5}, true, 0.5f, "half way to the right edge at distance 10"},
        {{11, 0, 5}, false, 1.1f, "beyond the right edge"},
        {{0, 8, 5}, false, 0, "beyond the bottom edge (0.75 of the width)"},
        {{0, 0, -4.5f}, false, 0, "nearer than the near plane"},
        {{0, 0, 200}, false, 0, "beyond the far plane"},
        {{0, 0, -10}, false, 0, "behind the camera"},
    };
    for (const auto& c : cases) {
        NavVec3f screen;
        EXPECT_EQ(nav::ProjectToScreen(camera.Get(), c.point, screen), c.inside) << c.what;
        // The point past the right edge is compared too, since x = 11 / 10 = 1.1 is written
        // although the answer is false; the other outside points leave their coordinates
        // unchecked.
        if (c.inside || c.x > 1) {
            EXPECT_NEAR(screen.x, c.x, 1e-5f) << c.what;
        }
    }
    NavVec3f screen;
    EXPECT_FALSE(nav::ProjectToScreen(nullptr, {0, 0, 5}, screen));
}

TEST_F(WorldCollisionTest, SegmentQueriesAgreeWithEveryTriangleOnTurnedScaledInstances) {
    std::mt19937 rng(5);
    const std::vector<Triangle> rocks = RandomTriangles(rng, 300, 6);
    // One scale is above 1 and one below, so a distance left in model units would differ from the
    // brute-force one in both instances.
    const Transf a = Placement({3, -2, 1}, {1, 2, 3}, 0.9f, 2.25f);
    const Transf b = Placement({-20, 4, 0}, {0, 1, 0}, 2.1f, 0.49f);
    // One instance of the engine's standard mesh model, one of a model that only answers a tree.
    Place("rocks_a", rocks, a, 0x8);
    PlaceTreeModel("rocks_b", rocks, b, 0x8);
    std::vector<Triangle> world = InWorld(rocks, a);
    for (const Triangle& t : InWorld(rocks, b)) world.push_back(t);

    std::uniform_real_distribution<float> u(-30, 20);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const NavVec3f s{u(rng), u(rng) * 0.5f, u(rng) * 0.5f};
        const NavVec3f e{u(rng), u(rng) * 0.5f, u(rng) * 0.5f};
        const BruteForce expected = Brute(world, s, e);
        const float length = (e - s).GetLength();
        SCOPED_TRACE(i);
        float first = -1;
        // The query returns true when the way is free, the opposite of a hit.
        EXPECT_EQ(SegmentFirstHit(s, e, Scene(), 8, 8, first), !expected.front);
        if (expected.front) {
            ++hits;
            // Which hit is found first depends on the walk through the tree, so the distance of
            // any front hit is accepted; a parameter times the length gives the distance.
            bool isOneOfThem = false;
            for (const float t : expected.frontT) isOneOfThem = isOneOfThem || std::fabs(t * length - first) < 1e-3f;
            EXPECT_TRUE(isOneOfThem) << "the first hit found is some hit, " << first;
        }
        float closest = -1;
        // A hit at the very end of the segment counts as free for this query, but as a hit for the
        // first-hit query above.
        const bool closestFree = nav::SegmentClosestHit(s, e, Scene(), 8, 8, closest);
        EXPECT_EQ(closestFree, !(expected.closestT < 1));
        if (!closestFree) {
            EXPECT_NEAR(closest, expected.closestT * length, 1e-3f * std::max(1.0f, length));
        }
        EXPECT_EQ(nav::CollisionSegmentTest(s, e, Scene()), !expected.front);
    }
    EXPECT_GT(hits, 40) << "the segments met enough geometry to mean something";
}

TEST_F(WorldCollisionTest, KindMasksChooseTheInstancesAndOneSidednessHolds) {
    // Two sheets across the x axis, both facing -x: a wall (0xA) at x = 5 and a floor piece (0x1) at x = 8.
    // The probes of mask 0x40008062 see the floor but not the wall.
    const std::vector<Triangle> sheet = {{NavVec3f{0, -2, -2}, NavVec3f{0, 2, 2}, NavVec3f{0, 2, -2}},
                                         {NavVec3f{0, -2, -2}, NavVec3f{0, -2, 2}, NavVec3f{0, 2, 2}}};
    // The front is the side the cross product of the edges points to, here x = 4 * 0 - 4 * 4 =
    // -16. The cases below need it to face the segment coming along +x.
    ASSERT_LT((sheet[0][1] - sheet[0][0]).Cross(sheet[0][2] - sheet[0][0]).x, 0) << "the sheet faces -x";
    const int wall = Place("wall", sheet, Placement({5, 0, 0}, {0, 0, 1}, 0, 1), 0xA);
    Place("floor", sheet, Placement({8, 0, 0}, {0, 0, 1}, 0, 1), 0x1);
    // y and z differ, so the segment keeps off the diagonal y = z shared by the two triangles and
    // meets just one of them.
    const NavVec3f from{0, 0.3f, 0.1f}, to{10, 0.3f, 0.1f};
    // An instance takes part when its kind and the mask have exactly value in common. With mask 8
    // and value 8 the wall passes (0xA & 8 = 8) and the floor does not. With 0x40008062 and 0 the
    // wall leaves 2 and drops out, while the floor leaves 0. Mask 0 with value 0 lets both in, so
    // the nearer wall at 5 answers.
    const struct {
        int mask, value;
        bool free;
        float distance;
    } cases[] = {
        {8, 8, false, 5}, {1, 1, false, 8}, {0x40008062, 0, false, 8}, {0, 0, false, 5}, {0x10, 0x10, true, 0},
    };
    for (const auto& c : cases) {
        float d = -1;
        EXPECT_EQ(nav::SegmentClosestHit(from, to, Scene(), c.mask, c.value, d), c.free) << std::hex << c.mask;
        if (!c.free) {
            EXPECT_NEAR(d, c.distance, 1e-4f) << std::hex << c.mask;
        }
    }
    float d = -1;
    EXPECT_TRUE(SegmentFirstHit(to, from, Scene(), 0, 0, d)) << "both sheets are met from behind";

    // The two-sided collection sees both ways and moves the start to the nearest crossing.
    v3d_CUtilMemStackFrame frame(*stack);
    nav::CollisionHits hits;
    NavVec3f start = to;
    EXPECT_EQ(SegmentCollectHits(hits, Scene(), 0, 0, 0, start, from), 2);
    EXPECT_NEAR(start.x, 8, 1e-4f);
    NavVec3f again = from;
    EXPECT_EQ(SegmentCollectHits(hits, Scene(), 0, 0, wall, again, to), 1) << "the wall's position is excluded";
    EXPECT_NEAR(again.x, 8, 1e-4f);
}

TEST_F(WorldCollisionTest, CollectedNormalsAreUnitWorldDirections) {
    const std::vector<Triangle> sheet = {{NavVec3f{0, -2, -2}, NavVec3f{0, 2, 2}, NavVec3f{0, 2, -2}}};
    // Turned a quarter about z and scaled by 4: the model's -x face now faces -y in the world.
    const int pos = Place("turned", sheet, Placement({0, 5, 0}, {0, 0, 1}, 1.5707964f, 4), 0);
    v3d_CUtilMemStackFrame frame(*stack);
    nav::CollisionHits hits;
    // A quarter turn about z takes the model's +y to the world's -x. The triangle covers z < y, so
    // x = -1 with z = 0.2 meets it; x = 1 would miss.
    NavVec3f start{-1, 0, 0.2f};
    ASSERT_EQ(SegmentCollectHits(hits, Scene(), 0, 0, 0, start, {-1, 10, 0.2f}), 1);
    EXPECT_NEAR(hits[0].normal.x, 0, 1e-5f);
    EXPECT_NEAR(hits[0].normal.y, -1, 1e-5f);
    EXPECT_NEAR(hits[0].normal.z, 0, 1e-5f);
    EXPECT_EQ(hits[0].posId, pos);
    EXPECT_NEAR(start.y, 5, 1e-4f);
}

TEST_F(WorldCollisionTest, ATreesCollectedHitIsItsNearestTriangleNotItsFirst) {
    // A slab 0.2 thick whose underside comes first in the tree: a probe from above lands on its top.
    const std::vector<Triangle> slab = {{NavVec3f{-2, -2, -0.2f}, NavVec3f{2, 2, -0.2f}, NavVec3f{2, -2, -0.2f}},
                                        {NavVec3f{-2, -2, 0}, NavVec3f{2, -2, 0}, NavVec3f{2, 2, 0}}};
    Place("slab", slab, Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0);
    v3d_CUtilMemStackFrame frame(*stack);
    nav::CollisionHits hits;
    // The probe at x = 0.5, y = -0.5 passes through both triangles, each covering the half where x
    // exceeds y, so two crossings compete: z = 0 and z = -0.2.
    NavVec3f start{0.5f, -0.5f, 1};
    ASSERT_EQ(SegmentCollectHits(hits, Scene(), 0, 0, 0, start, {0.5f, -0.5f, -1}), 1) << "one record a tree";
    EXPECT_NEAR(start.z, 0, 1e-5f) << "the top, not the underside";
    EXPECT_NEAR(std::abs(hits[0].normal.z), 1, 1e-5f);
}

TEST_F(WorldCollisionTest, ThickSegmentsHitBesideTheLineAndVerticalOnesStayFinite) {
    // A narrow post at x = 5, 0.2 wide in y: a thin segment at y = 0.5 misses it, one of radius 0.4
    // hits it with a shifted copy.
    const std::vector<Triangle> post = {{NavVec3f{0, -0.1f, -3}, NavVec3f{0, 0.1f, 3}, NavVec3f{0, 0.1f, -3}},
                                        {NavVec3f{0, -0.1f, -3}, NavVec3f{0, -0.1f, 3}, NavVec3f{0, 0.1f, 3}}};
    Place("post", post, Placement({5, 0, 0}, {0, 0, 1}, 0, 1), 8);
    float d = -1;
    // Unlike the queries above, this one answers true for a hit; with none the distance reads
    // 1000.
    EXPECT_FALSE(nav::ThickSegmentHit({0, 0.5f, 0}, {10, 0.5f, 0}, 0.01f, Scene(), 8, 8, d));
    EXPECT_FLOAT_EQ(d, 1000);
    // 0.5 - 0.45 = 0.05 lies within the post's half width of 0.1, so a copy shifted by the radius
    // meets it.
    EXPECT_TRUE(nav::ThickSegmentHit({0, 0.5f, 0}, {10, 0.5f, 0}, 0.45f, Scene(), 8, 8, d));
    EXPECT_NEAR(d, 5, 1e-4f);
    // A segment along z has no horizontal direction to take a sideways shift from. x = 5.5 keeps
    // it and anything within 0.3 of it clear of the post at 5.
    EXPECT_FALSE(nav::ThickSegmentHit({5.5f, 0, 3}, {5.5f, 0, -3}, 0.3f, Scene(), 8, 8, d)) << "straight down, no NaN";
}

TEST_F(WorldCollisionTest, AModelWithoutTreesHandsTheQueryToTheEngine) {
    const std::vector<Triangle> sheet = {{NavVec3f{0, -2, -2}, NavVec3f{0, 2, 2}, NavVec3f{0, 2, -2}},
                                         {NavVec3f{0, -2, -2}, NavVec3f{0, -2, 2}, NavVec3f{0, 2, 2}}};
    // The last argument places the model without a tree, so the engine's own test answers; its
    // distance is checked only to 0.01.
    Place("bare", sheet, Placement({5, 0, 0}, {0, 0, 1}, 0, 1), 8, false);
    float d = -1;
    EXPECT_FALSE(SegmentFirstHit({0, 0.3f, 0.1f}, {10, 0.3f, 0.1f}, Scene(), 8, 8, d));
    EXPECT_NEAR(d, 5, 0.01f);
    EXPECT_TRUE(SegmentFirstHit({0, 3, 0.1f}, {10, 3, 0.1f}, Scene(), 8, 8, d));
}

TEST_F(WorldCollisionTest, DamagedTreesAreWalkedToTheirEndWithoutLeavingTheirArrays) {
    std::mt19937 rng(8);
    const std::vector<Triangle> rocks = RandomTriangles(rng, 40, 3);
    const v3d_CUtilPtr<TreeModelDef> model = PlaceTreeModel("damaged", rocks, Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0);
    TreeModelInst& tree = *model->inst;
    const std::vector<std::uint32_t> words = tree.nodeWords;
    const std::vector<std::int32_t> indices = tree.indices;
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 300; ++i) {
        // Each round starts from whole arrays. Assigning the saved words also restores the length
        // that the resize below may have cut; without it the array would shrink from round to
        // round.
        tree.nodeWords = words;
        tree.indices = indices;
        for (int k = 0; k < 4; ++k) {
            // Even rounds overwrite a whole word with a random one; odd rounds flip a single bit,
            // which leaves values that still look plausible.
            const std::size_t at = any(rng) % tree.nodeWords.size();
            // Skips pointing back, leaf flags, counts and first entries far out of range.
            tree.nodeWords[at] = i % 2 == 0 ? any(rng) : (tree.nodeWords[at] ^ (1u << (any(rng) % 32)));
        }
        tree.indices[any(rng) % tree.indices.size()] = static_cast<std::int32_t>(any(rng));
        // Every seventh round the array also ends four words early, while the undamaged words
        // still describe the full tree.
        if (i % 7 == 0) tree.nodeWords.resize(tree.nodeWords.size() - 4);
        // Three queries run on the damaged tree and their answers are dropped: the walks need only
        // end and stay inside the arrays.
        float d = 0;
        (void)nav::SegmentClosestHit({-5, -1, -1}, {5, 1, 1}, Scene(), 0, 0, d);
        (void)SegmentFirstHit({-5, 1, 1}, {5, -1, -1}, Scene(), 0, 0, d);
        v3d_CUtilMemStackFrame frame(*stack);
        nav::CollisionHits hits;
        NavVec3f start{0, -5, 0};
        (void)SegmentCollectHits(hits, Scene(), 0, 0, 0, start, {0, 5, 0});
    }
    // Restored, the tree answers again: the damage was never written back.
    tree.nodeWords = words;
    tree.indices = indices;
    float d = 0;
    const bool free = SegmentFirstHit({-5, -1, -1}, {5, 1, 1}, Scene(), 0, 0, d);
    bool expected = true;
    // The placement neither moves, turns nor scales, so the model's triangles can be tested
    // directly as world triangles.
    for (const Triangle& t : rocks)
        expected = expected && !nav::SegmentHitsTriangleFront({-5, -1, -1}, {5, 1, 1}, t[0], t[1], t[2]);
    EXPECT_EQ(free, expected);
}

TEST_F(WorldCollisionTest, AnEmptySceneAndAZeroSegmentAreFree) {
    float d = -1;
    EXPECT_TRUE(SegmentFirstHit({0, 0, 0}, {1, 1, 1}, Scene(), 0, 0, d));
    const std::vector<Triangle> floor = {{NavVec3f{-5, -5, 0}, NavVec3f{5, -5, 0}, NavVec3f{0, 5, 0}}};
    Place("floor", floor, Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 1);
    EXPECT_TRUE(nav::SegmentClosestHit({0, 0, 0}, {0, 0, 0}, Scene(), 0, 0, d)) << "a point on the floor";
    EXPECT_TRUE(SegmentFirstHit({-3, 0, 0}, {3, 0, 0}, Scene(), 0, 0, d)) << "lying in the floor's plane";
    EXPECT_FALSE(SegmentFirstHit({0, 0, 1}, {0, 0, 0}, Scene(), 0, 0, d)) << "ending on it";
    EXPECT_FLOAT_EQ(d, 1);
}

}  // namespace
