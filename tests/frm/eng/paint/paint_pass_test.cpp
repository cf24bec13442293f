// Paint passes at draw time over the recording driver: which driver calls a pass makes, which it
// makes only when the running value changes, how it builds and reuses batches, and the geometry it
// hands the driver for skinned meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/access_gfx.h"
#include "eng/space/skinning.h"
#include "frm/eng/paint/given_attr_chan.h"
#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/paint/paint_inst.h"
#include "frm/eng/paint/paint_util.h"
#include "util/mem/mem_stack.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Transf = v3d_CUtilTranslQuat<float>;

/// The allocator, and nothing else, of a graphics access.
class StackAccess final : public v3d_CEngAccessGfxInt {
public:
    explicit StackAccess(v3d_CUtilMemStack& stack) : m_stack(stack) {}
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return &m_stack; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    v3d_CEngTexGfx* GetTexGfx(int) override { return nullptr; }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return 0; }

private:
    v3d_CUtilMemStack& m_stack;
};

/// A quad of two triangles in two draw groups (one triangle each), optionally on one bone that moves it.
struct TestGeom {
    // The triangles (0, 1, 2) and (2, 1, 3) share the edge between vertices 1 and 2 and wind the
    // same way. The group counts must add up to the number of indices, 3 + 3 = 6. Having two
    // groups is why the tests below expect two Paint calls per pass.
    TestGeom() {
        points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        indices = {0, 1, 2, 2, 1, 3};
        groupIndexCounts = {3, 3};
    }

    /// Stamped as uploadable data unless transient.
    v3d_CEngModelMesh Mesh(bool stamped = true) const {
        // The result points into this object's vectors for points, pose and weights, so it must
        // not outlive the geometry, and a later Skin call can change or invalidate what it refers
        // to.
        v3d_CEngModelMesh m;
        m.name = "quad";
        m.purpose = v3d_EngModelPurpose::Paint;
        m.vertexCount = static_cast<int>(points.size());
        m.indices = indices;
        m.familyIndexCounts = groupIndexCounts;
        m.points.data = points.data();
        if (stamped) {
            // The number and the owner are the same on each call, so two meshes made from one
            // TestGeom carry equal stamps and can share batches. Indices, points and weights use
            // 1, 2 and 3; a test that stamps another stream needs a number of its own.
            m.indexId = {1, owner.Get(), 0};
            m.points.id = {2, owner.Get(), 0};
        }
        // Before Skin has been called the weights are empty, and the mesh then has no bones at
        // all.
        if (!weights.empty()) {
            m.boneCount = static_cast<int>(pose.size());
            m.boneTransforms = pose.data();
            m.boneWeights.data = weights.data();
            m.boneWeights.id = {3, owner.Get(), 0};
            m.boneIndices = boneIndices;
            m.packetVertexCounts = packetVertexCounts;
            m.packetIndexCounts = packetIndexCounts;
            m.packetBoneIndexCounts = packetBoneIndexCounts;
        }
        return m;
    }
    /// Every vertex fully on bone 0, posed by the transform.
    void Skin(const Transf& bone) {
        // A weight of 1 in the first place and 0 elsewhere makes a vertex follow one bone
        // completely, so a translation of the bone moves the points by exactly that amount.
        weights.assign(points.size(), Vec4{1, 0, 0, 0});
        // Calling Skin again replaces the pose without touching any stamp, so to the batches the
        // geometry stays the same while its bones move.
        pose = {bone};
        boneIndices = {0};
        // One packet covers the whole quad: 4 vertices, 6 indices and 1 bone. These counts have to
        // follow if the quad changes.
        packetVertexCounts = {4};
        packetIndexCounts = {6};
        packetBoneIndexCounts = {1};
    }

    // Serves purely as an identity for the stamps; a second TestGeom would have another owner and
    // so would not share batches with this one.
    v3d_CUtilPtr<v3d_CUtilPtrBase> owner = new v3d_CUtilPtrBase;
    std::vector<Vec3> points;
    std::vector<std::uint16_t> indices;
    std::vector<std::int32_t> groupIndexCounts;
    std::vector<Vec4> weights;
    std::vector<Transf> pose;
    std::vector<std::uint16_t> boneIndices, packetVertexCounts, packetIndexCounts, packetBoneIndexCounts;
};

/// A job in a job context of the recording driver, inside an open allocator frame.
class PassFixture : public ::testing::Test {
protected:
    PassFixture() {
        gfxEnv->gfxEng = gfx;
        // Differs from the 3 that the state block test puts into the job context, so its expected
        // SetStencil line shows which of the two values the pass takes.
        view.stencilFunc = 7;
        jobCtx.memStack = stack.Get();
        jobCtx.view = &view;
        jobCtx.gfx = gfx.Get();
        jobCtx.gfxEnv = gfxEnv.Get();
        jobCtx.defaultTexId = 77;
        // The job and its context are linked by plain pointers to members of this fixture. A test
        // that clears one of them has to put it back before drawing again.
        job.jobCtx = &jobCtx;
        job.gfxAccess = &access;
        // Lights, parameters and skinned vertices that the tests allocate from this stack stay
        // usable until the destructor ends the frame.
        stack->BeginFrame();
    }
    // A destructor's body runs before the members are destroyed, so the allocator is still there
    // to close its frame.
    ~PassFixture() override { stack->EndFrame(); }

    /// The per-instance variant of the "passes" of a text, on the recording driver.
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> Variant(std::string_view passes) {
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(passes);
        v3d_CUtilQlmChunkArray chunks;
        v3d_CUtilQlmExtract(msgs.Handler(), chunk).ExtractChunkArray(chunks, "passes", true);
        // The definition and the graphics side are kept in members, which a second call in the
        // same test replaces. Read `def` and `variantGfx` before building another variant.
        def = new v3d_CEngUtilPaintVariantDef(shaderEnv.Get(), "test.sdr#glass", chunks);
        // The message is evaluated only when the check fails, that is with at least one error
        // present, so index 0 exists.
        EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
        variantGfx = new v3d_CEngUtilPaintVariantGfx(nullptr, gfxEnv.Get(), def.Get());
        return new v3d_CEngUtilPaintVariantInst(variantGfx.Get());
    }

    /// The calls a step made, with matrices shortened to their first element.
    std::vector<std::string> CallsOf(const std::function<void()>& step) {
        // Clearing first means that `gfx->calls` afterwards holds this step's calls alone. Several
        // tests ignore the returned list and look at the recorder directly after this call.
        gfx->calls.clear();
        step();
        std::vector<std::string> out;
        // Works on copies, so the recorder keeps the full matrices for tests that need more than
        // the first element.
        for (std::string call : gfx->calls) {
            // The text is cut at the first space after the bracket: "SetTransf(3, 0, [1 0 0 2 ..."
            // becomes "SetTransf(3, 0, [1 ...])".
            const std::size_t open = call.find('[');
            if (call.starts_with("SetTransf(") && open != std::string::npos)
                call = call.substr(0, call.find(' ', open)) + " ...])";
            out.push_back(call);
        }
        return out;
    }

    // Lights differ in x alone, so a recorded light tells by its position which one was chosen.
    void AddLight(float x) {
        v3d_CDrvGfxLight light;
        light.position = {x, 0, 0};
        light.colour = {1, 1, 1};
        light.range = 10;
        job.lights.PushBack(*stack, light);
    }

    MsgRecorder msgs;
    // Needs the recorder's handler, so `msgs` has to be declared above it.
    v3d_CUtilPtr<FakeShaderEnv> shaderEnv = new FakeShaderEnv(msgs.Handler());
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv = new v3d_CEngGfxEnv;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    // Keeps a reference to the allocator, so `stack` must stay declared before this member: it is
    // then created earlier and destroyed later.
    StackAccess access{*stack};
    v3d_CEngViewRec view;
    v3d_CEngRenderJobCtx jobCtx;
    v3d_CEngRenderJob job;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> def;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variantGfx;
    TestGeom geom;
};

// Values are picked so that they can be told apart in the recorded calls: the texture is 9, the
// texture matrix starts with 2, and alpha 0.5 joins color 1.0 0.5 0.25 to give the material colour
// (1 0.5 0.25 0.5).
constexpr std::string_view kFullPass = R"(passes { method_mask 0x100000 key_group 5
    paint_mode "line" paint_ext 2.0 cull_mode "back" depth_test "less" depth_write 0 alpha_write 1 depth_bias 2
    fog_enable 1 blend_mode_src "src_alpha" blend_mode_dest "inv_src_alpha" alpha 0.5 color 1.0 0.5 0.25
    alpha_test "greater" alpha_ref 0.25 material { diffuse 1.0 1.0 1.0 specexp 8.0 }
    shaderprog "prog7" prog_param_slot_array 1 5
    samplers { tex_channel_type "test.texchan" tex_channel_param { id 9 } filter_mode_mag "pick" wrap_mode_y "clamp" }
    attr_channels { type "test.attrchan" param { scale 2.0 } } })";

TEST_F(PassFixture, APassSetsItsStateBlockOnlyWhenTheRunningValueChanges) {
    const auto variant = Variant(kFullPass);
    view.mirrored = true;
    // Adds to the pass's own depth_bias of 2, which gives the 12 expected below.
    view.depthBias = 10;
    jobCtx.fogDensity = 0.5f;
    jobCtx.fogColour = {0.25f, 0.5f, 1};
    jobCtx.stencilFunc = 3;
    jobCtx.stencilRef = 1;
    jobCtx.stencilMask = 255;
    // Fills slot 0, so that slot 1 of the pass's parameter list has to pick the second vector. The
    // table ends there, which leaves slot 5 outside it.
    job.params.vectors.PushBack(*stack, Vec4{9, 9, 9, 9});
    job.params.vectors.PushBack(*stack, Vec4{1, 2, 3, 4});
    AddLight(1);
    AddLight(2);
    // Gives the mesh one bone and with it the SetTransf(3, 0, ...) call. A pure translation has 1
    // as its first element, which is what remains of the shortened matrix.
    geom.Skin(Transf{{1, 2, 3}, {0, 0, 0, 1}});
    const v3d_CEngModelMesh mesh = geom.Mesh();

    // Null means that no pass has set its state yet. SetupPass returns the new running value,
    // which the caller passes to the next call.
    v3d_EngPerformValue value = nullptr;
    const std::vector<std::string> first = CallsOf([&] { value = variant->SetupPass(0, &job, &mesh, value); });
    EXPECT_EQ(value, def->passes[0].Get());
    // The pass's steps in order, values from the text above.
    const std::vector<std::string> stateBlock = {
        "SetFillMode(1)",
        "SetPaintExt(2)",
        "SetCullMode(2)",  // back, swapped by the mirror
        "SetDepthFunc(2)",
        "SetDepthWrite(false)",
        "SetAlphaWrite(true)",
        "SetDepthTest(true)",
        "SetDepthBias(12)",
        "SetStencil(255, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0)",
        "SetFog(0.5, (0.25 0.5 1))",
        "SetBlend(2, 3)",
        "SetAlphaTest(4, 0.25)",
        "SetMaterialColor((1 0.5 0.25 0.5))",
    };
    // These calls are made on each draw, whatever the running value is. SetMaterialColor is in
    // both lists, so the first draw makes it twice. The last four lines are the two draw groups,
    // each binding its texture before painting.
    const std::vector<std::string> perJob = {
        "SetProgParam([(1 2 3 4) (0 0 0 0)])",  // slot 5 lies outside the job's table
        "SetMaterialColor((1 0.5 0.25 0.5))",
        "SetTransf(3, 0, [1 ...])",
        "SetLights([(1 0 0)(1 1 1)10 (2 0 0)(1 1 1)10])",
        "SetMaterial((0 0 0), (1 1 1), (0 0 0), (0 0 0), 8, 0.5)",
        "SetTexFilter(0, 5, 0)",
        "SetTexAddress(0, 0, 1, 0)",
        "ResetTex(1)",
        "SetTransf(2, 0, [2 ...])",
        "SetTex(0, 9)",
        "Paint(",
        "SetTex(0, 9)",
        "Paint(",
    };
    std::vector<std::string> expected = stateBlock;
    expected.insert(expected.end(), perJob.begin(), perJob.end());
    // Must stop the test on a mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(first.size(), expected.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The rest of a Paint line describes the whole draw record, so just its name and program
        // id are compared here.
        if (expected[i].starts_with("Paint(")) {
            EXPECT_TRUE(first[i].starts_with("Paint({name=quad prog=7")) << first[i];
        } else {
            EXPECT_EQ(first[i], expected[i]);
        }
    }

    // The value handed in is now this pass itself, so the state block is skipped: 13 calls remain
    // of the 26 made at first.
    const std::vector<std::string> second = CallsOf([&] { value = variant->SetupPass(0, &job, &mesh, value); });
    ASSERT_EQ(second.size(), perJob.size());
    for (std::size_t i = 0; i < second.size(); ++i) {
        if (!perJob[i].starts_with("Paint(")) {
            EXPECT_EQ(second[i], perJob[i]);
        }
    }

    // A fresh running value (another job context drew between) sets the block again.
    EXPECT_EQ(CallsOf([&] { variant->SetupPass(0, &job, &mesh, nullptr); }).size(), expected.size());
}

TEST_F(PassFixture, LightSlotsMaterialsAndParameterSlotsChooseWhatIsSet) {
    // Pass 0 asks for a light beyond the two that exist and pass 1 for the second one. Pass 2
    // switches its material off and pass 3 has none, which leads both to ClearLights.
    const auto variant = Variant(R"(passes
        { key_group 1 light_param_slot 2 material { } samplers attr_channels }
        { key_group 1 light_param_slot 1 material { } alpha_param_slot 3 samplers attr_channels }
        { key_group 1 material { enable 0 } samplers attr_channels }
        { key_group 1 samplers attr_channels { type "test.attrchan" param { } } })");
    AddLight(1);
    AddLight(2);
    const v3d_CEngModelMesh mesh = geom.Mesh();
    const auto callsOfPass = [&](int index) {
        // A null running value makes the passes independent of the order in which they are tried
        // here.
        return CallsOf([&] { variant->SetupPass(index, &job, &mesh, nullptr); });
    };
    // Checks that a call occurs, not where or how often.
    const auto has = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };

    std::vector<std::string> calls = callsOfPass(0);
    EXPECT_TRUE(has(calls, "SetLights([])")) << "light 2 of two lights";
    // An empty material block still counts as a material: its colours are zero and its alpha is 1.
    EXPECT_TRUE(has(calls, "SetMaterial((0 0 0), (0 0 0), (0 0 0), (0 0 0), 0, 1)"));

    calls = callsOfPass(1);
    // Slot 1 counts from 0 and so selects the light at x = 2, alone.
    EXPECT_TRUE(has(calls, "SetLights([(2 0 0)(1 1 1)10])"));
    EXPECT_TRUE(has(calls, "SetProgParam([])")) << "no program: parameters cleared";
    EXPECT_TRUE(has(calls, "SetMaterialColor((1 1 1 0))")) << "an alpha slot outside the table gives 0";
    EXPECT_TRUE(has(calls, "SetMaterial((0 0 0), (0 0 0), (0 0 0), (0 0 0), 0, 0)"));

    calls = callsOfPass(2);
    EXPECT_TRUE(has(calls, "ClearLights()"));
    EXPECT_FALSE(has(calls, "SetLights([])"));

    // The channel has an empty parameter block and therefore scale 1, so the matrix stays an
    // identity.
    calls = callsOfPass(3);
    EXPECT_TRUE(has(calls, "ResetTransf(2, 0)")) << "an identity texture matrix resets the stage's";
    EXPECT_TRUE(has(calls, "ResetTex(0)"));
    EXPECT_TRUE(has(calls, "ClearLights()"));
}

TEST_F(PassFixture, NeedsMethodsAndKeyGroupsComeFromTheDefinitions) {
    // The "needs" field goes to the fake texture channel, which reports it back; it is where the
    // bit 0x1 below comes from.
    const auto variant = Variant(R"(passes
        { method_mask 0x100000 key_group 23000 material { }
          samplers { tex_channel_type "test.texchan" tex_channel_param { needs 1 } } attr_channels }
        { method_mask 0x2 key_group 25000 samplers attr_channels })");
    // The variant reports the union over its passes, here 0x5 from the first and 0 from the
    // second.
    EXPECT_EQ(variant->GetNeeds(), 0x1 | 0x4);
    EXPECT_EQ(variant->GetPass(0)->GetNeeds(), 0x5);
    EXPECT_EQ(variant->GetPass(1)->GetNeeds(), 0);
    EXPECT_TRUE(variant->HasMethodBits(0x100000));
    EXPECT_FALSE(variant->HasMethodBits(0x40000));
    // One common bit is enough: the mask 0x3 meets 0x2 in the second bit although the first is not
    // set.
    EXPECT_TRUE(variant->PassHasMethodBits(1, 0x3));
    EXPECT_FALSE(variant->PassHasMethodBits(1, 0x100000));
    // An index outside the passes has no methods, even when asked with all bits set.
    EXPECT_FALSE(variant->PassHasMethodBits(2, 0xFFFFFFFF));
    EXPECT_FALSE(variant->PassHasMethodBits(-1, 0xFFFFFFFF));
    EXPECT_EQ(variant->GetPassKeyGroup(0), 23000);
    EXPECT_EQ(variant->GetPassKeyGroup(1), 25000);
    EXPECT_EQ(variant->GetPassKeyGroup(2), 0);
    // Index 2 is past the last pass, so the running value comes back unchanged.
    EXPECT_EQ(variant->SetupPass(2, &job, nullptr, def->passes[0].Get()), def->passes[0].Get());

    // A driver that cannot blend the program's bones, or none at all, asks for skinned geometry.
    gfx->progVertFlag = 2;
    EXPECT_EQ(Variant("passes { key_group 1 samplers attr_channels }")->GetNeeds(), 0x8);
    // Moves the flag off 2, so that the 0x8 below comes from the missing driver and not from the
    // flag.
    gfx->progVertFlag = 1;
    gfxEnv->gfxEng = nullptr;
    EXPECT_EQ(Variant("passes { key_group 1 samplers attr_channels }")->GetNeeds(), 0x8);
}

TEST_F(PassFixture, MissingPiecesDrawNothingAndKeepTheRunningValue) {
    const auto variant = Variant("passes { key_group 1 samplers attr_channels }");
    const v3d_CEngModelMesh mesh = geom.Mesh();
    // Its address serves as a running value that the variant under test could not have produced,
    // so getting it back shows that the pass did not replace it.
    const v3d_CEngPassDef other;
    const struct {
        const char* what;
        std::function<void()> breakIt;
    } cases[] = {
        {"no view", [&] { jobCtx.view = nullptr; }},
        {"no driver", [&] { jobCtx.gfx = nullptr; }},
        {"no allocator", [&] { jobCtx.memStack = nullptr; }},
        {"no job context", [&] { job.jobCtx = nullptr; }},
    };
    for (const auto& c : cases) {
        // The last case changes the job's pointer and not the context, so both the saved copy and
        // the pointer are restored after each round. Otherwise one missing piece would hide the
        // next.
        const v3d_CEngRenderJobCtx savedCtx = jobCtx;
        c.breakIt();
        const std::vector<std::string> calls =
            CallsOf([&] { EXPECT_EQ(variant->SetupPass(0, &job, &mesh, &other), &other); });
        EXPECT_TRUE(calls.empty()) << c.what;
        jobCtx = savedCtx;
        job.jobCtx = &jobCtx;
    }
    EXPECT_EQ(variant->SetupPass(0, &job, nullptr, &other), &other);
    EXPECT_EQ(variant->SetupPass(0, nullptr, &mesh, &other), &other);
    // With everything back in place the same call takes effect, which shows that the results above
    // were due to the missing pieces.
    EXPECT_EQ(variant->SetupPass(0, &job, &mesh, &other), def->passes[0].Get());
}

TEST_F(PassFixture, StreamsFollowTheDefinitionAndTheChannelsTakeTheirSetIndex) {
    // The first of the three channels is told to make no graphics side, which tests that numbering
    // skips it.
    const auto variant = Variant(R"(passes { key_group 1 use_vertex_normals 1 use_vertex_colors 1 samplers
        attr_channels { type "test.attrchan" param { gfx 0 } } { type "test.attrchan" param { } }
                      { type "test.attrchan" param { } } })");
    std::vector<Vec3> normals(4, Vec3{0, 0, 1});
    std::vector<Vec4> colours(4, Vec4{1, 1, 1, 1});
    geom.Skin(Transf::Identity());
    v3d_CEngModelMesh mesh = geom.Mesh();
    mesh.normals.data = normals.data();
    // Normals get a stamp while colours and bone subscripts stay without one, so the expected list
    // holds both static and transient streams.
    mesh.normals.id = {4, geom.owner.Get(), 0};
    mesh.colours.data = colours.data();
    std::vector<std::array<std::int32_t, 4>> slots(4);
    // The stream expects rows of four integers, which is how an array of std::array<int32, 4> lies
    // in memory: 16 bytes per vertex.
    mesh.boneSubscripts.data = reinterpret_cast<const std::int32_t(*)[4]>(slots.data());
    const float uv[8] = {};
    // The channel that makes no graphics side still has a definition, so the third channel is
    // found at index 2.
    ASSERT_EQ(shaderEnv->chans->attrDefs.size(), 3u);
    // Variant has already created the graphics side, so `made` has an entry to give data to before
    // the pass is drawn.
    shaderEnv->chans->attrDefs[2]->made[0]->data = uv;

    std::vector<std::string> streams;
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        // No batches were prepared, so the driver has to receive a record.
        ASSERT_NE(rec, nullptr);
        // The hook runs once per draw group, so without clearing the list would hold the streams
        // twice.
        streams.clear();
        // Each stream is written as "semantic:set/type/stride", followed by "/static" when it has
        // a source. "1:0/7/12/static" is thus the stamped positions with 12 bytes per vertex.
        for (const v3d_CDrvGfxStream& s : rec->streams)
            streams.push_back(std::to_string(int(s.semantic)) + ":" + std::to_string(s.setIndex) + "/" +
                              std::to_string(int(s.type)) + "/" + std::to_string(s.stride) +
                              (s.source != nullptr ? "/static" : ""));
    };
    variant->SetupPass(0, &job, &mesh, nullptr);
    // The channel that made no graphics side takes no set index; the others take 0 and 1.
    const std::vector<std::string> expected = {"1:0/7/12/static", "3:0/7/12/static", "2:0/8/16", "4:0/8/16/static",
                                               "5:0/4/16",        "0:0/6/8",         "0:1/6/8"};
    EXPECT_EQ(streams, expected);
    // The channel is asked for as many entries as the mesh has vertices, not indices.
    EXPECT_EQ(shaderEnv->chans->attrDefs[2]->made[0]->lastVertexCount, 4);
}

TEST_F(PassFixture, SimpleShadowGeometryDrawsItsFiveOwnStreams) {
    const auto variant = Variant(R"(passes { key_group 1 use_vertex_normals 1 samplers
        attr_channels { type "test.attrchan" param { } } })");
    std::vector<Vec4> seal(4);
    std::vector<std::array<std::int32_t, 4>> sealIdx(4);
    // Normals and a texture channel are requested by the pass, yet neither may show up among the
    // streams of this purpose.
    v3d_CEngModelMesh mesh = geom.Mesh();
    mesh.purpose = v3d_EngModelPurpose::SimpleShadow;
    // One array can serve several streams, as the test looks at their layout and never at their
    // contents.
    for (auto& s : mesh.bonesealPoints) s.data = seal.data();
    for (auto& s : mesh.bonesealIndices) s.data = reinterpret_cast<const std::int32_t(*)[4]>(sealIdx.data());
    std::string painted;
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        if (rec != nullptr) painted = GfxRecorder::DescribeDrawRec(*rec);
    };
    variant->SetupPass(0, &job, &mesh, nullptr);
    // The closing brackets on both sides make this an exact list: positions and the attribute
    // channel's stream must be absent.
    EXPECT_NE(painted.find("streams=[6:0/8/16 6:1/8/16 6:2/8/16 7:0/4/16 7:1/4/16]"), std::string::npos) << painted;
}

/// Batches that the test marks invalid by their position in the order made.
class ChoosyBatchMgr final : public v3d_CEngGfxBatchMgr {
public:
    class Batch final : public v3d_CEngGfxBatchObj {
    public:
        Batch(int id, bool valid) : m_id(id), m_valid(valid) {}
        int GetBatchId() override { return m_id; }
        bool IsValid() override { return m_valid; }

    private:
        int m_id;
        bool m_valid;
    };

    v3d_CUtilPtr<v3d_CEngGfxBatchObj> GetBatch(v3d_CEngGfxEnv*, const v3d_CDrvGfxDrawRec* rec) override {
        // Counted before the null check, so a request without a record also uses up a number.
        ++asked;
        if (rec == nullptr) return nullptr;
        const int n = asked;
        // The n-th request gets id 100 + n. With `invalid` at 2 the first batch is 101 and valid,
        // the second 102 and invalid; the default 0 matches none, as counting starts at 1.
        return new Batch(100 + n, invalid != n);
    }

    int asked = 0;
    int invalid = 0;
};

TEST_F(PassFixture, StampedGeometryIsBatchedOnceAndDrawnFromItsBatches) {
    const auto variant = Variant("passes { key_group 1 samplers attr_channels }");
    v3d_CUtilPtr<v3d_CEngUtilStdGfxBatchMgr> batchMgr = new v3d_CEngUtilStdGfxBatchMgr;
    const v3d_CEngModelMesh mesh = geom.Mesh();
    v3d_CEngRenderJob prepareJob;  // as the view context prepares: no job context
    prepareJob.gfxAccess = &access;
    variant->PrepareBatches(&prepareJob, &mesh, batchMgr.Get());
    EXPECT_EQ(gfx->CallsStartingWith("CreateBatch(").size(), 2u) << "one per draw group";

    for (int frame = 0; frame < 2; ++frame) {
        // Each frame's query gives a new record of the same data.
        const v3d_CEngModelMesh queried = geom.Mesh();
        const std::vector<std::string> calls = CallsOf([&] { variant->SetupPass(0, &job, &queried, nullptr); });
        const std::vector<std::string> paints = gfx->CallsStartingWith("Paint(");
        // A null record means that the driver draws from the batch alone; 1 and 2 are the batches
        // of the two draw groups.
        EXPECT_EQ(paints, (std::vector<std::string>{"Paint(null, 1)", "Paint(null, 2)"})) << "frame " << frame;
        EXPECT_TRUE(gfx->CallsStartingWith("CreateBatch(").empty()) << "frame " << frame;
    }
    // Preparing the same data again shares the batches; a cleared instance draws from records.
    gfx->calls.clear();
    // Same stamps and same manager, so no new batch may be created.
    variant->PrepareBatches(&prepareJob, &mesh, batchMgr.Get());
    EXPECT_TRUE(gfx->CallsStartingWith("CreateBatch(").empty());
    variant->ClearBatches();
    CallsOf([&] { variant->SetupPass(0, &job, &mesh, nullptr); });
    EXPECT_EQ(gfx->CallsStartingWith("Paint(")[0].substr(0, 12), "Paint({name=");
    // Batch id 0 goes with a draw that has no batch, and painting is the last thing a pass does.
    EXPECT_TRUE(gfx->calls.back().ends_with(", 0)"));
}

TEST_F(PassFixture, TransientDataIsNeverBatched) {
    // Colours have to be read by the pass, or the case with transient colours below would not
    // affect batching.
    const auto variant = Variant("passes { key_group 1 use_vertex_colors 1 samplers attr_channels }");
    v3d_CUtilPtr<v3d_CEngUtilStdGfxBatchMgr> batchMgr = new v3d_CEngUtilStdGfxBatchMgr;
    v3d_CEngRenderJob prepareJob;
    prepareJob.gfxAccess = &access;
    std::vector<Vec4> colours(4);
    const struct {
        const char* what;
        std::function<void(v3d_CEngModelMesh&)> change;
    } cases[] = {
        {"transient points", [](v3d_CEngModelMesh& m) { m.points.id = {}; }},
        {"transient indices", [](v3d_CEngModelMesh& m) { m.indexId = {}; }},
        {"transient colours read by the pass", [&](v3d_CEngModelMesh& m) { m.colours.data = colours.data(); }},
        {"no batch manager", [](v3d_CEngModelMesh&) {}},
        {"a tree query's purpose", [](v3d_CEngModelMesh& m) { m.purpose = v3d_EngModelPurpose::Collision; }},
    };
    for (const auto& c : cases) {
        // A fresh, fully stamped mesh per case keeps one change from leaking into the next.
        v3d_CEngModelMesh mesh = geom.Mesh();
        c.change(mesh);
        gfx->calls.clear();
        variant->PrepareBatches(&prepareJob, &mesh,
                                std::string(c.what) == "no batch manager" ? nullptr : batchMgr.Get());
        EXPECT_TRUE(gfx->CallsStartingWith("CreateBatch(").empty()) << c.what;
        // The variant is shared by the cases, so a set left by an earlier one would show up here
        // too.
        EXPECT_EQ(variant->GetPass(0)->GetBatchSetCount(), 0) << c.what;
        CallsOf([&] { variant->SetupPass(0, &job, &mesh, nullptr); });
        for (const std::string& paint : gfx->CallsStartingWith("Paint("))
            EXPECT_TRUE(paint.starts_with("Paint({") && paint.ends_with(", 0)")) << c.what << ": " << paint;
    }
}

TEST_F(PassFixture, AnInvalidBatchSetIsKeptAndDrawnWithRecordsAndItsBatches) {
    const auto variant = Variant("passes { key_group 1 samplers attr_channels }");
    ChoosyBatchMgr batchMgr;
    // Makes the batch of the second draw group the invalid one.
    batchMgr.invalid = 2;
    const v3d_CEngModelMesh mesh = geom.Mesh();
    v3d_CEngRenderJob prepareJob;
    prepareJob.gfxAccess = &access;
    variant->PrepareBatches(&prepareJob, &mesh, &batchMgr);
    // The set holds the batches of both groups, hence a count of 1 and not 2.
    EXPECT_EQ(variant->GetPass(0)->GetBatchSetCount(), 1);
    CallsOf([&] { variant->SetupPass(0, &job, &mesh, nullptr); });
    const std::vector<std::string> paints = gfx->CallsStartingWith("Paint(");
    ASSERT_EQ(paints.size(), 2u);
    // The first batch is valid, but it is drawn with a record too, because one invalid member
    // affects the whole set.
    EXPECT_TRUE(paints[0].starts_with("Paint({") && paints[0].ends_with(", 101)")) << paints[0];
    EXPECT_TRUE(paints[1].starts_with("Paint({") && paints[1].ends_with(", 102)")) << paints[1];
}

TEST_F(PassFixture, ASkinnedMeshChangesWithItsPose) {
    gfx->progVertFlag = 0;  // the driver cannot blend: the processor skins
    const auto variant = Variant("passes { key_group 1 samplers attr_channels }");
    ASSERT_TRUE(v3d_EngPaintHasNeeds(variant->GetNeeds(), v3d_EngPaintNeeds::SkinnedGeom));
    v3d_CUtilPtr<v3d_CEngUtilStdGfxBatchMgr> batchMgr = new v3d_CEngUtilStdGfxBatchMgr;

    std::vector<Vec3> drawn;
    bool blendStreams = false;
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        ASSERT_NE(rec, nullptr) << "skinned data is drawn from records";
        // The hook runs for both draw groups, and each record carries the complete vertex array,
        // so the last one is enough.
        drawn.clear();
        for (const v3d_CDrvGfxStream& s : rec->streams) {
            if (s.semantic == v3d_DrvGfxSemantic::Position) {
                const auto* p = static_cast<const Vec3*>(s.data);
                // Copied out, because the skinned vertices belong to the frame's allocator and not
                // to this test.
                drawn.assign(p, p + rec->vertexArrayLength);
            }
            // Accumulates over both poses, so a single blend stream in any draw makes the check at
            // the end fail.
            blendStreams = blendStreams || s.semantic == v3d_DrvGfxSemantic::BlendWeights;
        }
    };
    const auto drawAt = [&](const Vec3& offset) {
        geom.Skin(Transf{offset, {0, 0, 0, 1}});
        const v3d_CEngModelMesh plain = geom.Mesh();
        // The result is allocated on the fixture's stack and remains valid until the frame ends;
        // `plain` must live through the call.
        const v3d_CEngModelMesh* skinned = v3d_EngSkinGeometry(*stack, &plain);
        variant->PrepareBatches(&job, skinned, batchMgr.Get());
        variant->SetupPass(0, &job, skinned, nullptr);
        return drawn;
    };
    // The offset is added to each corner, so (1, 1, 0) becomes (1, 1, 5).
    EXPECT_EQ(drawAt({0, 0, 5}), (std::vector<Vec3>{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}}));
    // The z of 5 from the first pose must be gone: skinning starts from the rest points again and
    // not from the last result.
    EXPECT_EQ(drawAt({2, 0, 0}), (std::vector<Vec3>{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}}));
    EXPECT_FALSE(blendStreams) << "blended vertices are not blended again";
    // Nothing has cleared the recorder since the variant was built, so this covers both poses.
    EXPECT_TRUE(gfx->CallsStartingWith("CreateBatch(").empty());
}

TEST_F(PassFixture, ADriverThatBlendsGetsThePlainMeshWithBonesAndBatches) {
    const auto variant = Variant("passes { key_group 1 samplers attr_channels }");
    ASSERT_FALSE(v3d_EngPaintHasNeeds(variant->GetNeeds(), v3d_EngPaintNeeds::SkinnedGeom));
    v3d_CUtilPtr<v3d_CEngUtilStdGfxBatchMgr> batchMgr = new v3d_CEngUtilStdGfxBatchMgr;
    geom.Skin(Transf{{0, 0, 5}, {0, 0, 0, 1}});
    const v3d_CEngModelMesh rest = geom.Mesh();
    variant->PrepareBatches(&job, &rest, batchMgr.Get());
    const std::vector<std::string> created = gfx->CallsStartingWith("CreateBatch(");
    ASSERT_EQ(created.size(), 2u);
    // The weights are part of the batch because the driver does the blending. The pose is no
    // stream and so is not baked in.
    EXPECT_NE(created[0].find("streams=[1:0/7/12/static 4:0/8/16/static]"), std::string::npos) << created[0];

    // A new pose under the old stamps, so the batches made for the first pose have to serve this
    // one.
    geom.Skin(Transf{{2, 0, 0}, {0, 0, 0, 1}});
    const v3d_CEngModelMesh posed = geom.Mesh();
    const std::vector<std::string> calls = CallsOf([&] { variant->SetupPass(0, &job, &posed, nullptr); });
    // The translation's x is the fourth element of the matrix. This reads the recorder, since the
    // list returned by CallsOf has its matrices shortened.
    const std::vector<std::string> bones = gfx->CallsStartingWith("SetTransf(3, 0, [1 0 0 2 ");
    EXPECT_EQ(bones.size(), 1u) << "the pose reaches the driver as bone 0's transform";
    EXPECT_EQ(gfx->CallsStartingWith("Paint("), (std::vector<std::string>{"Paint(null, 1)", "Paint(null, 2)"}));
}

TEST_F(PassFixture, AVariantIsValidWhenItsProgramsAndSamplersAre) {
    const std::string sampler = R"({ tex_channel_type "test.texchan" tex_channel_param { } })";
    Variant("passes { key_group 1 attr_channels samplers " + sampler + " " + sampler + " }");
    // The limit is set after the variant was built and changed once more below, so validity has to
    // follow the driver's current count: two samplers fit into 2 but not into 1.
    gfx->samplerCount = 2;
    EXPECT_TRUE(variantGfx->IsValid());
    gfx->samplerCount = 1;
    EXPECT_FALSE(variantGfx->IsValid());
    // Replaces `variantGfx`. The first pass is fine, so the second pass's program alone makes the
    // variant invalid.
    Variant(R"(passes { key_group 1 samplers attr_channels } { key_group 1 shaderprog "bad" samplers attr_channels })");
    EXPECT_FALSE(variantGfx->IsValid());
    // One request from the first variant and two from the second: a pass without a program asks
    // the factory too, with an empty name.
    EXPECT_EQ(shaderEnv->progs->names, (std::vector<std::string>{"", "", "bad"}));
}

TEST_F(PassFixture, WithoutAProgramFactoryPassesDrawWithoutPrograms) {
    // Has to happen before Variant, which is where programs are requested.
    shaderEnv->progs = nullptr;
    const auto variant = Variant(R"(passes { key_group 1 shaderprog "prog7" prog_param_slot_array 0
        samplers attr_channels })");
    EXPECT_TRUE(variantGfx->IsValid());
    // Slot 0 is filled, so the empty parameter list below comes from the missing program and not
    // from a missing value.
    job.params.vectors.PushBack(*stack, Vec4{1, 2, 3, 4});
    const v3d_CEngModelMesh mesh = geom.Mesh();
    CallsOf([&] { variant->SetupPass(0, &job, &mesh, nullptr); });
    EXPECT_EQ(gfx->CallsStartingWith("SetProgParam("), std::vector<std::string>{"SetProgParam([])"});
    for (const std::string& paint : gfx->CallsStartingWith("Paint("))
        EXPECT_TRUE(paint.starts_with("Paint({name=quad prog=0"));
}

TEST_F(PassFixture, GivenChannelsParametersAndEmissiveColours) {
    v3d_CUtilPtr<v3d_CEngUtilGivenAttrChanGfx> given = new v3d_CEngUtilGivenAttrChanGfx;
    v3d_CUtilMat4x4<float> m;
    // Neither a matrix of its own nor a job is needed: the given channel leaves texture
    // coordinates as they are.
    given->GetTexMatrix(m, nullptr);
    EXPECT_EQ(m, v3d_CUtilMat4x4<float>::Identity());
    const float uv[2] = {};
    given->stream.type = v3d_DrvGfxElem::Float2;
    given->stream.stride = 8;
    given->stream.data = uv;
    given->stream.setIndex = 5;
    v3d_CDrvGfxStream out;
    // Differs from the 5 in the given stream, so the check below can tell a full copy from one
    // that spares the set index.
    out.setIndex = 3;
    given->GetStream(1, out, nullptr, nullptr);
    EXPECT_EQ(out.data, uv);
    EXPECT_EQ(out.stride, 8);
    EXPECT_EQ(out.setIndex, 3) << "the set index is the pass's";
    EXPECT_EQ(given->GetNeeds(), 0);

    const Vec4 table[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Index 1 is the last of two entries. Index 2 and index -1 fall outside the table and give the
    // third argument instead.
    EXPECT_EQ(EngUtil_JobParam(table, 1, {}), table[1]);
    EXPECT_EQ(EngUtil_JobParam(table, 2, Vec4{0, 0, 0, 9}), (Vec4{0, 0, 0, 9}));
    EXPECT_EQ(EngUtil_JobParam(table, -1, {}), Vec4{});

    v3d_CUtilPtr<v3d_CEngUtilMaterial> material = new v3d_CEngUtilMaterial;
    material->emission = {0.5f, 0.25f, 1};
    // Makes one colour per vertex, with the emission as its red, green and blue and the last
    // argument as its alpha. The memory comes from the stack and lasts as long as the open frame.
    const std::span<Vec4> colours = EngUtil_MaterialVertexColors(*stack, 3, material.Get(), 0.75f);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[2], (Vec4{0.5f, 0.25f, 1, 0.75f}));
    // A disabled material is treated like a missing one: both give an empty span, not a span of
    // black colours.
    material->enabled = false;
    EXPECT_TRUE(EngUtil_MaterialVertexColors(*stack, 3, material.Get(), 1).empty());
    EXPECT_TRUE(EngUtil_MaterialVertexColors(*stack, 3, nullptr, 1).empty());
}

}  // namespace
