// The standard batch manager with the recording driver: equal descriptions share one batch, any
// compared field makes another, and the last holder's release destroys the driver batch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/render/batch_mgr.h"

namespace {

// The fixture holds one complete description, with one stream and six indices, from which the
// tests derive their variations by copying.
class BatchMgrTest : public ::testing::Test {
protected:
    BatchMgrTest() : gfx(new GfxRecorder), env(new v3d_CEngGfxEnv), mgr(new v3d_CEngUtilStdGfxBatchMgr) {
        env->gfxEng = gfx.Get();
        stream.source = &data;
        stream.semantic = v3d_DrvGfxSemantic::Position;
        rec.source = &data;
        rec.progId = 3;
        // The description only refers to the stream, so the member must stay alive and in place
        // while the description is used.
        rec.streams = {&stream, 1};
        rec.indexRange = {0, 6};
    }

    // The recorder is not cleared in these tests, so this counts the creations since the fixture
    // was made.
    int Creates() const { return static_cast<int>(gfx->CallsStartingWith("CreateBatch(").size()); }

    v3d_CUtilPtr<GfxRecorder> gfx;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    v3d_CUtilPtr<v3d_CEngUtilStdGfxBatchMgr> mgr;
    // Two distinct objects whose addresses serve as sources; the tests put nothing in them.
    v3d_CUtilPtrBase data;
    v3d_CUtilPtrBase other;
    v3d_CDrvGfxStream stream;
    v3d_CDrvGfxDrawRec rec;
};

TEST_F(BatchMgrTest, EqualDescriptionsShareABatchAndEveryComparedFieldCounts) {
    const v3d_CUtilPtr<v3d_CEngGfxBatchObj> first = mgr->GetBatch(env.Get(), &rec);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(mgr->GetBatch(env.Get(), &rec), first);
    v3d_CDrvGfxDrawRec renamed = rec;
    renamed.name = "another name";
    renamed.hint = 4;
    EXPECT_EQ(mgr->GetBatch(env.Get(), &renamed), first) << "names and hints are not part of the description";
    EXPECT_EQ(Creates(), 1);

    // Each entry alters one field of a fresh copy, so a field left out of the comparison shows up
    // as the first batch coming back.
    const std::function<void(v3d_CDrvGfxDrawRec&, v3d_CDrvGfxStream&)> changes[] = {
        [](auto& r, auto&) { r.progId = 4; },
        [&](auto& r, auto&) { r.source = &other; },
        [](auto& r, auto&) { r.sourceKey[0] = 1; },
        [&](auto&, auto& s) { s.source = &other; },
        [](auto&, auto& s) { s.semantic = v3d_DrvGfxSemantic::Normal; },
        [](auto&, auto& s) { s.setIndex = 1; },
        [](auto& r, auto&) { r.streams = {}; },
        [](auto& r, auto&) {
            r.vertexRange = {0, 4};
        },
        [](auto& r, auto&) {
            r.indexRange = {3, 3};
        },
        [](auto& r, auto&) {
            r.paletteRange = {2, 0};
        },
        [](auto& r, auto&) {
            r.subDraws = {0, 1};
        },
    };
    // Holding the batches keeps them registered; if they were released in the loop, the final
    // count of 11 changes plus the first batch would not be reached.
    std::vector<v3d_CUtilPtr<v3d_CEngGfxBatchObj>> made;
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        v3d_CDrvGfxDrawRec changed = rec;
        v3d_CDrvGfxStream changedStream = stream;
        // Copying the description copies only the reference to the fixture's stream. It is pointed
        // at the local copy before the change runs, so that a change to the stream stays within
        // this round and the change that empties the streams is not undone.
        changed.streams = changed.streams.empty() ? changed.streams : std::span(&changedStream, 1);
        changes[i](changed, changedStream);
        made.push_back(mgr->GetBatch(env.Get(), &changed));
        EXPECT_NE(made.back(), first) << "change " << i;
        // The first batch was creation 1, so change 0 must bring the total to 2.
        EXPECT_EQ(Creates(), static_cast<int>(i) + 2) << "change " << i;
    }
    EXPECT_EQ(mgr->GetBatchCount(), static_cast<int>(std::size(changes)) + 1);
}

TEST_F(BatchMgrTest, TheLastReleaseDestroysTheDriverBatch) {
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> a = mgr->GetBatch(env.Get(), &rec);
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> b = mgr->GetBatch(env.Get(), &rec);
    // The number is read while a holder remains, because both pointers are empty by the time it is
    // compared.
    const int id = a->GetBatchId();
    a.Reset();
    EXPECT_TRUE(gfx->CallsStartingWith("DestroyBatch(").empty());
    b.Reset();
    EXPECT_EQ(gfx->CallsStartingWith("DestroyBatch("),
              std::vector<std::string>{"DestroyBatch(" + std::to_string(id) + ")"});
    EXPECT_EQ(mgr->GetBatchCount(), 0);

    // A batch outlives its manager and still destroys its driver batch.
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> kept = mgr->GetBatch(env.Get(), &rec);
    // Drops the fixture's own reference to the manager before the batch goes. The expected total
    // of 2 includes the batch destroyed earlier in this test.
    mgr.Reset();
    kept.Reset();
    EXPECT_EQ(gfx->CallsStartingWith("DestroyBatch(").size(), 2u);
}

TEST_F(BatchMgrTest, DataWithoutSourceGetsNoBatch) {
    // A missing source, environment or description each yields null, and none of the three calls
    // may reach the driver.
    v3d_CDrvGfxDrawRec dynamic = rec;
    dynamic.source = nullptr;
    EXPECT_EQ(mgr->GetBatch(env.Get(), &dynamic), nullptr);
    EXPECT_EQ(mgr->GetBatch(nullptr, &rec), nullptr);
    EXPECT_EQ(mgr->GetBatch(env.Get(), nullptr), nullptr);
    EXPECT_EQ(Creates(), 0);
}

}  // namespace
