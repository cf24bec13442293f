// What shader jobs do with render jobs, over a real engine state: textures at their modes' phases,
// texture binding with variants and defaults, animation phases, the lights that reach a job, fog,
// order values, the camera in the instance's frame, the idle update, and the visibility and light
// enumeration jobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/render_stat.h"
#include "frm/eng/render/enum_jobs.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_scene.h"
#include "frm/eng/render/render_util.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

/// A texture whose driver id tells the phase it was asked for: 100 plus tenths.
class PhaseTex final : public v3d_CEngTexGfx {
public:
    bool IsUnique() override { return false; }
    void GetExtent(int& w, int& h, int& d) override { w = h = d = 0; }
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float phase) override { return 100 + static_cast<int>(std::lround(phase * 10)); }
    void Goto(float) override {}
    void PlayFrom(float) override {}
};

// Gives engine textures a definition without any graphics object. The test places its own objects
// in the scene's texture table, so what the driver receives depends on that table alone.
class NoTexDef final : public v3d_CEngTexDef {
public:
    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv*) override { out = nullptr; }
    void GetExtent(int& w, int& h, int& d) override { w = h = d = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
};

/// A light that enlists itself for every lit job and inserts its record there.
class LightJob final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit LightJob(float weight) : m_weight(weight) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return this; }
    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob*,
                                    v3d_CEngRenderList& list) override {
        // Counts how often the light was offered to a lit job, which lets a test tell a light that
        // was rejected beforehand from one that was enlisted.
        ++enlisted;
        EngUtil_AddKeyedPass(list, lightJob, this, 0, 0, 0);
        return value;
    }
    // Two jobs meet here: the entry's job is the light's own and gives the position, while the lit
    // job receives the record. The array grows from the job context's memory stack, so the record
    // is only good as long as that stack's frame.
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override {
        v3d_CDrvGfxLight light;
        light.position = entry.job->transf.t;
        light.weight = m_weight;
        litJob->lights.PushBack(*litJob->jobCtx->memStack, light);
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue value) override { return value; }

    int enlisted = 0;

private:
    float m_weight;
};

class JobOpsTest : public ::testing::Test {
protected:
    // The stack's frame stays open for the whole test, so jobs from several contexts can be used
    // side by side. It is closed in the destructor's body, while the scene still exists.
    JobOpsTest() : gfx(new GfxRecorder), scene(gfx.Get()) { scene.stack->BeginFrame(); }
    ~JobOpsTest() override { scene.stack->EndFrame(); }

    // Each call makes a new context and replaces the stored one. Tests therefore change the view
    // first and call this afterwards, and a job obtained earlier stays with its earlier context.
    v3d_CEngRenderJobCtx& JobCtx() {
        jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), &frame, nullptr, &view);
        return *jobCtx;
    }
    v3d_CEngRenderJob& JobOf(int instId) { return *EngUtil_GetRenderJob(JobCtx(), instId); }

    v3d_CUtilPtr<GfxRecorder> gfx;
    RenderScene scene;
    v3d_CEngViewRec view = MakeView();
    v3d_CEngRenderFrame frame;
    v3d_CEngRenderJobCtx* jobCtx = nullptr;
};

TEST_F(JobOpsTest, TexturesAreFetchedOnceAtTheirModesPhases) {
    const int id = scene.AddInstAt("n", 0, 0, 10, scene.MakeShader());
    v3d_CUtilPtr<v3d_CEngTexDef> def(new NoTexDef);
    std::vector<v3d_CUtilPtr<v3d_CEngTex>> texs;
    for (int i = 0; i < 3; ++i) texs.push_back(scene.state->NewTexFromDef("scene", def.Get()));
    // The table is indexed by texture id, so it needs room for the ids handed out above. The third
    // texture's entry is left empty on purpose.
    scene.access->textures.resize(10);
    scene.access->textures[texs[0]->GetId()] = new PhaseTex;
    scene.access->textures[texs[1]->GetId()] = new PhaseTex;
    v3d_CUtilPtr<v3d_CEngMode> mode = scene.state->NewMode("scene", "m");
    mode->JumpPhase(0.5f);
    v3d_CEngInst& inst = scene.Inst(id);
    inst.SetTexCount(3);
    for (int i = 0; i < 3; ++i) inst.SetTexAt(i, texs[i].Get());
    // One mode for three textures: only index 0 has a mode to take its phase from.
    inst.SetTexModeCount(1);
    inst.SetTexModeAt(0, mode.Get());

    v3d_CEngRenderJob& job = JobOf(id);
    EngUtil_JobFetchTextures(job);
    ASSERT_EQ(job.texCount, 3);
    // The first at its mode's phase, the second without a mode at 0, the third without graphics object.
    EXPECT_EQ(std::vector<int>(job.texIds, job.texIds + 3), (std::vector<int>{105, 100, 0}));
    // A second fetch that looked at the mode again would give 100 + 2 = 102 instead of 105.
    mode->JumpPhase(0.2f);
    EngUtil_JobFetchTextures(job);
    EXPECT_EQ(job.texIds[0], 105) << "fetched once per job";
    scene.access->textures.clear();
}

TEST_F(JobOpsTest, BindingPicksTheVariantsTextureOrFallsBackToTheDefaults) {
    // The table maps a variant to an index into the ids: variant 0 reads 1 and so picks the second
    // id, 12. In the last case variant 1 does have an entry, but there are no ids and the
    // binding's default is 0, which leaves the context's 77.
    const int variants[2] = {1, 0};
    const int ids[2] = {11, 12};
    const struct {
        v3d_CDrvGfxTexBinding binding;
        int variant;
        int stage0;
    } cases[] = {
        {{{}, ids, 0}, 5, 11},        // no variant table: the first texture
        {{variants, ids, 0}, 0, 12},  // the table's entry for the variant
        {{variants, ids, 9}, 5, 9},   // a variant outside the table: the binding's default
        {{variants, {}, 0}, 1, 77},   // neither: the job context's default
    };
    for (const auto& c : cases) {
        v3d_CEngRenderJobCtx& ctx = JobCtx();
        // Cleared after the context is made, so that only the calls of the binding itself are
        // compared.
        gfx->calls.clear();
        EngUtil_JobBindTextures(ctx, c.variant, {&c.binding, 1});
        EXPECT_EQ(gfx->calls, std::vector<std::string>{"SetTex(0, " + std::to_string(c.stage0) + ")"}) << c.variant;
    }
}

TEST_F(JobOpsTest, PhasesComeFromTheModeOrFromTheHashedInstanceClock) {
    const int id = scene.AddInstAt("n", 0, 0, 10, scene.MakeShader());
    v3d_CUtilPtr<v3d_CEngMode> mode = scene.state->NewMode("scene", "m");
    mode->JumpPhase(0.25f);
    scene.Inst(id).SetAnimModeCount(1);
    scene.Inst(id).SetAnimModeAt(0, mode.Get());
    const v3d_CEngRenderJob& job = JobOf(id);
    // A valid mode index decides alone; the other two arguments, 3 and 0.9, have no effect on the
    // result.
    EXPECT_FLOAT_EQ(EngUtil_InstModePhase(job, 0, 3, 0.9f), 0.25f);
    // Without a mode, a zero third argument returns the last argument unchanged.
    EXPECT_FLOAT_EQ(EngUtil_InstModePhase(job, -1, 0, 0.9f), 0.9f);
    // At local time 0: hash(id) x 2^-31 alone.
    EXPECT_FLOAT_EQ(
        EngUtil_InstModePhase(job, -1, 2, 0.9f),
        static_cast<float>(static_cast<double>(EngUtil_Hash(static_cast<std::uint32_t>(id))) / 2147483648.0));
}

TEST_F(JobOpsTest, LightsAreThoseWhoseBoundMeetsTheJobs) {
    const int lit = scene.AddInstAt("lit", 0, 0, 1.6f, scene.MakeShader());
    const auto lightKind = static_cast<std::uint32_t>(v3d_EngKind::Light);
    // Behind the near plane, reaching the lit box; and far away.
    const int behind = scene.AddInstAt("behind", 0, 0, -1, scene.MakeShader(lightKind, 1.7f));
    const int far = scene.AddInstAt("far", 0, 0, 40, scene.MakeShader(lightKind, 1.7f));
    // Plain pointers are kept beside the table entries so that the counters can be read at the
    // end.
    auto* near = new LightJob(2);
    auto* away = new LightJob(1);
    scene.access->shaders.resize(10);
    scene.access->shaders[behind] = near;
    scene.access->shaders[far] = away;
    v3d_CUtilPtr<v3d_CEngRenderStat> stat(new v3d_CEngRenderStat);
    view.stat = stat.Get();

    for (const bool noFrustum : {false, true}) {
        v3d_CEngRenderJob& job = JobOf(lit);
        // Called too early, the collection must leave the job unmarked; otherwise the proper call
        // after the pose query would be taken for a repeat and find no lights.
        EXPECT_EQ(EngUtil_JobCollectLights(job, nullptr, noFrustum), nullptr);
        EXPECT_FALSE(job.lightsCollected) << "nothing without the pose and geometry";
        EngUtil_JobEnsurePoseQuery(job);
        ASSERT_NE(job.plainGeom, nullptr);
        EngUtil_JobCollectLights(job, nullptr, noFrustum);
        // The repeat must change nothing: in the second round a fresh collection would raise the
        // effect counter from 1 to 2.
        EngUtil_JobCollectLights(job, nullptr, noFrustum);
        EXPECT_EQ(job.lights.GetCount(), noFrustum ? 1 : 0) << "the frustum takes the light behind the camera";
        EXPECT_EQ(stat->counters.effect, noFrustum ? 1 : 0) << "collected once";
        // The statistics object is shared by both rounds, so it is emptied to let the second count
        // from zero.
        stat->Clear();
    }
    // The total over both rounds is 1: the frustum keeps the light out of the first, and the
    // second enlists it once despite two calls.
    EXPECT_EQ(near->enlisted, 1);
    EXPECT_EQ(away->enlisted, 0);
}

TEST_F(JobOpsTest, FogOrderValueAndCameraPosition) {
    view.fogDensity = 0.5f;
    view.fogColour = {0.25f, 0.5f, 1};
    // The black flag replaces the colour with zeros but keeps the density, and disabled fog is
    // cleared explicitly rather than left as it was.
    const struct {
        bool enabled, black;
        const char* call;
    } fogs[] = {
        {true, false, "SetFog(0.5, (0.25 0.5 1))"}, {true, true, "SetFog(0.5, (0 0 0))"}, {false, false, "ClearFog()"}};
    for (const auto& f : fogs) {
        v3d_CEngRenderJobCtx& ctx = JobCtx();
        gfx->calls.clear();
        EngUtil_JobSetFog(ctx, f.enabled, f.black);
        EXPECT_EQ(gfx->calls, std::vector<std::string>{f.call});
    }
    // Zero density counts as no fog, even when the caller enables it.
    view.fogDensity = 0;
    v3d_CEngRenderJobCtx& noFog = JobCtx();
    gfx->calls.clear();
    EngUtil_JobSetFog(noFog, true, false);
    EXPECT_EQ(gfx->calls, std::vector<std::string>{"ClearFog()"});

    const int id = scene.AddInstAt("n", 3, 0, 4, scene.MakeShader());
    v3d_CEngRenderJob& job = JobOf(id);
    // 3 x 3 + 0 x 0 + 4 x 4 = 25, with no square root taken.
    EXPECT_FLOAT_EQ(EngUtil_JobOrderValue(job), 25) << "squared distance under perspective";
    view.proj = v3d_EngMakeProjMatrix(true, 10, 10, 0, 0, 1, 100);
    // Only the z of 4 counts here; the sideways offset of 3 drops out. The job is fetched anew so
    // that it belongs to a context made after the projection changed.
    EXPECT_FLOAT_EQ(EngUtil_JobOrderValue(JobOf(id)), 4) << "depth under an orthographic projection";

    EngUtil_JobSetupCamera(job);
    // The viewer at the origin, seen from an unrotated instance at (3, 0, 4), is at the negated
    // position, with 1 as the fourth component.
    EXPECT_EQ(EngUtil_JobCameraPos(), (v3d_CUtilVec4<float>{-3, 0, -4, 1}));
    EXPECT_EQ(gfx->calls.back(),
              "SetTransf(1, 0, " + GfxRecorder::Text(v3d_UtilMat4x4FromTranslQuat({{3, 0, 4}, {0, 0, 0, 1}})) + ")");
}

TEST_F(JobOpsTest, TheIdleUpdateReachesTheInstancesUpdatedEveryFrame) {
    const PassList passes;
    v3d_CEngShader* shader = scene.MakeShader();
    const int every = scene.AddInstAt("every", 0, 0, -50, shader);
    const int plain = scene.AddInstAt("plain", 0, 0, 10, shader);
    // The kind bit on the instance is what selects it: both instances share one shader, and this
    // one lies behind the viewer.
    scene.Inst(every).SetKindBase(static_cast<int>(v3d_EngKind::UpdateEveryFrame));
    PassShader& a = scene.Paint(every, "every", passes);
    PassShader& b = scene.Paint(plain, "plain", passes);
    EngUtil_UpdateIdleShaders(scene.access.Get());
    EXPECT_EQ(a.idleJobs, std::vector<int>{every}) << "wherever it is, out of view too";
    EXPECT_TRUE(b.idleJobs.empty());
}

// A visibility cell whose model hides everything from any viewer.
struct Cell {
    v3d_CUtilPtr<TestModelDef> def{
        new TestModelDef(TestMesh::Box({-1, -1, -1}, {1, 1, 1}), v3d_EngModelMethod::VisibCell)};
    // Filled in by the test, because the model has to be made by the scene's state.
    v3d_CUtilPtr<v3d_CEngModel> model;
};

TEST_F(JobOpsTest, ACellMetOnTheWayJudgesEveryLaterBox) {
    Cell cell;
    cell.def->hidesAll = true;
    cell.model = scene.state->NewModelFromDef("scene", cell.def.Get());
    const int cellId = scene.AddInstAt("cell", 0, 0, 5, scene.MakeShader(0));
    scene.Inst(cellId).SetModel(cell.model.Get());
    const int other = scene.AddInstAt("other", 0, 0, 20, scene.MakeShader());

    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStdVisib visib(*scene.stack, *scene.state, {0, 0, 0}, &ids);
    EXPECT_EQ(visib.GetKindMask(), static_cast<std::uint32_t>(v3d_EngKind::VisibCell));
    // The answer depends on the instances processed so far, so the same box is asked about before
    // and after the cell.
    EXPECT_TRUE(visib.TestBox(0, {0, 0, 20}, {1, 1, 1}));
    visib.ProcessInst(other);
    EXPECT_TRUE(visib.TestBox(0, {0, 0, 20}, {1, 1, 1})) << "an instance that is no cell hides nothing";
    visib.ProcessInst(cellId);
    EXPECT_FALSE(visib.TestBox(0, {0, 0, 20}, {1, 1, 1}));
    EXPECT_FALSE(visib.TestOrientedBox(0, {0, 0, 20}, {0, 0, 0, 1}, {1, 1, 1}));
    // Both instances are listed in the order they were processed, whether or not they hide
    // anything.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{other, cellId}));
    EXPECT_FLOAT_EQ(visib.GetBoxPriority(0, {}, {1, -3, 2}), -3);
    // The quaternion has length 2, so the result is the plain box's -3 times the squared length:
    // -3 x 4 = -12.
    EXPECT_FLOAT_EQ(visib.GetOrientedBoxPriority(0, {}, {0, 0, 0, 2}, {1, -3, 2}), -12);

    // A light collecting visibility tests takes the cell's test for a viewer at the light.
    v3d_CUtilMemStackArray<v3d_EngTreeHandle> visited;
    v3d_CUtilMemStackArray<int> lit;
    // The light sits at z = 3 with a range of 5. The box at 5 begins at z = 4, a distance of 1.
    // The box at 10 begins at 9, a distance of 6, and is out of range. The box at -1 ends at 0, a
    // distance of 3, so only the frustum can refuse it.
    v3d_CEngUtilEnumJobStdLight light(JobCtx(), {0, 0, 3}, 5, nullptr, true, &visited, &lit);
    EXPECT_TRUE(light.TestBox(0, {0, 0, 5}, {1, 1, 1}));
    EXPECT_FALSE(light.TestBox(0, {0, 0, 10}, {1, 1, 1})) << "beyond the range";
    EXPECT_FALSE(light.TestBox(0, {0, 0, -1}, {1, 1, 1})) << "in range but outside the job context's frustum";
    // Nodes and entries go into the same list in the order visited, while processed instances go
    // into the other one.
    light.VisitNode(7);
    light.VisitEntry(8);
    light.ProcessInst(cellId);
    // The same box passed before the cell was processed, so the refusal comes from the cell's test
    // and not from range or frustum.
    EXPECT_FALSE(light.TestBox(0, {0, 0, 5}, {1, 1, 1}));
    EXPECT_EQ(std::vector<v3d_EngTreeHandle>(visited.begin(), visited.end()), (std::vector<v3d_EngTreeHandle>{7, 8}));
    EXPECT_EQ(std::vector<int>(lit.begin(), lit.end()), std::vector<int>{cellId});
    // The squared distance from the light to the nearest point of the box: the near face is at 10
    // - 1 = 9, which is 6 away from z = 3, and 6 x 6 = 36.
    EXPECT_FLOAT_EQ(light.GetBoxPriority(0, {0, 0, 10}, {1, 1, 1}), 36);
}

}  // namespace
