/*
 * Checks how the program's modules are registered: the fixed list and its order, what happens to
 * rows that cannot be registered, and the cleaning of text for use in a file name.
 * RegisterStaticModules walks a table of names and entry functions, reports problems to the given
 * handler and returns the dispatcher that finds a factory by module name. The tests judge it by
 * the recorded errors and by which names have a factory afterwards.
 */
#include "app/shell/program.h"

#include <string>

#include "app/shell/app_setup.h"
#include "app/shell/crash_handler.h"
#include "mod/core/module.h"
#include "mod/quilm/module.h"
#include "util/stream/msg_recorder.h"

namespace {

// Stands for a module that accepts no build tag; a null entry is how it says so, and registration
// reports that as a wrong version.
v3d_CCompModuleEntry* RefusesEveryBuild(const char*) {
    return nullptr;
}

}  // namespace

TEST(ProgramTest, TheProgramRegistersItsModulesInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "drv_stdres",
        "drv_d3d",
        "drv_resupdate",
        "drv_winctx",
        "drv_wininput",
        "drv_dinput",
        "drv_gfxdetect",
        "eng_imp",
        "eng_model_std",
        "eng_model_pvs",
        "eng_shader_shvol",
        "eng_shader_special",
        "eng_shader_std",
        "eng_texchan_std",
        "eng_attrchan_std",
        "eng_attrchan_effect",
        "eng_posgen_std",
        "mod_core",
        "mod_io",
        "mod_engbase",
        "mod_engobj",
        "mod_entity",
        "mod_qlm",
        "drv_bitmap",
        "eng_posgen_zantor",
        "eng_shader_zantor",
        "mod_action_zantor",
        "mod_engobj_zantor",
    };
    std::vector<std::string> names;
    for (const v3d_AppModule& module : App_StaticModules()) names.emplace_back(module.name);
    // Compares the whole list, so a module that is added, removed or moved has to be changed here
    // as well.
    EXPECT_EQ(names, expected);
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompModuleEnv> env = new v3d_CCompModuleEnv;
    const auto disp = RegisterStaticModules("", rec.Handler(), env.Get(), App_StaticModules());
    EXPECT_EQ(rec.ErrorCount(), 0);
    for (const char* present :
         {"drv_stdres",      "drv_resupdate",     "drv_winctx",          "drv_wininput",       "drv_dinput",
          "eng_imp",         "eng_model_std",     "eng_shader_shvol",    "eng_shader_special", "eng_shader_std",
          "eng_texchan_std", "eng_attrchan_std",  "eng_attrchan_effect", "mod_core",           "mod_qlm",
          "drv_bitmap",      "eng_posgen_zantor", "eng_shader_zantor",   "mod_action_zantor",  "mod_engobj_zantor"}) {
        EXPECT_NE(disp->GetFactory(present), nullptr) << present;
    }
}

TEST(ProgramTest, ARefusedOrDoubledModuleIsReportedAndTheOthersStillRegister) {
    // Five rows with three kinds of trouble: a refused build, a name that comes twice and a row
    // without an entry function. The last good row stands behind all of them, so it shows whether
    // registration goes on.
    static constexpr v3d_AppModule kModules[] = {
        {"refusing", RefusesEveryBuild}, {"mod_core", v3d_ModCoreEntry},
        {"mod_core", v3d_ModCoreEntry},  {"absent", nullptr},
        {"mod_qlm", v3d_ModQlmEntry},
    };
    MsgRecorder rec;
    const auto disp = RegisterStaticModules("setup", rec.Handler(), nullptr, kModules);
    // The refused build and the second mod_core account for the two errors; the row without an
    // entry function adds none and just has no factory.
    ASSERT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "comp/util/comp_moduleaccess.wrong_comp_version");
    EXPECT_EQ(disp->GetFactory("refusing"), nullptr);
    // The first registration of the doubled name stays usable.
    EXPECT_NE(disp->GetFactory("mod_core"), nullptr);
    EXPECT_NE(disp->GetFactory("mod_qlm"), nullptr) << "registration went on after the problems";
    EXPECT_EQ(disp->GetFactory("absent"), nullptr);
}

TEST(ProgramTest, MachineNameAndRevisionKeepSeparatorsOutOfTheReportName) {
    EXPECT_EQ(App_FileNamePart("branches/1.2\\fix"), "branches_1.2_fix");
    // Each slash or backslash becomes one underscore, while dots, digits and hyphens stay: the two
    // slashes here turn into two underscores and the result is a single name without folders.
    EXPECT_EQ(App_FileNamePart("../../etc"), ".._.._etc");
    EXPECT_EQ(App_FileNamePart("plain-42"), "plain-42");
}
