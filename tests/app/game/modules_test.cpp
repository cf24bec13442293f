/*
 * Checks that the game's modules hand out their objects by name through a factory dispatcher. An
 * entry function answers a build key with its module entry; once admitted, the dispatcher picks
 * the module by the part of a type name before the dot and asks its factory for the part after it.
 * The later tests connect the game's ports and then use objects and files through them. Ports and
 * singletons belong to the whole process, so the tests that touch them reset or clear what they
 * used before they end.
 */
#include "app/game/modules.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/pack/async_file_load.h"
#include "app/pack/pack_dir.h"
#include "app/pack/pack_file_mgr.h"
#include "comp/util/factory_disp.h"
#include "game/anim/alt_bone_skel.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/base/singletons.h"
#include "game/focus/focus_field_manager.h"
#include "game/prefs/preference.h"
#include "game/render/gui_gfx.h"
#include "game/shader/shader_factory.h"
#include "game/sound/sound_files.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/object_manager.h"
#include "util/stream/msg_recorder.h"

namespace {

// Ties a module's name to its entry function. The name is used both to admit the module and to
// find its factory.
struct GameModule {
    const char* name;
    v3d_CompModuleEntryFn entry;
};

// Each name must equal what its entry returns from GetModuleName, which the first test compares.
constexpr GameModule kGameModules[] = {
    {"eng_posgen_zantor", zt_EngPosGenZantorEntry},
    {"eng_shader_zantor", zt_EngShaderZantorEntry},
    {"mod_action_zantor", zt_ModActionZantorEntry},
    {"mod_engobj_zantor", zt_ModEngObjZantorEntry},
};

}  // namespace

// The key has to match as a whole: one wrong last letter at full length is refused, and so is a
// correct but shorter beginning.
TEST(GameModulesTest, EachEntryAnswersOnlyThisBuildAndNamesItsModule) {
    for (const GameModule& module : kGameModules) {
        EXPECT_EQ(module.entry("cvsds5o_h82m9b_fwin32vc7x1releasX"), nullptr) << module.name;
        EXPECT_EQ(module.entry("cvsds5o_h82m9b"), nullptr) << module.name << ": a prefix is not the tag";
        v3d_CCompModuleEntry* entry = module.entry("cvsds5o_h82m9b_fwin32vc7x1release");
        ASSERT_NE(entry, nullptr) << module.name;
        // Asking twice gives the same pointer, so an entry is not made anew for each call.
        EXPECT_EQ(entry, module.entry("cvsds5o_h82m9b_fwin32vc7x1release")) << "one static entry";
        EXPECT_EQ(entry->GetModuleName(), module.name);
        EXPECT_EQ(entry->GetBuildId(), "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release");
    }
}

TEST(GameModulesTest, AWrongVersionOrAnUnknownNameIsReportedAndGivesNothing) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    for (const GameModule& module : kGameModules) {
        disp->Admit(rec.Handler(), "test", module.name, module.entry, nullptr);
    }
    // Admitting has to be silent, otherwise the exact counts below would include messages that
    // Create did not cause.
    ASSERT_EQ(rec.ErrorCount(), 0);
    for (const GameModule& module : kGameModules) {
        v3d_CCompFactory* factory = disp->GetFactory(module.name);
        ASSERT_NE(factory, nullptr) << module.name;
        rec.errors.clear();
        // The key is right and only the class name is unknown, so exactly one error follows, and
        // its text starts with the place "here" handed in.
        EXPECT_FALSE(factory->Create(rec.Handler(), "here", "Character", v3d_CompBuildKey)) << module.name;
        ASSERT_EQ(rec.ErrorCount(), 1) << module.name;
        EXPECT_EQ(rec.errors[0].msg.FormatText(), "here: Unknown class type \"Character\".");
        rec.errors.clear();
        // The key ends in c where the factory's own ends in b. That gives two errors in a fixed
        // order, the version first and then the unknown type, even from mod_engobj_zantor, which
        // does make a packfilemgr when the key fits.
        EXPECT_FALSE(factory->Create(rec.Handler(), "here", "packfilemgr", "cvsds5o_h82m9c")) << module.name;
        ASSERT_EQ(rec.ErrorCount(), 2) << module.name;
        EXPECT_EQ(rec.errors[0].msg.m_Code, "comp/core/comp_obj.version_error");
        // Argument 2 is the key that was asked for, argument 3 the one the factory has.
        EXPECT_EQ(rec.errors[0].msg.GetArg(2), "cvsds5o_h82m9c");
        EXPECT_EQ(rec.errors[0].msg.GetArg(3), "cvsds5o_h82m9b");
        EXPECT_EQ(rec.errors[1].msg.m_Code, "comp/core/comp_obj.factory.unknown_type");
    }
}

TEST(GameModulesTest, TheGameObjectModuleMakesThePackFileManager) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    for (const GameModule& module : kGameModules)
        disp->Admit(rec.Handler(), "test", module.name, module.entry, nullptr);
    const auto first = v3d_CompCreateTyped<v3d_CDrvResMgr>(rec.Handler(), "", disp.Get(),
                                                           "mod_engobj_zantor.packfilemgr", v3d_CompBuildKey);
    // The creation only promises the driver interface; the cast shows that the game's own class
    // stands behind it.
    EXPECT_NE(dynamic_cast<PackFileMgr*>(first.Get()), nullptr);
    // Counted before the two refused requests below, since an unknown name reports an error of its
    // own.
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_FALSE(disp->Create(rec.Handler(), "", "mod_action_zantor.packfilemgr", v3d_CompBuildKey))
        << "only its own module knows it";
    EXPECT_FALSE(disp->Create(rec.Handler(), "", "mod_engobj_zantor.PackFileMgr", v3d_CompBuildKey))
        << "names are compared with their letter case";
}

TEST(GameModulesTest, ThePositionGeneratorModuleMakesTheGameSkeletonFactory) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    for (const GameModule& module : kGameModules)
        disp->Admit(rec.Handler(), "test", module.name, module.entry, nullptr);
    // With the four modules admitted, the prefix "eng_posgen_zantor" alone decides which of them
    // is asked.
    const auto made = v3d_CompCreateTyped<v3d_CEngObjFactory>(
        rec.Handler(), "", disp.Get(), "eng_posgen_zantor.posgenfactory_altboneskel", v3d_CompBuildKey);
    EXPECT_NE(dynamic_cast<zt_CAlteredBoneSkelFactory*>(made.Get()), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(GameModulesTest, TheShaderModuleMakesTheGameShaderFactoryAndConnectsTheDisplayOptions) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    for (const GameModule& module : kGameModules)
        disp->Admit(rec.Handler(), "test", module.name, module.entry, nullptr);
    const auto made = v3d_CompCreateTyped<v3d_CEngShaderFactory>(rec.Handler(), "", disp.Get(),
                                                                 "eng_shader_zantor.shaderfactory", v3d_CompBuildKey);
    // Fatal, because the next line calls through the pointer.
    ASSERT_NE(dynamic_cast<zt_CEngShaderCompFactory*>(made.Get()), nullptr);
    // The number of shader types the factory offers; adding or removing one changes it.
    EXPECT_EQ(made->GetTypeNames().size(), 7u);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // The video options make the render targets again through the interface's driver.
    zt_ConnectGamePorts();
    EXPECT_TRUE(base::GamePort<prefs::DisplayPort>::IsSet());
    // Compares identity: the display options must work on the very driver object the interface
    // draws with, not on a second one.
    EXPECT_EQ(prefs::Display().GetGraphics(), render::GuiGfx_GetDriver());
    // A connected port would outlive this test and be seen by the next one in the process.
    base::GamePort<prefs::DisplayPort>::Set(nullptr);
    base::GamePort<world::LevelPackagePort>::Set(nullptr);
    base::GamePort<prefs::VoiceLanguagePort>::Set(nullptr);
}

TEST(GameModulesTest, TheGameObjectModuleAnswersItsProcessWideObjects) {
    // Starts without live singletons, so that the objects found below are those the first Create
    // brought about.
    base::ResetGameBase();
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    for (const GameModule& module : kGameModules)
        disp->Admit(rec.Handler(), "test", module.name, module.entry, nullptr);
    // Pairs a type name with a way to look up the live object without creating it. The lambdas
    // capture nothing and so fit a plain function pointer, and the casts to the common base make
    // the addresses comparable with what Create returns.
    const struct {
        const char* type;
        v3d_CCompObj* (*live)();
    } cases[] = {
        {"mod_engobj_zantor.objectmanager", [] { return static_cast<v3d_CCompObj*>(world::ObjectManager::Find()); }},
        {"mod_engobj_zantor.gamestate", [] { return static_cast<v3d_CCompObj*>(world::GameState::Find()); }},
        {"mod_engobj_zantor.focusfieldmanager",
         [] { return static_cast<v3d_CCompObj*>(base::GameSingleton<focus::FocusFieldManager>::Find()); }},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<v3d_CCompObj> first = disp->Create(rec.Handler(), "", c.type, v3d_CompBuildKey);
        // The first pointer is still held here, so an equal address means the same object and not
        // memory used again.
        const v3d_CUtilPtr<v3d_CCompObj> second = disp->Create(rec.Handler(), "", c.type, v3d_CompBuildKey);
        EXPECT_NE(first.Get(), nullptr) << c.type;
        EXPECT_EQ(first.Get(), c.live()) << c.type;
        EXPECT_EQ(second.Get(), first.Get()) << c.type;
    }
    const v3d_CUtilPtr<v3d_CCompObj> a =
        disp->Create(rec.Handler(), "", "mod_engobj_zantor.variableinit", v3d_CompBuildKey);
    const v3d_CUtilPtr<v3d_CCompObj> b =
        disp->Create(rec.Handler(), "", "mod_engobj_zantor.variableinit", v3d_CompBuildKey);
    // Both are alive at this point, so two addresses mean two objects; two nulls would be equal
    // and fail here.
    EXPECT_NE(a.Get(), b.Get()) << "every other name makes a new object";
    EXPECT_EQ(rec.ErrorCount(), 0);
    base::ResetGameBase();
}

TEST(GameModulesTest, SoundsPlayedFromMemoryReadTheirFilesThroughTheAsynchronousLoads) {
    PackDir dir;
    // One sound lies in the package that becomes the level package, the other loose in the
    // directory, so both ways to a file are taken.
    dir.Pack("init.pak", {{"sound/gui/valid.wav", "RIFF level"}});
    dir.Pack("common.pak", {{"x", "x"}});
    dir.Loose("sound/loose.wav", "RIFF loose");
    ASSERT_GT(dir.Scan(), 0);
    ASSERT_TRUE(PackFile_SetLevelPackage("init.pak"));
    zt_ConnectGamePorts();
    // Fetched after the ports are connected, as there is a port to refer to only then.
    sound::SoundFileLoadPort& port = base::GamePort<sound::SoundFileLoadPort>::Get();
    // Asks again for the same name until the port answers Loaded or Missing, and takes any other
    // result as not ready yet. With 5000 tries and a sleep of 1 ms after each, it waits about five
    // seconds or more before it gives up. The markers in angle brackets keep a missing or late
    // file apart from real contents.
    auto load = [&port](std::string_view name) {
        std::vector<std::byte> bytes;
        for (int tries = 0; tries < 5000; ++tries) {
            const sound::SoundFileLoadPort::Result result = port.Request(name, bytes);
            if (result == sound::SoundFileLoadPort::Result::Missing) return std::string("<missing>");
            if (result == sound::SoundFileLoadPort::Result::Loaded)
                return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::string("<pending>");
    };
    EXPECT_EQ(load("sound/gui/valid.wav"), "RIFF level");
    EXPECT_EQ(load("sound/loose.wav"), "RIFF loose");
    EXPECT_EQ(load("sound/none.wav"), "<missing>");
    std::vector<std::byte> bytes;
    // Starts a load and gives it up at once, without waiting for its bytes.
    port.Request("sound/loose.wav", bytes);
    port.Discard("sound/loose.wav");
    // Waits for the loads before the port is taken away and dir is destroyed at the end of the
    // test.
    AsyncFileLoad_WaitAll();
    base::GamePort<sound::SoundFileLoadPort>::Set(nullptr);
}
