// The game's screen-rectangle shader over hand-made render jobs on the recording driver: the size of
// one of the instance's textures in pixels, at a point of the reference screen or the instance's
// projected position, and nothing for a texture it cannot size.
#include "game/shader/rect_shader.h"
#include "game/shader/shader_fixture.h"

namespace {

using Mat = v3d_CUtilMat4x4<float>;

// Make builds a shader from key text, Drawn performs its job and picks the view transform out of
// the recorded calls, and ViewTransf writes the expected transform as the same kind of text, so
// the tests compare strings.
class RectShaderTest : public ShaderFixture {
protected:
    RectShaderTest() {
        view.width = 1024;
        view.height = 768;
        // Only texture 40 gets an extent; 41 stays without one for the test of textures that
        // cannot be sized.
        gfx->texExtents[40] = {64, 32, 1};
        job.texCount = 2;
        // The job points at the member array, so a test can change an id later and the next draw
        // sees it.
        job.texIds = texIds;
        job.texturesFetched = true;
    }

    v3d_CEngShaderJob* Make(std::string_view keys) {
        // The pass block comes first and the test's keys follow outside it, so they are read as
        // the shader's own keys and not as the pass's.
        def = Def("rect",
                  std::string("passes { method_mask 1 key_group 3 use_vertex_colors 1 samplers attr_channels } ") +
                      std::string(keys));
        inst = Inst(def.Get());
        return inst->CreateJob(&job);
    }
    /// The transform set as the view's by a draw of pass 0, or "" when none was set.
    std::string Drawn(v3d_CEngShaderJob* shaderJob, v3d_EngPerformValue* result = nullptr) {
        gfx->calls.clear();
        // A result equal to kRunning means that the state was left alone.
        const v3d_EngPerformValue value = shaderJob->Perform({0, &job, shaderJob}, kRunning);
        if (result != nullptr) *result = value;
        for (const std::string& call : gfx->calls)
            if (call.starts_with("SetTransf(1, 0,")) return call;
        return "";
    }
    // Scale goes on the diagonal and the shift in the fourth column. A second recorder formats the
    // matrix, so expected and actual text come from the same code.
    static std::string ViewTransf(float sx, float sy, float tx, float ty) {
        Mat m = Mat::Identity();
        m.At(0, 0) = sx, m.At(1, 1) = sy, m.At(0, 3) = tx, m.At(1, 3) = ty;
        GfxRecorder text;
        text.SetTransf(v3d_DrvGfxTransf::View, 0, m);
        return text.calls.back();
    }

    int texIds[2] = {40, 41};
    v3d_EngPerformValue kRunning = reinterpret_cast<v3d_EngPerformValue>(&texIds);
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

TEST_F(RectShaderTest, TheRectangleHasTheTexturesSizeInPixelsAtTheReferencePoint) {
    v3d_EngPerformValue after = nullptr;
    EXPECT_EQ(Drawn(Make(""), &after), ViewTransf(64.0f / 1024, 32.0f / 768, 0, 0)) << "centred by default";
    EXPECT_EQ(after, nullptr) << "the state is left for the next pass to set";
    EXPECT_EQ(gfx->CallsStartingWith("ResetTransf(0, 0)").size(), 1u) << "no projection while it draws";
    EXPECT_NE(gfx->calls.back().find("SetTransf(0, 0,"), std::string::npos) << "the view's projection again";
    EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 1u);
    // The offsets count on a 640 by 480 screen: x maps to x / 320 - 1 and y to 1 - y / 240, so 0,
    // 0 gives -1, 1 and 640, 480 gives 1, -1.
    EXPECT_EQ(Drawn(Make("x_offset 0 y_offset 0")), ViewTransf(64.0f / 1024, 32.0f / 768, -1, 1))
        << "the bottom-left corner (the device's y runs down)";
    // Half the width doubles the x scale to 64 / 512 = 0.125, while the shift does not depend on
    // the view's pixels.
    view.width = 512;
    EXPECT_EQ(Drawn(Make("x_offset 640 y_offset 480")), ViewTransf(64.0f / 512, 32.0f / 768, 1, -1));
}

TEST_F(RectShaderTest, AtTheInstanceCentreTheProjectionIsNotDividedByW) {
    // The instance (no position: the origin) seen from a camera at (-2, 1, -10).
    jobCtx.camera = {{-2, 1, -10}, {0, 0, 0, 1}};
    view.proj = Mat::Identity();
    view.proj.At(3, 2) = 1;
    view.proj.At(3, 3) = 0;
    // Seen from the camera the origin lies at (2, -1, 10), so w is 10 and a division would give
    // 0.2, -0.1. The x_offset of 0 would give -1 and has no effect here.
    EXPECT_EQ(Drawn(Make("use_instance_center 1 x_offset 0")), ViewTransf(64.0f / 1024, 32.0f / 768, 2, -1));
}

TEST_F(RectShaderTest, TheQuadTakesTheModelsFirstVertexColour) {
    v3d_CEngModelMesh model;
    const v3d_CUtilVec4<float> colours[2] = {{0.25f, 0.5f, 1, 1}, {1, 0, 0, 1}};
    model.vertexCount = 2;
    model.colours.SetTransient(colours);
    job.plainGeom = &model;
    std::vector<v3d_CUtilVec4<float>> painted;
    // Just the first element of a colour stream is noted, so one entry in painted means one paint
    // with one colour stream.
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        if (rec == nullptr) return;
        for (const v3d_CDrvGfxStream& st : rec->streams)
            if (st.semantic == v3d_DrvGfxSemantic::Color && st.data != nullptr)
                painted.push_back(*static_cast<const v3d_CUtilVec4<float>*>(st.data));
    };
    Drawn(Make(""));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], colours[0]);
    painted.clear();
    model.colours.SetTransient(nullptr);
    Drawn(Make(""));
    EXPECT_TRUE(painted.empty()) << "a model without colours draws the quad without";
}

TEST_F(RectShaderTest, ATextureItCannotSizeDrawsNothingAndLeavesTheStateAsItWas) {
    struct Case {
        const char* keys;
        int texCount;
    };
    // 41 has no extent; a reference at or past the count, or negative, names no texture.
    for (const Case& c :
         {Case{"size_reference 2", 2}, Case{"size_reference 1", 2}, Case{"size_reference -1", 2}, Case{"", 0}}) {
        // With no textures even the default reference is past the count.
        job.texCount = c.texCount;
        v3d_EngPerformValue after = nullptr;
        EXPECT_EQ(Drawn(Make(c.keys), &after), "") << c.keys;
        EXPECT_EQ(after, kRunning) << c.keys;
        EXPECT_TRUE(gfx->CallsStartingWith("Paint(").empty()) << c.keys;
    }
    // The last case left the count at 0, which alone would stop the draw and hide what a zero id
    // does.
    job.texCount = 2;
    texIds[0] = 0;
    EXPECT_EQ(Drawn(Make("")), "") << "no driver texture";
}

TEST_F(RectShaderTest, OnlyMatchingPassesOfThePaintMethodAreEnlisted) {
    def = Def("rect", kThreePasses);
    inst = Inst(def.Get());
    v3d_CEngShaderJob* shaderJob = inst->CreateJob(&job);
    const v3d_CEngRenderList list = Enlist(shaderJob);
    // Two of the three passes match; the low bits of their keys give the pass numbers 0 and 1, and
    // the top bits of the second its key group, 4.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].key & 0xFFFF, 0u);
    EXPECT_EQ(list[1].key & 0xFFFF, 1u);
    EXPECT_EQ(list[1].key >> 48, 4u);
    EXPECT_TRUE(Enlist(shaderJob, 0x40000).IsEmpty());
    EXPECT_TRUE(Enlist(shaderJob, 0x100000, 8).IsEmpty());
    EXPECT_TRUE(gfxs.back()->IsValid());
}

}  // namespace
