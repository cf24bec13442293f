// The engine base module's component names of the factories, the state and the graphics environment.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "mod/engbase/client_link.h"
#include "mod/engbase/cursor.h"
#include "mod/engbase/eng_factory_actor.h"
#include "mod/engbase/gfx_env_actor.h"
#include "mod/engbase/local_image.h"
#include "mod/engbase/mark_actors.h"
#include "mod/engbase/module.h"
#include "mod/engbase/render_stat_actor.h"
#include "mod/engbase/serv_link.h"
#include "mod/engbase/serv_mgr.h"
#include "mod/engbase/shader_factories.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/tex_factories.h"
#include "util/stream/msg_recorder.h"

namespace {

// Compares the exact dynamic type, so an object of a derived class fails where a dynamic_cast
// would pass. The null test has to come first, because typeid on a dereferenced null pointer to a
// polymorphic class throws std::bad_typeid.
template <class T>
bool MakesA(v3d_CCompObj* made) {
    return made != nullptr && typeid(*made) == typeid(T);
}

TEST(EngBaseComponentsTest, EachNameCreatesItsOwnClass) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp(new v3d_CCompFactoryDisp);
    // Admitting the module under this name is what lets the lookups below use the prefix
    // mod_engbase.
    disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
    // Returns an owning pointer. Callers take Get() from the temporary, which lives until the end
    // of the full expression, so the raw pointer must not be kept beyond that statement.
    const auto create = [&](const char* name) {
        return v3d_CompCreate(rec.Handler(), "test", disp.Get(),
                              v3d_CUtilStr((std::string("mod_engbase.") + name).c_str()), v3d_CompBuildKey);
    };
    using Check = bool (*)(v3d_CCompObj*);
    // The MakesA instances share one signature, so a plain function pointer can carry the expected
    // class of each row. A component that changes its class or name needs its row changed here.
    const struct {
        const char* name;
        Check check;
    } cases[] = {
        {"shadermgr", MakesA<v3d_CModEngBaseShaderMgr>},
        {"stdshaderfactory", MakesA<v3d_CModEngBaseStdShaderFactory>},
        {"stdshaderprogfactory", MakesA<v3d_CModEngBaseStdShaderProgFactory>},
        {"stdgfxbatchmgr", MakesA<v3d_CModEngBaseStdGfxBatchMgr>},
        {"stdobjfactory", MakesA<v3d_CModEngBaseStdObjFactory>},
        {"stdtexfactory", MakesA<v3d_CModEngBaseStdTexFactory>},
        {"texpoolfactory", MakesA<v3d_CModEngBaseTexPoolFactory>},
        {"videotexfactory", MakesA<v3d_CModEngBaseVideoTexFactory>},
        {"stdwavefactory", MakesA<v3d_CModEngBaseStdWaveFactory>},
        {"physfactory", MakesA<v3d_CModEngBasePhysFactory>},
        {"clientlink", MakesA<v3d_CModEngBaseClientLink>},
        {"localimage", MakesA<v3d_CModEngBaseLocalImage>},
        {"engfactory", MakesA<v3d_CModEngBaseEngFactory>},
        {"servlink", MakesA<v3d_CModEngBaseServLink>},
        {"markpos", MakesA<v3d_CModEngBaseMarkPos>},
        {"markposregion", MakesA<v3d_CModEngBaseMarkPosRegion>},
        {"servmgr", MakesA<v3d_CModEngBaseServMgr>},
        {"statefactory", MakesA<v3d_CModEngBaseStateFactory>},
        {"state", MakesA<v3d_CModEngBaseState>},
        {"state_hol", MakesA<v3d_CModEngBaseStateHol>},
        {"gfxenv", MakesA<v3d_CModEngBaseGfxEnv>},
        {"cursor", MakesA<v3d_CModEngBaseCursor>},
        {"renderstat", MakesA<v3d_CModEngBaseRenderStat>},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.check(create(c.name).Get())) << c.name;
    EXPECT_TRUE(rec.errors.empty());

    // Near misses of valid names: other case, a trailing space, a cut-off and a longer name. The
    // errors are cleared in each round so that one name's report cannot satisfy the check for the
    // next.
    for (const char* other : {"State", "state_hol ", "stat", "state_holder"}) {
        rec.errors.clear();
        EXPECT_EQ(create(other).Get(), nullptr) << other;
        EXPECT_FALSE(rec.errors.empty()) << other;
    }
}

TEST(EngBaseComponentsTest, EveryNameOfTheTableCanBeCreated) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp(new v3d_CCompFactoryDisp);
    disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
    // Walks the module's own table, so an entry added there is tried without an edit here. Only
    // creation is checked; the class behind a name is the first test's matter.
    for (const v3d_CompTableEntry& entry : v3d_ModEngBaseComponents()) {
        const v3d_CUtilPtr<v3d_CCompObj> made =
            v3d_CompCreate(rec.Handler(), "test", disp.Get(),
                           v3d_CUtilStr((std::string("mod_engbase.") + entry.name).c_str()), v3d_CompBuildKey);
        EXPECT_NE(made.Get(), nullptr) << entry.name;
    }
    EXPECT_TRUE(rec.errors.empty());
}

}  // namespace
