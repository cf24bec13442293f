/*
 * Checks a driver wrapper that forwards draws to a target driver and also queues a wire copy of
 * each draw it can copy, then draws the queue when the render target begins or ends. The tests
 * drive the wrapper and compare the recorder's log of calls as text, so both the values and the
 * order of the calls count. Wire copies reach the recorder as draws without a name, and a hook
 * saves their geometry while the call runs. Scene supplies one draw whose ranges start past the
 * beginning of its arrays, so rebasing shows in the numbers.
 */
#include "drv/util/gfx_wire.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "util/base/str_buf.h"
#include "util/cont/bitmap.h"

namespace {

/// Six vertices of five floats (x, y, z, s, t); vertex v lies at (10v, 10v + 1, 10v + 2).
struct Scene {
    std::array<float, 30> vertices{};
    // The leading 9 lies outside both the vertex range and the six vertices. The normal index
    // range starts at 1 and skips it; a range starting at 0 brings it in.
    std::array<std::uint32_t, 7> indices{9, 2, 3, 4, 4, 3, 2};
    std::array<std::uint16_t, 7> shortIndices{9, 2, 3, 4, 4, 3, 2};
    v3d_CDrvGfxStream stream;
    v3d_CDrvGfxDrawRec rec;

    Scene() {
        // Vertex 2 fills floats 10 to 12 with 20, 21, 22; s and t stay 0. Each position therefore
        // names its vertex, which lets a test see which ones were copied.
        for (int v = 0; v < 6; ++v)
            for (int c = 0; c < 3; ++c) vertices[5 * v + c] = float(10 * v + c);
        stream.type = v3d_DrvGfxElem::Float3;
        // Five floats of four bytes each, so a reader must step over s and t to reach the next
        // position.
        stream.stride = 20;
        stream.data = vertices.data();
        stream.semantic = v3d_DrvGfxSemantic::Position;
        rec.name = "mesh";
        rec.prim = v3d_DrvGfxPrim::Triangles;
        rec.vertexArrayLength = 6;
        rec.indices.Set(indices);
        // The record points at this object's own stream, and the stream at its own vertices. Later
        // edits to either show through the record, and a copied Scene would still refer to the
        // first one.
        rec.streams = {&stream, 1};
        // Vertices 2, 3 and 4, given as first and count; the indices 2, 3, 4, 4, 3, 2 picked below
        // stay within them.
        rec.vertexRange = {2, 3};
        rec.indexRange = {1, 6};
    }
};

/// The wire copies the target drew, read while the call lasts.
struct WireDraw {
    std::vector<std::uint32_t> indices;
    std::vector<float> positions;
};

// Scales the first three diagonal elements and leaves the last at 1. Different factors give
// matrices that can be told apart in the recorded text.
v3d_CUtilMat4x4<float> Scaled(float s) {
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

// The state calls expected ahead of the first queued draw, in this order; they come once per pass,
// not once per draw.
const std::vector<std::string> kWireState = {
    "SetCullMode(0)",
    "SetDepthFunc(7)",
    "SetDepthWrite(false)",
    "SetStencil(0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0)",
    "SetAlphaTest(7, 0)",
    "SetBlend(1, 0)",
    "SetFillMode(1)",
    "SetPaintExt(1)",
    "ClearFog()",
    "SetDepthBias(0)",
    "ClearLights()",
    "SetMaterial((0 0 0), (0 0 0), (0 0 0), (0 0 0), 0, 0)",
    "SetMaterialColor((1 1 1 1))",
    "ClearLights()",
    "ResetTex(0)",
};

// Both ranges start at 0 here, though the scene's start at 2 and 1: the copy holds just the 3
// vertices and 6 indices in use. Equal scenes give equal text, so one string serves for each copy.
const std::string kWirePaint = "Paint({prog=0 prim=3 vtx=0+3 idx=0+6 indices=6/11 streams=[1:0/7/12]}, 0)";

class GfxWireTest : public ::testing::Test {
protected:
    GfxWireTest() {
        target->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            // The scene's own draw is named "mesh", so a missing name marks a wire copy. The null
            // check comes first because a null record may be painted too.
            if (rec == nullptr || rec->name != nullptr) return;
            WireDraw& d = wireDraws.emplace_back();
            for (int i = 0; i < rec->indices.count; ++i) d.indices.push_back(rec->indices.At(i));
            const auto* p = static_cast<const float*>(rec->streams[0].data);
            // Reads the positions as packed triples from the first vertex, which holds only if the
            // copy has dropped s and t.
            d.positions.assign(p, p + 3 * rec->vertexRange.count);
        };
    }

    /// The target's calls from the first one that the wire pass makes.
    std::vector<std::string> CallsFromWirePass() const {
        const auto& calls = target->calls;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == kWireState[0]) return {calls.begin() + std::ptrdiff_t(i), calls.end()};
        return {};
    }

    // Must be declared before the wrapper, whose initializer takes this pointer.
    v3d_CUtilPtr<GfxRecorder> target = new GfxRecorder;
    v3d_CUtilPtr<v3d_CDrvUtilGfxWire> wire = new v3d_CDrvUtilGfxWire(target.Get());
    std::vector<WireDraw> wireDraws;
};

TEST_F(GfxWireTest, DrawsTheWirePassAtEndTargetWithEachDrawsMatrices) {
    Scene scene;
    wire->SetViewport(0, 0, 1, 1);
    wire->SetTransf(v3d_DrvGfxTransf::Projection, 0, Scaled(2));
    wire->SetTransf(v3d_DrvGfxTransf::View, 0, Scaled(3));
    wire->Paint(&scene.rec, 0);
    // Only the projection changes before the second draw and nothing before the third, so the pass
    // should set one matrix for the second and none for the third.
    wire->SetTransf(v3d_DrvGfxTransf::Projection, 0, Scaled(4));
    wire->Paint(&scene.rec, 0);
    wire->Paint(&scene.rec, 0);
    wire->SetViewport(0.5f, 0, 1, 0.5f);
    // The reset comes back in the pass as an explicit identity matrix, not as a reset call.
    wire->ResetTransf(v3d_DrvGfxTransf::View, 0);
    wire->Paint(&scene.rec, 0);
    EXPECT_EQ(wire->GetQueuedCount(), 4);
    EXPECT_EQ(target->CallsStartingWith("Paint(").size(), 4u) << "the normal draws";
    // Drops the normal draws and their state calls, so that what follows is the pass alone.
    target->calls.clear();
    wireDraws.clear();

    wire->EndTarget();

    std::vector<std::string> expected = kWireState;
    const std::vector<std::string> pass = {
        "SetViewport(0, 0, 1, 1)",
        "SetTransf(0, 0, " + GfxRecorder::Text(Scaled(2)) + ")",
        "SetTransf(1, 0, " + GfxRecorder::Text(Scaled(3)) + ")",
        kWirePaint,
        "SetTransf(0, 0, " + GfxRecorder::Text(Scaled(4)) + ")",
        kWirePaint,
        kWirePaint,
        "SetViewport(0.5, 0, 1, 0.5)",
        "SetTransf(1, 0, " + GfxRecorder::Text(v3d_CUtilMat4x4<float>::Identity()) + ")",
        kWirePaint,
        "EndTarget()",
    };
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(target->calls, expected);

    // Vertices 2 to 4, read through the stride; indices rebased to the first vertex.
    ASSERT_EQ(wireDraws.size(), 4u);
    // Subtracting the first vertex, 2, turns 2, 3, 4, 4, 3, 2 into 0, 1, 2, 2, 1, 0.
    EXPECT_EQ(wireDraws[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(wireDraws[0].positions, (std::vector<float>{20, 21, 22, 30, 31, 32, 40, 41, 42}));
    EXPECT_EQ(wire->GetQueuedCount(), 0);

    // The queue is empty now, so a second end must forward the call with no state calls before it.
    target->calls.clear();
    wire->EndTarget();
    EXPECT_EQ(target->calls, std::vector<std::string>{"EndTarget()"});
}

TEST_F(GfxWireTest, CopiesTheGeometryAtTheDraw) {
    Scene scene;
    wire->Paint(&scene.rec, 0);
    // Overwrites the source after the draw; a copy that kept pointers would show -1 for the
    // positions.
    scene.vertices.fill(-1);
    scene.indices.fill(0);
    wire->BeginTarget(64, 64, std::vector<v3d_CDrvGfxTexTarget>{{5, -1}});
    ASSERT_EQ(wireDraws.size(), 1u);
    EXPECT_EQ(wireDraws[0].positions, (std::vector<float>{20, 21, 22, 30, 31, 32, 40, 41, 42}));
    // The new target comes last, so the queued copies are drawn before the switch.
    EXPECT_EQ(target->calls.back(), "BeginTarget(64, 64, [5/-1])");
}

TEST_F(GfxWireTest, NormalOffLeavesOnlyTheWirePass) {
    Scene scene;
    // Stops the forwarding of draws but not the queueing, so the one paint seen later is the copy.
    wire->Command("normal_off");
    wire->Paint(&scene.rec, 0);
    EXPECT_TRUE(target->CallsStartingWith("Paint(").empty());
    wire->EndTargetAlt();
    EXPECT_EQ(target->CallsStartingWith("Paint("), std::vector<std::string>{kWirePaint});
    EXPECT_EQ(target->calls.back(), "EndTargetAlt()");
}

TEST_F(GfxWireTest, CommandsSwitchTheFlagsAfterTheTargetHasSeenThem) {
    // Rows build on each other, starting with both flags on. The last two match no command, so
    // they reach the target and leave the flags alone.
    const struct {
        const char* command;
        bool normal, wireOn;
    } steps[] = {
        {"wire_toggle", true, false},    {"wire_toggle", true, true}, {"wire_off", true, false},
        {"normal_toggle", false, false}, {"normal_on", true, false},  {"wire_on", true, true},
        {"normal_off", false, true},     {"wire_on ", false, true},   {"quality 2", false, true},
    };
    for (const auto& s : steps) {
        wire->Command(s.command);
        EXPECT_EQ(target->calls.back(), "Command(\"" + std::string(s.command) + "\")");
        EXPECT_EQ(wire->IsNormalOn(), s.normal) << s.command;
        EXPECT_EQ(wire->IsWireOn(), s.wireOn) << s.command;
    }
    Scene scene;
    // Normal drawing is already off from the table, so this draw is neither forwarded nor queued.
    wire->Command("wire_off");
    wire->Paint(&scene.rec, 0);
    EXPECT_EQ(wire->GetQueuedCount(), 0);
}

TEST_F(GfxWireTest, QueuesNoCopyOfDrawsItCannotCopySafely) {
    // Each row breaks one scene in a way that must block the copy while the normal draw still goes
    // through.
    const struct {
        const char* what;
        void (*spoil)(Scene&);
    } cases[] = {
        {"16-bit indices", [](Scene& s) { s.rec.indices.Set(s.shortIndices); }},
        {"no position data", [](Scene& s) { s.stream.data = nullptr; }},
        {"no index data", [](Scene& s) { s.rec.indices.elems.data = nullptr; }},
        {"no position stream", [](Scene& s) { s.stream.semantic = v3d_DrvGfxSemantic::Normal; }},
        {"four-float positions", [](Scene& s) { s.stream.type = v3d_DrvGfxElem::Float4; }},
        {"indices beyond the array",
         [](Scene& s) {
             // 2 + 6 = 8 passes the end of the 7 indices.
             s.rec.indexRange = {2, 6};
         }},
        {"vertices beyond the array",
         [](Scene& s) {
             // 4 + 3 = 7 passes the array length of 6.
             s.rec.vertexRange = {4, 3};
         }},
        {"an index outside the vertex range",
         [](Scene& s) {
             // Takes in the leading 9, which is outside vertices 2 to 4.
             s.rec.indexRange = {0, 6};
         }},
        {"negative range",
         [](Scene& s) {
             // The end, -1 + 3 = 2, is within the array, so only a check of the start rejects
             // this.
             s.rec.indexRange = {-1, 3};
         }},
    };
    for (const auto& c : cases) {
        // A fresh scene per row keeps one row's damage out of the next; the wrapper is shared, so
        // its queue must stay empty throughout.
        Scene scene;
        c.spoil(scene);
        target->calls.clear();
        wire->Paint(&scene.rec, 0);
        EXPECT_EQ(target->CallsStartingWith("Paint(").size(), 1u) << c.what << ": drawn normally";
        EXPECT_EQ(wire->GetQueuedCount(), 0) << c.what;
    }
    wire->Paint(nullptr, 3);
    EXPECT_EQ(target->calls.back(), "Paint(null, 3)");
    EXPECT_EQ(wire->GetQueuedCount(), 0);
}

TEST_F(GfxWireTest, AnswersForItselfWhereItDoesNotForward) {
    v3d_CUtilBitmap shot(4, 4);
    EXPECT_TRUE(wire->SetMode(0, v3d_DrvGfxFlag::Fullscreen, 800, 600, 32, 60, 0));
    EXPECT_EQ(wire->GetTexBitmap(1, 0), nullptr);
    EXPECT_FALSE(wire->GetScreenshot(shot, 0, 0, 4, 4));
    EXPECT_FALSE(wire->IsDeviceLost());
    EXPECT_FALSE(wire->IsMultisampled());
    EXPECT_FALSE(wire->NeedsChipWorkaround());
    wire->EnableFog(true);
    Scene scene;
    EXPECT_EQ(wire->CreateBatch(scene.rec), 0);
    wire->DestroyBatch(1);
    EXPECT_FALSE(wire->IsBatchValid(1));
    // None of the calls above may reach the target, the fog switch and batch calls included.
    EXPECT_TRUE(target->calls.empty());

    v3d_CUtilStrBuf desc;
    wire->GetDesc(desc);
    EXPECT_EQ(desc.View(), "Wire: Recorder");
    EXPECT_EQ(wire->CreateTex("sky", v3d_DrvGfxTexProp::Cube, 8, 8, 1), 1);
    EXPECT_TRUE(wire->GetVisibTestResult(7, true));
    int maxIndex = 0, maxPrimitives = 0;
    // An unusual value shows that the limit comes from the target and not from the wrapper.
    target->maxIndex = 99;
    wire->GetPrimLimits(maxIndex, maxPrimitives);
    EXPECT_EQ(maxIndex, 99);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"GetDesc()", "CreateTex(\"sky\", 8, 8, 8, 1)",
                                                       "GetVisibTestResult(7, true)", "GetPrimLimits()"}));
}

// Stands outside the fixture, which builds its wrapper with a target. The constructor must throw a
// message; returning normally reaches FAIL, and another exception type escapes the catch and fails
// the test as well.
TEST(GfxWireConstructionTest, NeedsATarget) {
    try {
        v3d_CDrvUtilGfxWire wire(nullptr);
        FAIL() << "constructed without a target";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "drv/util/drv_util_gfxwire.no_target");
        EXPECT_EQ(msg.FormatText(), "No target defined for wire gfx driver.");
    }
}

}  // namespace
