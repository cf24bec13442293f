// The texture pool with the recording driver: textures come back for the same key, the last returned
// first, new ones only when none is free, and all of them go when their side goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/render/tex_pool.h"

namespace {

using P = v3d_DrvGfxTexProp;

// The members go in reverse order of declaration: held and side first, then pool and env, and gfx
// last. Entries and sides therefore end while the recorder that logs their DestroyTex calls still
// lives.
class TexPoolTest : public ::testing::Test {
protected:
    TexPoolTest() : gfx(new GfxRecorder), env(new v3d_CEngGfxEnv), pool(new v3d_CEngUtilStdTexPool(nullptr, "rt")) {
        env->gfxEng = gfx.Get();
        pool->GetGfx(side, env.Get());
    }

    // Hands back only the texture id, while held keeps the entry lent. Without that reference the
    // texture would be free again when this method returns, and two calls in a row could give the
    // same one.
    int Take(P props = P::RenderTarget, int width = 64, int height = 64) {
        v3d_CUtilPtr<v3d_CEngTexPoolEntry> entry;
        side->Take(entry, props, width, height, 1);
        held.push_back(entry);
        return entry->GetTexId();
    }
    // Counts over the recorder's whole life, so the expected numbers in a test add up and do not
    // start again at zero.
    int Created() const { return static_cast<int>(gfx->CallsStartingWith("CreateTex(").size()); }

    v3d_CUtilPtr<GfxRecorder> gfx;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> pool;
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> side;
    std::vector<v3d_CUtilPtr<v3d_CEngTexPoolEntry>> held;
};

TEST_F(TexPoolTest, ATextureReturnsToItsKeyAndTheLastReturnedComesFirst) {
    const int a = Take();
    const int b = Take();
    EXPECT_NE(a, b) << "taken at once: two textures";
    EXPECT_EQ(gfx->calls.front(), "CreateTex(\"rt\", 1, 64, 64, 1)");
    held[0].Reset();  // a first, then b
    held[1].Reset();
    held.clear();
    EXPECT_EQ(Take(), b);
    EXPECT_EQ(Take(), a);
    EXPECT_EQ(Created(), 2);

    const struct {
        P props;
        int width, height;
    } others[] = {{P::RenderTarget | P::Mipmap, 64, 64}, {P::RenderTarget, 32, 64}, {P::RenderTarget, 64, 32}};
    // At this point held lists b, then a. Both go back here, and the TakeMany further down expects
    // a before b, the order that results when a is returned last.
    held.clear();
    // Each request differs from the first key in one part only: props, width or height. None may
    // use the two free 64 x 64 textures, so the count goes from 2 to 2 + 3 = 5.
    for (const auto& o : others) EXPECT_NE(Take(o.props, o.width, o.height), a);
    EXPECT_EQ(Created(), 5) << "a request differing in any part of the key makes a new texture";
    auto* std = static_cast<v3d_CEngUtilStdTexPoolGfx*>(side.Get());
    EXPECT_EQ(std->GetFreeCount({P::RenderTarget, 64, 64, 1}), 2);

    v3d_CEngTexPoolEntries many;
    // Two textures are free for this key and three are wanted, so a and b are used up first and
    // only one is made: 5 + 1 = 6.
    side->TakeMany(many, P::RenderTarget, 64, 64, 1, 3);
    ASSERT_EQ(many.GetCount(), 3);
    EXPECT_EQ(many[0]->GetTexId(), a);
    EXPECT_EQ(many[1]->GetTexId(), b);
    EXPECT_EQ(Created(), 6) << "the third is new";
    EXPECT_EQ(many[2]->GetGfxEnv(), env.Get());
    EXPECT_EQ(many[2]->GetWidth(), 64);
}

TEST_F(TexPoolTest, TheSideOfAnEnvironmentIsSharedAndTakesItsTexturesWhenItGoes) {
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> again;
    pool->GetGfx(again, env.Get());
    EXPECT_EQ(again, side);
    // This second reference has to go, or it would keep the side alive after side.Reset() and
    // held.clear(), and no texture would be destroyed.
    again.Reset();

    Take();
    Take();
    // A lent entry keeps its side alive; returned entries wait in it.
    side.Reset();
    EXPECT_TRUE(gfx->CallsStartingWith("DestroyTex(").empty());
    held.pop_back();
    EXPECT_TRUE(gfx->CallsStartingWith("DestroyTex(").empty()) << "free, in the side the other entry holds";
    // The last lent entry held the last reference to the side. Its own texture and the one already
    // waiting there go together, hence two calls.
    held.clear();
    EXPECT_EQ(gfx->CallsStartingWith("DestroyTex(").size(), 2u) << "the side went with its last entry";

    pool->GetGfx(side, env.Get());
    Take();
    EXPECT_EQ(Created(), 3) << "a new side starts empty";
}

TEST_F(TexPoolTest, AFrameKeepsItsTexturesUntilTheRenderEnds) {
    v3d_CUtilPtr<v3d_CUtilMemStack> stack(new v3d_CUtilMemStackStd);
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngRenderFrame render;
    {
        v3d_CUtilPtr<v3d_CEngTexPoolEntry> entry;
        // The inner block ends the local reference, so afterwards only the frame's reference can
        // keep the entry from being free.
        side->Take(entry, P::RenderTarget, 8, 8, 1);
        EngUtil_FrameKeepTex(render, *stack, entry.Get());
        // A null entry is accepted too; the counts below show that it leaves nothing behind.
        EngUtil_FrameKeepTex(render, *stack, nullptr);
    }
    auto* std = static_cast<v3d_CEngUtilStdTexPoolGfx*>(side.Get());
    EXPECT_EQ(std->GetFreeCount({P::RenderTarget, 8, 8, 1}), 0) << "the frame holds it";
    EngUtil_FrameReleaseTex(render, *stack);
    EXPECT_EQ(render.pooledTextures.GetCount(), 0);
    EXPECT_EQ(std->GetFreeCount({P::RenderTarget, 8, 8, 1}), 1);
}

TEST(GivenTexChanTest, TheGivenTextureIsTheBindingsDefault) {
    v3d_CUtilPtr<v3d_CEngUtilGivenTexChanGfx> chan(new v3d_CEngUtilGivenTexChanGfx(12));
    v3d_CDrvGfxTexBinding binding;
    chan->GetBinding(binding, nullptr);
    EXPECT_EQ(binding.Resolve(3), 12);
    EXPECT_EQ(chan->GetFixedTexId(), 12);
    EXPECT_EQ(chan->GetNeeds(), 0);
    v3d_CUtilPtr<v3d_CEngUtilGivenTexChanGfx> empty(new v3d_CEngUtilGivenTexChanGfx);
    // The binding still holds 12 from the first channel, so an empty channel has to overwrite it
    // with 0 and not leave it alone.
    empty->GetBinding(binding, nullptr);
    EXPECT_EQ(binding.Resolve(0), 0) << "the pass then binds its default texture";
    // A channel handed a new texture binds that one from then on.
    chan->SetTexId(40);
    chan->GetBinding(binding, nullptr);
    EXPECT_EQ(binding.Resolve(3), 40);
    EXPECT_EQ(chan->GetFixedTexId(), 40);
}

}  // namespace
