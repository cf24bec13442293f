// Render lists and jobs: the sort keys that order passes, the reports of keys out of range, how jobs
// are made once per instance, how enlisting performs or defers passes, the draw records of a geometry
// and the parameters a pass is performed with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/render/draw_recs.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_scene.h"
#include "util/stream/msg_recorder.h"

namespace {

// Performs nothing but writes its name, and answers the value it was given.
class NamedJob final : public v3d_CEngShaderJob {
public:
    // Writes into a log owned by someone else, which must outlive the job; in these tests it is
    // the fixture's.
    NamedJob(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue value) override {
        m_log.push_back(m_name);
        return value;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Opens a frame and a job context by hand, without a render context, so that the list and job
// functions can be called one at a time. Tests that alter view create a new job context
// afterwards, so that the altered mask or flags are in force.
class RenderListTest : public ::testing::Test {
protected:
    RenderListTest() : gfx(new GfxRecorder), scene(gfx.Get(), msgs.Handler()) {
        // The frame is opened before anything can be allocated from the stack, and the destructor
        // closes it again.
        scene.stack->BeginFrame();
        jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), &renderFrame, nullptr, &view);
    }
    ~RenderListTest() override { scene.stack->EndFrame(); }

    /// A job of no instance in the job context, for passes that need no scene.
    v3d_CEngRenderJob* BareJob() {
        // The stack supplies only the room, so the job is constructed in place. Nothing here
        // destroys it: it belongs to the stack's frame and must not be deleted or kept past the
        // end of the test.
        auto* job = scene.stack->AllocItems<v3d_CEngRenderJob>(1);
        new (job) v3d_CEngRenderJob;
        job->gfxAccess = scene.access.Get();
        job->jobCtx = jobCtx;
        return job;
    }
    std::vector<std::string> PerformAll(v3d_CEngRenderList& list) {
        // Cleared first, so the answer holds the jobs of this list and none of an earlier one.
        log.clear();
        EngUtil_SortAndPerformList(list, nullptr);
        return log;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx;
    RenderScene scene;
    v3d_CEngViewRec view = MakeView();
    v3d_CEngRenderFrame renderFrame;
    v3d_CEngRenderJobCtx* jobCtx = nullptr;
    std::vector<std::string> log;
};

// Groups rise as 0, 1, 2, 3, 0xFFFF. Within the even group 2 the values rise from -3 to 2, and
// within the odd group 3 they fall from 2 to -3. Negative values are included because the bits of
// a float, compared as plain integers, would put them after the positive ones and in reverse.
TEST_F(RenderListTest, KeysOrderGroupsThenValuesWithOddGroupsReversed) {
    ASSERT_NE(jobCtx, nullptr);
    const struct {
        int group;
        float order;
        const char* name;
    } passes[] = {
        {2, 1.0f, "even 1"}, {2, -3.0f, "even -3"}, {2, 0.0f, "even 0"},     {2, 2.0f, "even 2"},
        {3, 1.0f, "odd 1"},  {3, 2.0f, "odd 2"},    {3, -3.0f, "odd -3"},    {3, 0.0f, "odd 0"},
        {0, 100.0f, "zero"}, {0xFFFF, 0, "last"},   {1, -1e30f, "one -big"},
    };
    std::vector<NamedJob> jobs;
    // Needed for correctness, not speed: the list keeps the address of each job, and a vector that
    // grew would move its elements and leave those addresses dangling.
    jobs.reserve(std::size(passes));
    v3d_CEngRenderList list;
    for (const auto& p : passes) {
        jobs.emplace_back(log, p.name);
        EngUtil_AddKeyedPass(list, BareJob(), &jobs.back(), p.group, p.order, p.group == 0xFFFF ? 0xFFFF : 0);
    }
    const std::vector<std::string> expected = {"zero",  "one -big", "even -3", "even 0", "even 1", "even 2",
                                               "odd 2", "odd 1",    "odd 0",   "odd -3", "last"};
    EXPECT_EQ(PerformAll(list), expected);
    EXPECT_EQ(msgs.ErrorCount(), 0) << "group and id 0xFFFF are in range";
}

TEST_F(RenderListTest, KeyGroupsAndUserIdsOutOfRangeAreReportedAndSkipped) {
    NamedJob job(log, "j");
    // 0x10000 is one past the largest 16-bit value and 0xFFFF is the largest itself. The pair of
    // -1 and 0x10000 shows that a negative group settles the matter before the user id is judged,
    // as nothing is reported.
    const struct {
        int group;
        int userId;
        const char* text;  // nullptr: accepted
    } cases[] = {{0x10000, 0, "Invalid key group. "},
                 {2, 0x10000, "Invalid user ID. "},
                 {2, -1, "Invalid user ID. "},
                 {-1, 0x10000, nullptr},
                 {0xFFFF, 0xFFFF, nullptr}};
    for (const auto& c : cases) {
        v3d_CEngRenderList list;
        // Emptied for each case, so that the count and the last message belong to this case.
        msgs.errors.clear();
        EngUtil_AddKeyedPass(list, BareJob(), &job, c.group, 1.0f, c.userId);
        if (c.text == nullptr) {
            EXPECT_EQ(msgs.ErrorCount(), 0) << c.group << " " << c.userId;
            EXPECT_EQ(list.GetCount(), c.group < 0 ? 0 : 1) << "a negative group adds nothing, silently";
            continue;
        }
        EXPECT_EQ(list.GetCount(), 0) << c.group << " " << c.userId;
        ASSERT_EQ(msgs.ErrorCount(), 1);
        EXPECT_EQ(msgs.LastCode(), "xxxx");
        EXPECT_EQ(msgs.errors.back().msg.m_Text, v3d_CUtilStr("[0:]") + v3d_CUtilStr(c.text));
    }
}

TEST_F(RenderListTest, AnExcludedInstanceGetsNoJobAndIsAskedForOnce) {
    v3d_CEngShader* shader = scene.MakeShader();
    const int kept = scene.AddInstAt("kept", 0, 0, 10, shader);
    const int excluded = scene.AddInstAt("excluded", 0, 0, 10, shader);
    scene.Inst(excluded).SetGroup(0x10);
    // 0x10 and 0x30 share one bit, which is enough to exclude; the mask need not match the whole
    // group.
    view.excludeMask = 0x30;
    jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), &renderFrame, nullptr, &view);
    EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, excluded), nullptr);
    // Asked a second time to show that the refusal is remembered: the frame's list ends with 2
    // entries, where a forgotten refusal would add a third.
    EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, excluded), nullptr);
    v3d_CEngRenderJob* job = EngUtil_GetRenderJob(*jobCtx, kept);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, kept), job) << "one job per instance";
    EXPECT_EQ(job->shaderJob, nullptr) << "no shader instance: nothing to enlist";
    // The frame lists the refused job as null, once.
    ASSERT_EQ(renderFrame.jobs.GetCount(), 2);
    EXPECT_EQ(renderFrame.jobs[0], nullptr);
    EXPECT_EQ(renderFrame.jobs[1], job);
    // The transform is relative to the camera.
    EXPECT_EQ(job->transf.t, (v3d_CUtilVec3<float>{0, 0, 10}));
}

// The ids 64 to 19200 all have their lowest six bits zero, which would crowd a table that picks
// its slot by those bits. The id 2000000000 rules out a table indexed by the id itself. None of
// them names an instance added by this test, and a job is made all the same.
TEST_F(RenderListTest, JobsAreFoundByIdWhateverTheIdsAre) {
    std::vector<int> ids;
    for (int i = 1; i <= 300; ++i) ids.push_back(i * 64);  // ids that share their low bits
    ids.push_back(2000000000);
    std::vector<v3d_CEngRenderJob*> jobs;
    for (const int id : ids) jobs.push_back(EngUtil_GetRenderJob(*jobCtx, id));
    // All jobs are made before the first is looked up again, so this also covers entries moved
    // while the table grew.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_NE(jobs[i], nullptr);
        EXPECT_EQ(jobs[i]->instId, ids[i]);
        EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, ids[i]), jobs[i]) << ids[i];
    }
    EXPECT_EQ(renderFrame.jobs.GetCount(), static_cast<int>(ids.size()));
    // With 301 ids the limit is 1204 slots.
    EXPECT_LE(jobCtx->jobById.GetCount(), 4 * static_cast<int>(ids.size())) << "sized by the jobs, not the ids";
    // Zero and negative ids name no instance and are refused.
    EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, 0), nullptr);
    EXPECT_EQ(EngUtil_GetRenderJob(*jobCtx, -5), nullptr);
}

TEST_F(RenderListTest, LoggingNamesEveryJobMade) {
    const int id = scene.AddInstAt("lamp", 0, 0, 10, scene.MakeShader());
    view.debugFlags = static_cast<std::uint32_t>(v3d_EngViewFlag::LogInstNames);
    jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), &renderFrame, nullptr, &view);
    EngUtil_GetRenderJob(*jobCtx, id);
    // The second call finds the job already made and writes nothing, hence the single message
    // below.
    EngUtil_GetRenderJob(*jobCtx, id);
    ASSERT_EQ(msgs.infos.size(), 1u);
    EXPECT_EQ(msgs.infos[0].msg.m_Code, "eng/util/eng_util_renderutil.create_job");
    EXPECT_EQ(msgs.infos[0].msg.FormatText(), "Creating render job for instance \"lamp\" defined \"scene\".");
}

TEST_F(RenderListTest, EnlistingPerformsGroupZeroAtOnceAndHideDropsEverything) {
    const PassList passes{{{0, "now"}, {4, "later"}}};
    const int id = scene.AddInstAt("n", 0, 0, 10, scene.MakeShader());
    scene.Paint(id, "n", passes);
    const auto method = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);
    // The list has one pass in group 0 and one in group 4. With immediate set, the first is
    // performed and the other listed, 1 and 1; without it both are listed, 0 and 2; with hide
    // neither happens, even though immediate is set.
    const struct {
        bool immediate;
        bool hide;
        int performed;
        int listed;
    } cases[] = {{true, false, 1, 1}, {false, false, 0, 2}, {true, true, 0, 0}};
    for (const auto& c : cases) {
        view.debugFlags = c.hide ? static_cast<std::uint32_t>(v3d_EngViewFlag::Hide) : 0;
        jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), &renderFrame, nullptr, &view);
        gfx->calls.clear();
        v3d_CEngRenderList list;
        const v3d_EngPerformValue value =
            EngUtil_EnlistJob(&list, EngUtil_GetRenderJob(*jobCtx, id), method, 0, c.immediate, nullptr);
        EXPECT_EQ(static_cast<int>(gfx->CallsStartingWith("Command(\"paint").size()), c.performed) << c.immediate;
        EXPECT_EQ(list.GetCount(), c.listed) << c.immediate << c.hide;
        // The call was started with a null value, so a value that is not null can come only from a
        // performed pass.
        EXPECT_EQ(value != nullptr, c.performed > 0) << "the value comes from the pass performed";
    }
}

// The job has the vector 1 of its own and is lent 2 and 3. Each entry must see 1, 2, 3: if the
// list were not cut back after the first, the second would see 1, 2, 3, 2, 3.
TEST_F(RenderListTest, PerformingWithParametersAppendsThemForThePassOnly) {
    v3d_CEngRenderJob* job = BareJob();
    job->params.vectors.PushBack(*scene.stack, {1, 0, 0, 0});
    v3d_CEngRenderJobParams extra;
    extra.vectors.PushBack(*scene.stack, {2, 0, 0, 0});
    extra.vectors.PushBack(*scene.stack, {3, 0, 0, 0});

    class Seeing final : public v3d_CEngShaderJob {
    public:
        v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
            // Copied during the call, since the lent vectors are gone from the job once the pass
            // is over.
            for (const auto& v : entry.job->params.vectors) seen.push_back(v.x);
            return value;
        }
        std::vector<float> seen;
    } seeing;
    // The same job stands in both entries on purpose, so that anything left over from the first
    // shows up in the second.
    const v3d_CEngRenderPass entries[2] = {{0, job, &seeing}, {0, job, &seeing}};
    EngUtil_PerformAllWithParams(entries, extra, nullptr);
    EXPECT_EQ(seeing.seen, (std::vector<float>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(job->params.vectors.GetCount(), 1) << "cut back afterwards";
    EXPECT_THROW(EngUtil_PerformWithParams(entries[0], job->params, nullptr), v3d_CUtilMsg)
        << "the job's own parameters cannot be appended to themselves";
}

// A geometry of two draw groups over the arrays below.
struct TwoGroups {
    std::vector<v3d_CUtilVec3<float>> points = std::vector<v3d_CUtilVec3<float>>(10);
    std::vector<std::uint16_t> indices = std::vector<std::uint16_t>(18);
    std::vector<std::int32_t> vertexCounts{4, 6};
    std::vector<std::int32_t> indexCounts{6, 12};
    v3d_CEngModelMesh mesh;

    // The sizes agree: 4 + 6 = 10 points and 6 + 12 = 18 indices. The mesh refers to the vectors'
    // storage, so its fields must be set again after a vector is replaced or resized, and a copy
    // of this struct would still point into the original.
    TwoGroups() {
        mesh.vertexCount = 10;
        mesh.points.data = points.data();
        mesh.indices = indices;
        mesh.familyVertexCounts = vertexCounts;
        mesh.familyIndexCounts = indexCounts;
    }
};

// A group starts where the limited counts before it end. Counts of 4 and 60 over 10 points give 4
// and the 6 that are left. An index list of 14 leaves 8 after the first 6, cut to 6 for whole
// triangles. A negative count is taken as 0, and a group past the end starts there with a count of
// 0.
TEST_F(RenderListTest, DrawRecordsSelectTheirGroupAndStayInsideTheArrays) {
    const struct {
        const char* what;
        std::vector<std::int32_t> vertexCounts;
        std::vector<std::int32_t> indexCounts;
        int indexArray;
        std::vector<v3d_CDrvGfxRange> vertices;
        std::vector<v3d_CDrvGfxRange> indices;
    } cases[] = {
        {"in range", {4, 6}, {6, 12}, 18, {{0, 4}, {4, 6}}, {{0, 6}, {6, 12}}},
        {"counts past the arrays", {4, 60}, {6, 30}, 18, {{0, 4}, {4, 6}}, {{0, 6}, {6, 12}}},
        {"a cut index list keeps whole triangles", {4, 6}, {6, 12}, 14, {{0, 4}, {4, 6}}, {{0, 6}, {6, 6}}},
        {"negative counts", {-4, 6}, {-6, 12}, 18, {{0, 0}, {0, 6}}, {{0, 0}, {0, 12}}},
        {"a group past everything", {10, 6}, {18, 3}, 18, {{0, 10}, {10, 0}}, {{0, 18}, {18, 0}}},
    };
    for (const auto& c : cases) {
        TwoGroups g;
        g.vertexCounts = c.vertexCounts;
        g.indexCounts = c.indexCounts;
        g.indices.resize(static_cast<std::size_t>(c.indexArray));
        // The vectors have just been replaced or resized, so the mesh's earlier references to
        // their storage no longer hold.
        g.mesh.familyVertexCounts = g.vertexCounts;
        g.mesh.familyIndexCounts = g.indexCounts;
        g.mesh.indices = g.indices;
        const auto recs = EngUtil_MakeDrawRecs("g", nullptr, *scene.stack, 5, g.mesh, {});
        ASSERT_EQ(recs.size(), 2u) << c.what;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(recs[i].vertexRange.first, c.vertices[i].first) << c.what << " " << i;
            EXPECT_EQ(recs[i].vertexRange.count, c.vertices[i].count) << c.what << " " << i;
            EXPECT_EQ(recs[i].indexRange.first, c.indices[i].first) << c.what << " " << i;
            EXPECT_EQ(recs[i].indexRange.count, c.indices[i].count) << c.what << " " << i;
            EXPECT_EQ(recs[i].progId, 5);
            EXPECT_EQ(recs[i].prim, v3d_DrvGfxPrim::Triangles);
            // A record carries the whole index array as passed in, 14 in the cut case; only its
            // range selects the group.
            EXPECT_EQ(recs[i].indices.count, c.indexArray);
        }
    }

    TwoGroups absent;
    absent.mesh.points.data = nullptr;
    EXPECT_TRUE(EngUtil_MakeDrawRecs("g", nullptr, *scene.stack, 0, absent.mesh, {}).empty()) << "no positions";
    TwoGroups empty;
    empty.mesh.indices = {};
    EXPECT_TRUE(EngUtil_MakeDrawRecs("g", nullptr, *scene.stack, 0, empty.mesh, {}).empty()) << "no indices";
}

TEST_F(RenderListTest, DrawRecordsNameTheDataTheyCanBeBatchedBy) {
    TwoGroups g;
    const v3d_CUtilPtr<v3d_CUtilPtrBase> owner(new v3d_CUtilPtrBase);
    // The two numbers around the owner become the two parts of the source key, 7 and 9, and the
    // owner is compared by address.
    g.mesh.indexId = {7, owner.Get(), 9};
    auto recs = EngUtil_MakeDrawRecs("g", nullptr, *scene.stack, 0, g.mesh, {});
    EXPECT_EQ(recs[0].source, owner.Get());
    EXPECT_EQ(recs[0].sourceKey[0], 7u);
    EXPECT_EQ(recs[0].sourceKey[1], 9u);
    // A stamp of 0 marks the data as transient. The owner is still set, so the missing source is
    // due to the stamp alone.
    g.mesh.indexId.stamp = 0;
    recs = EngUtil_MakeDrawRecs("g", nullptr, *scene.stack, 0, g.mesh, {});
    EXPECT_EQ(recs[0].source, nullptr) << "transient data has no identity";
}

}  // namespace
