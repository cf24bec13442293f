// Every component name of the engine's modules can be created through the program's registered
// factories, so that no table row names a class its module cannot make.
#include <string>
#include <vector>

#include "app/shell/app_setup.h"
#include "app/shell/program.h"
#include "comp/core/comp_table.h"
#include "comp/core/factory.h"
#include "drv/bitmap/module.h"
#include "drv/d3d/module.h"
#include "drv/dinput/module.h"
#include "drv/gfxdetect/module.h"
#include "drv/resupdate/module.h"
#include "drv/stdres/module.h"
#include "drv/winctx/module.h"
#include "drv/wininput/module.h"
#include "eng/chan/module.h"
#include "eng/model/module.h"
#include "eng/model_pvs/module.h"
#include "eng/posgen/module.h"
#include "eng/shader_std/module.h"
#include "eng/shvol/module.h"
#include "eng/special/module.h"
#include "mod/core/module.h"
#include "mod/engbase/module.h"
#include "mod/engobj/module.h"
#include "mod/entity/module.h"
#include "mod/io/module.h"
#include "util/stream/msg_recorder.h"

namespace {

// Pairs the name a module is registered under with the function that lists its components.
struct ModuleTable {
    const char* module;
    v3d_CompTable (*components)();
};

// The names must be spelled as in App_StaticModules, since the factory is looked up by them. A
// module's components are tried only if it has a row here.
constexpr ModuleTable kTables[] = {
    {"drv_stdres", v3d_DrvStdResComponents},
    {"drv_d3d", v3d_DrvD3dComponents},
    {"drv_resupdate", v3d_DrvResUpdateComponents},
    {"drv_winctx", v3d_DrvWinCtxComponents},
    {"drv_wininput", v3d_DrvWinInputComponents},
    {"drv_dinput", v3d_DrvDinputComponents},
    {"drv_gfxdetect", v3d_DrvGfxDetectComponents},
    {"eng_model_std", v3d_EngModelStdComponents},
    {"eng_model_pvs", v3d_EngModelPvsComponents},
    {"eng_shader_shvol", v3d_EngShaderShVolComponents},
    {"eng_shader_special", v3d_EngShaderSpecialComponents},
    {"eng_shader_std", v3d_EngShaderStdComponents},
    {"eng_texchan_std", v3d_EngTexChanStdComponents},
    {"eng_attrchan_std", v3d_EngAttrChanStdComponents},
    {"eng_posgen_std", v3d_EngPosGenStdComponents},
    {"mod_core", v3d_ModCoreComponents},
    {"mod_io", v3d_ModIoComponents},
    {"mod_engbase", v3d_ModEngBaseComponents},
    {"mod_engobj", v3d_ModEngObjComponents},
    {"mod_entity", v3d_ModEntityComponents},
    {"drv_bitmap", v3d_DrvBitmapComponents},
};

TEST(ModulesTest, EveryComponentNameOfTheEngineModulesIsCreatedThroughItsRegisteredFactory) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompModuleEnv> env = new v3d_CCompModuleEnv;
    const auto disp = RegisterStaticModules("", rec.Handler(), env.Get(), App_StaticModules());
    ASSERT_EQ(rec.ErrorCount(), 0);
    std::size_t made = 0;
    for (const ModuleTable& t : kTables) {
        v3d_CCompFactory* factory = disp->GetFactory(t.module);
        // Stops the test, because the factory is used through this pointer in the loop below.
        ASSERT_NE(factory, nullptr) << t.module;
        // An empty table would pass the loop below without testing anything.
        ASSERT_FALSE(t.components().empty()) << t.module;
        for (const v3d_CompTableEntry& e : t.components()) {
            const v3d_CUtilPtr<v3d_CCompObj> obj = factory->Create(rec.Handler(), "t", e.name, v3d_CompBuildKey);
            // Does not stop at the first failure, so that one run names every component that
            // cannot be created.
            EXPECT_NE(obj.Get(), nullptr) << t.module << "." << e.name;
            made += obj ? 1 : 0;
        }
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
    // A lower bound instead of the exact number: components can be added without touching the
    // test, while a large loss from the tables is noticed even if none of them becomes empty.
    EXPECT_GT(made, 100U);
}

TEST(ModulesTest, TheSceneActorModulesRegisterTheirNamedEntriesAndFactories) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompModuleEnv> env = new v3d_CCompModuleEnv;
    const auto disp = RegisterStaticModules("", rec.Handler(), env.Get(), App_StaticModules());
    const struct {
        const char* module;
        v3d_CompModuleEntryFn entry;
    } cases[] = {
        {"mod_engbase", v3d_ModEngBaseEntry}, {"mod_engobj", v3d_ModEngObjEntry}, {"mod_entity", v3d_ModEntityEntry}};
    for (const auto& c : cases) {
        // Calls the entry function directly, with the build tag the program was compiled with, and
        // so looks at the module's entry apart from the registration done above.
        v3d_CCompModuleEntry* entry = c.entry(v3d_CompBuildTag);
        // The cast demands an entry driven by a component table, and it has to succeed before the
        // next line uses the pointer.
        ASSERT_NE(dynamic_cast<v3d_CCompTableModule*>(entry), nullptr) << c.module;
        EXPECT_EQ(entry->GetModuleName(), c.module);
        // This factory comes from the registration and not from the entry just fetched, so both
        // ways to the module are checked for the table-driven classes.
        EXPECT_NE(dynamic_cast<v3d_CCompTableFactory*>(disp->GetFactory(c.module)), nullptr) << c.module;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
