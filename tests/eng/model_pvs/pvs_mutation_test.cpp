/*
 * Damages small PVS images in memory and checks that the model loader and its visibility queries
 * withstand whatever comes out. LoadAndAsk is the callback given to RunMutations and
 * RunTruncations: it builds a fresh factory around the bytes it gets, loads them, then queries the
 * result from several viewers. The first test pins the answers for the undamaged two-plane text,
 * which also serves as raw material for the damaged images.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/model_pvs/pvs_fixture.h"
#include "support/mutation.h"

namespace {

// Two planes, three leaves, links of every kind.
const char* kTwoPlanes = R"(
format "vorak3d_runtime_model_pvs_3x0"
data {
  bound 0. 0. 0. 10. 10. 10.
  node_array { plane 1. 0. 0. 0. child 1 -2147483648 }
             { plane 0. 1. 0. 2. child -2147483647 -2147483646 }
  leaf_array { visib -1 }
             { inf_visib 1 visib 1 3 -2 -1 -2 }
             { inf_visib 0 visib 1 -2 -1 }
}
)";

// The third turn has length 2 and the fourth is value-initialized, so the box tests also meet
// rotations that are not of unit length.
const Quat kTurns[] = {Quat::Identity(), Quat{0.3f, 0.1f, 0.5f, 0.8f}, Quat{0, 0, 2, 0}, Quat{}};

/// Loads the bytes and asks the model everything, from viewers in every leaf and outside.
void LoadAndAsk(std::span<const std::uint8_t> bytes) {
    // Declared first and so destroyed last: the factory below receives a handler taken from this
    // recorder.
    MsgRecorder rec;
    const v3d_CUtilPtr<MemResMgr> resMgr = new MemResMgr;
    resMgr->Put("m.pvs", {bytes.begin(), bytes.end()});
    const v3d_CUtilPtr<v3d_CEngModelPvsModelFactory> factory = new v3d_CEngModelPvsModelFactory;
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    factory->SetEnv(env, "mutant");
    v3d_CUtilPtr<v3d_CEngObj> made;
    factory->CreateObj(made, "mutant", "", "m.pvs", nullptr, nullptr);
    auto* def = dynamic_cast<v3d_CEngModelPvsModelDef*>(made.Get());
    // A definition is expected even for damaged bytes, so a load must end either with an object or
    // with an exception.
    ASSERT_NE(def, nullptr);
    Vec3 centre;
    Vec3 half;
    def->GetBound(centre, half, {}, true);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    v3d_CUtilMemStackStd mem;
    const v3d_CUtilMemStackFrame frame(mem);
    const TranslQuat world{{1, -2, 3}, Quat{0, 0.6f, 0, 0.9f}};
    // With planes across x and y, the first three viewers fall into the three different leaves of
    // the intact tree; the fourth lies far outside the bound.
    for (const Vec3 viewer : {Vec3{5, 5, 0}, Vec3{-5, 5, 0}, Vec3{5, -5, 0}, Vec3{1e30f, 0, 0}}) {
        inst->IsPointVisible(mem, true, viewer);
        for (const auto& toModel : {v3d_CUtilMat4x4<float>::Identity(), v3d_UtilMat4x4FromInvTranslQuat(world)}) {
            v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, viewer, toModel);
            // No bound test is an accepted answer for a viewer, so it is skipped and not counted
            // as a failure.
            if (test == nullptr) continue;
            for (const Quat& turn : kTurns) {
                // The last box sits at x = 0, y = 2, where both planes meet; the others lie to
                // either side of them.
                for (const Vec3 box : {Vec3{-4, 0, 0}, Vec3{4, 6, 0}, Vec3{4, -6, 1}, Vec3{0, 2, 0}}) {
                    test->TestOrientedBox(0, box, turn, {1, 2, 0.5f});
                    test->TestBox(0, box, {0, 0, 0});
                }
            }
        }
    }
}

TEST_F(PvsTest, TheIntactImageLoadsWithoutReports) {
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = Instance(BytesOf(kTwoPlanes));
    v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, {5, 5, 0}, v3d_CUtilMat4x4<float>::Identity());
    ASSERT_NE(test, nullptr);
    // The viewer stands at x > 0, y > 2. The box at x = -4 lies behind the first plane and the one
    // at y = -6 below the second, so both are hidden. The box at y = 2 straddles the second plane,
    // and reaching into the viewer's own leaf is enough to be seen.
    EXPECT_FALSE(test->TestBox(0, {-4, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(test->TestBox(0, {4, -6, 0}, {1, 1, 1}));
    EXPECT_TRUE(test->TestBox(0, {4, 6, 0}, {1, 1, 1}));
    EXPECT_TRUE(test->TestBox(0, {4, 2, 0}, {1, 1, 1}));
    EXPECT_TRUE(inst->IsPointVisible(mem, true, {5, 5, 0}));
    EXPECT_FALSE(inst->IsPointVisible(mem, true, {5, -5, 0}));
    EXPECT_TRUE(rec.errors.empty());
}

TEST(PvsMutationTest, DamagedFilesAreSurvivedAndWhatLoadsCanBeAskedEverything) {
    std::vector<std::uint8_t> binary;
    {
        v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "pvs", "pvs");
        const std::string text = kTwoPlanes;
        in->Write(int(text.size()), text.data());
        // Writing leaves the stream at its end, so it must be rewound before the parser reads it.
        in->SetPos(0);
        const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
        binary = StoredPvs(tree.Get());
    }
    PvsSource rooms;
    rooms.rooms = {{{0, 0, 0}, {2, 2, 2}}, {{6, 0, 0}, {2, 2, 2}}};
    // Two triangles form one square wall in the plane x = 4, from -3 to 3 in y and z.
    rooms.walls = {{{{4, -3, -3}, {4, 3, -3}, {4, 3, 3}}}, {{{4, -3, -3}, {4, 3, 3}, {4, -3, 3}}}};
    const PvsBuild built = PvsBuilder_Build(rooms);
    ASSERT_EQ(built.error, "");
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
        int cases;
    } images[] = {
        {"two planes, binary", binary, 1500},
        {"two planes, text", BytesOf(kTwoPlanes), 500},
        {"two rooms of the builder, binary", StoredPvs(built.chunk.Get()), 800},
    };
    for (const auto& image : images) {
        ASSERT_FALSE(image.image.empty());
        const MutationReport report = RunMutations(image.image, 31, image.cases, LoadAndAsk);
        EXPECT_TRUE(report.failures.empty()) << image.what << ": " << report.Summary();
        // More than a quarter of the cases must return, for example over 375 of 1500. Otherwise
        // the run could pass with the loader refusing nearly everything and the queries hardly
        // exercised.
        EXPECT_GT(report.returned, image.cases / 4) << image.what << ": " << report.Summary();
    }
    const MutationReport cut = RunTruncations(binary, LoadAndAsk);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

}  // namespace
