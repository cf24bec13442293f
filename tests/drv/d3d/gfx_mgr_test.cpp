/*
 * Checks how the driver module is entered and what its manager does. The entry point gives a
 * module entry, that gives a factory, and the factory makes the manager by name and key. Once Init
 * has handed it the handler, context and settings, the manager lists display modes or makes
 * engines.
 */
#include "drv/d3d/gfx_mgr.h"

#include "comp/core/module.h"
#include "drv/d3d/d3d_fixture.h"
#include "drv/d3d/module.h"

namespace {

using GfxMgrTest = D3dFixture;

TEST_F(GfxMgrTest, TheModuleMakesOnlyTheManager) {
    v3d_CCompModuleEntry* entry = v3d_DrvD3dEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "drv_d3d");
    // A build tag other than the module's own gets no entry at all.
    EXPECT_EQ(v3d_DrvD3dEntry("cvsds5o_h82m9b_fwin32vc7x1releas"), nullptr);
    v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(rec.Handler(), "", nullptr, 0);
    v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(rec.Handler(), "", "gfxmgr", v3d_CompBuildKey);
    EXPECT_NE(v3d_CompCast<v3d_CDrvD3dGfxMgr>(made), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // Engines cannot be had by name from the factory; they come from the manager's CreateGfxEng.
    EXPECT_EQ(factory->Create(rec.Handler(), "", "gfxeng", v3d_CompBuildKey), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(factory->Create(rec.Handler(), "", "gfxmgr", "other"), nullptr);
    EXPECT_GE(rec.ErrorCount(), 2);
}

TEST_F(GfxMgrTest, ModesAreAppendedForEveryAdapterWithoutEmptyingTheList) {
    // The two limits differ on purpose: the mode may offer only what colour and depth both
    // support, the lower of 4 and 2.
    d3d->colourLevels = 4;
    d3d->depthLevels = 2;
    v3d_CUtilPtr<v3d_CDrvD3dGfxMgr> mgr = new v3d_CDrvD3dGfxMgr;
    mgr->Init(rec.Handler(), "gfx", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr, nullptr);
    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
    ASSERT_TRUE(mgr->EnumModes(modes));
    // The second call adds its two modes behind the first two, hence four entries and the
    // repeating widths.
    ASSERT_TRUE(mgr->EnumModes(modes));
    ASSERT_EQ(modes.GetCount(), 4);
    const int widths[] = {640, 1024, 640, 1024};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(modes[i].width, widths[i]);
        EXPECT_EQ(modes[i].depth, 32);
        EXPECT_EQ(modes[i].extra, 0);
        EXPECT_EQ(modes[i].multisampleLevels, 2);
        EXPECT_EQ(modes[i].name, "Fake adapter");
    }
    d3d->modes.clear();
    // Finding no mode is answered false, and the four entries already listed stay.
    EXPECT_FALSE(mgr->EnumModes(modes));
    EXPECT_EQ(modes.GetCount(), 4);
}

TEST_F(GfxMgrTest, TheEngineReportsWithTheTextGivenToInit) {
    v3d_CUtilPtr<v3d_CDrvD3dGfxMgr> mgr = new v3d_CDrvD3dGfxMgr;
    // The second setting is none of this driver's and must pass without an error.
    const v3d_CUtilQlmChunkPtr settings = D3dChunk("alphakey_workaround 1 push_buffer_size 5");
    mgr->Init(rec.Handler(), "from init", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr, settings.Get());
    v3d_CUtilPtr<v3d_CDrvGfxEng> made = mgr->CreateGfxEng("from create", v3d_DrvGfxFlag::None, 320, 200, 32, 0, 0);
    // Drops the manager before the engine is used, so the engine has to hold what it needs by
    // itself.
    mgr = nullptr;
    auto* engine = v3d_CompCast<v3d_CDrvD3dGfxEng>(made);
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine->GetDevice(), nullptr) << "the engine keeps what it needs once the manager has gone";
    ASSERT_FALSE(rec.infos.empty());
    const v3d_CUtilMsg& last = rec.infos.back().msg;
    EXPECT_EQ(last.FormatText(), "from init: Direct3D: Alphakeying workaround enabled.");
    EXPECT_EQ(rec.ErrorCount(), 0) << "settings of other drivers are left alone";
}

}  // namespace
