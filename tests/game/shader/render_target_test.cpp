// The render targets: made through the interface's driver at set-up, made again after a mode change,
// sized by the driver's rounding, with the fourth only on drivers that need the chip workaround.
#include "game/shader/render_target.h"

#include "game/render/render_fixture.h"

namespace {

// Exercises target slots that the shader module keeps outside the fixture. The destructor forgets
// them before the base fixture and its recording driver are torn down, so no test starts with ids
// from the one before.
class RenderTargetTest : public RenderFixture {
protected:
    ~RenderTargetTest() override { shader::RenderTarget_Forget(); }

    // Each slot is dereferenced unchecked, so a slot must exist even when it holds no texture;
    // such a slot reads as id 0.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < shader::kRenderTargetCount; ++i)
            ids.push_back(shader::RenderTarget_Get(i)->GetFixedTexId());
        return ids;
    }
};

TEST_F(RenderTargetTest, ThreeScreenTargetsAreMadeAndMadeAgainAtTheNewSizeWithTheOldOnesDestroyedFirst) {
    gfx->screenWidth = 800;
    gfx->screenHeight = 600;
    shader::RenderTarget_CreateAll();
    // Properties 0x10003 (render target, any extent, four components); 0x100 asks to round down.
    EXPECT_EQ(gfx->CallsStartingWith("AdjustTexSize("),
              std::vector<std::string>(3, "AdjustTexSize(800, 600, 0, 65539, 256)"));
    const std::vector<std::string> made = gfx->CallsStartingWith("CreateTex(");
    EXPECT_EQ(made, std::vector<std::string>(3, "CreateTex(\"RenderTarget_Create\", 65539, 800, 600, 0)"));
    const std::vector<int> first = Ids();
    EXPECT_NE(first[0], 0);
    EXPECT_NE(first[1], first[0]);
    EXPECT_NE(first[2], first[1]);
    EXPECT_EQ(first[3], 0) << "no chip workaround, no fourth target";

    // Emptying the record leaves only the calls of the second round to compare.
    gfx->calls.clear();
    gfx->screenWidth = 1024;
    gfx->screenHeight = 768;
    shader::RenderTarget_RecreateAll();
    std::vector<std::string> order;
    for (const std::string& call : gfx->calls)
        if (call.starts_with("DestroyTex(") || call.starts_with("CreateTex(")) order.push_back(call);
    const std::string create = "CreateTex(\"RenderTarget_Create\", 65539, 1024, 768, 0)";
    // Destroying and creating alternate slot by slot; the old targets are not all destroyed first.
    EXPECT_EQ(order, (std::vector<std::string>{"DestroyTex(" + std::to_string(first[0]) + ")", create,
                                               "DestroyTex(" + std::to_string(first[1]) + ")", create,
                                               "DestroyTex(" + std::to_string(first[2]) + ")", create}));
    EXPECT_EQ(Ids()[3], 0) << "still none after the mode change";
}

TEST_F(RenderTargetTest, SizesComeFromTheDriversRoundingDown) {
    // A device that needs powers of two rounds each extent down where it is asked to.
    gfx->onAdjustTexSize = [](int& w, int& h, int& d, v3d_DrvGfxTexProp, int arg) {
        // Gives the largest power of two not above v: for 1280, p doubles up to 1024 and stops
        // because 2048 is too large. Below 1 it gives 1.
        const auto down = [](int v) {
            int p = 1;
            while (p * 2 <= v) p *= 2;
            return p;
        };
        // Rounding depends on the flag, so a caller that left it out would get 1280 by 1024 back
        // and fail the checks below.
        if ((arg & 0x100) != 0) w = down(w), h = down(h);
        // This depth comes back as the last argument of CreateTex, showing that the adjusted depth
        // is used too.
        d = 1;
    };
    gfx->screenWidth = 1280;
    gfx->screenHeight = 1024;
    int w = 0, h = 0;
    shader::RenderTarget_GetScreenSize(w, h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({1024, 1024}));
    shader::RenderTarget_CreateAll();
    EXPECT_EQ(gfx->CallsStartingWith("CreateTex(")[0], "CreateTex(\"RenderTarget_Create\", 65539, 1024, 1024, 1)");
}

TEST_F(RenderTargetTest, TheChipWorkaroundAddsA512Target) {
    gfx->chipWorkaround = true;
    int w = 0, h = 0;
    shader::RenderTarget_GetPow2OrScreenSize(w, h);
    // The size is not the screen rounded down, as 480 would give 256.
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({512, 512}));
    shader::RenderTarget_CreateAll();
    // The extra target is made after the three screen targets, hence the last call.
    EXPECT_EQ(gfx->CallsStartingWith("CreateTex(").back(),
              "CreateTex(\"RenderTarget_CreatePow2\", 65537, 512, 512, 0)");
    const int pow2 = Ids()[3];
    EXPECT_NE(pow2, 0);
    gfx->calls.clear();
    shader::RenderTarget_RecreateAll();
    EXPECT_EQ(gfx->CallsStartingWith("DestroyTex(").back(), "DestroyTex(" + std::to_string(pow2) + ")");
    EXPECT_NE(Ids()[3], pow2);
    // The flag is read at each call, so clearing it brings back the screen size at once.
    gfx->chipWorkaround = false;
    shader::RenderTarget_GetPow2OrScreenSize(w, h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({640, 480}));
}

TEST_F(RenderTargetTest, WithoutADriverNothingIsMadeAndTheIndexIsChecked) {
    render::GuiGfx_Set(nullptr);
    shader::RenderTarget_CreateAll();
    shader::RenderTarget_RecreateAll();
    EXPECT_EQ(Ids(), std::vector<int>(4, 0));
    // Starting from 1 shows that zeros are written, not that the arguments are left alone.
    int w = 1, h = 1;
    shader::RenderTarget_GetScreenSize(w, h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(shader::RenderTarget_Get(-1), nullptr);
    EXPECT_EQ(shader::RenderTarget_Get(4), nullptr);
}

}  // namespace
