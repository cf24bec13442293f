/*
 * Checks that the shadow pass is listed once however often it is registered, paints the shared
 * unit quad, and leaves depth testing switched on for whatever is drawn next.
 */
#include "game/render/shadow_quad.h"

#include "game/base/singletons.h"
#include "game/render/render_fixture.h"

namespace {

class ShadowQuadTest : public RenderFixture {};

TEST_F(ShadowQuadTest, ListedOnceAFrameAndDrawnWithTheUnitQuadLeavingDepthTestingOn) {
    render::ShadowQuad_Register();
    render::ShadowQuad_Register();  // a frame whose render did not take the list in
    ASSERT_EQ(EngUtil_ExtraPasses().GetCount(), 1);
    // Priority 23000 puts this pass ahead of paint quads at 31000 in key order.
    EXPECT_EQ(EngUtil_ExtraPasses()[0].key, (std::uint64_t(23000) << 48) + (std::uint64_t(1) << 47));
    RenderExtras();
    const std::vector<std::string> paints = gfx->CallsStartingWith("Paint(");
    ASSERT_EQ(paints.size(), 1u);
    const int batch = render::UnitQuad_GetBatch();
    EXPECT_NE(batch, 0);
    EXPECT_EQ(paints[0], "Paint(null, " + std::to_string(batch) + ")");
    EXPECT_EQ(gfx->CallsStartingWith("SetBlend(").back(), "SetBlend(0, 7)");
    EXPECT_EQ(gfx->calls.back(), "SetDepthTest(true)");
    EXPECT_TRUE(EngUtil_ExtraPasses().IsEmpty());

    // The batch is made once and given back before the driver goes.
    RenderExtras();
    render::ShadowQuad_Register();
    RenderExtras();
    EXPECT_EQ(gfx->CallsStartingWith("CreateBatch(").size(), 1u);
    // The singletons are released while the recording driver still exists, so the destroy call can
    // reach it and be counted.
    base::ReleaseGameSingletons();
    EXPECT_EQ(gfx->CallsStartingWith("DestroyBatch(").size(), 1u);
}

}  // namespace
