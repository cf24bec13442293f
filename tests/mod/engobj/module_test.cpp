/*
 * Checks the way into the engine object module in its three stages: a build tag yields the module
 * entry, the entry makes a factory, and the factory turns a component name and build key into an
 * object. Reports go to a MsgRecorder, so a refusal is checked both by its null result and by its
 * error code. The second test reads the recorder in two phases and clears it between them, so
 * their order matters.
 */
#include "mod/engobj/module.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "comp/core/factory.h"
#include "mod/engobj/inform_mgr.h"
#include "mod/engobj/inform_switch.h"
#include "mod/engobj/inform_targets.h"
#include "mod/engobj/notifiers.h"
#include "mod/engobj/resp_actors.h"
#include "mod/engobj/transf_actors.h"
#include "mod/engobj/wake.h"
#include "util/stream/msg_recorder.h"

#include <string>

namespace {

TEST(EngObjModuleTest, OnlyTheExactBuildTagAdmitsTheModule) {
    ASSERT_NE(v3d_ModEngObjEntry(v3d_CompBuildTag), nullptr);
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag)->GetModuleName(), "mod_engobj");
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag)->GetBuildId(), v3d_CompBuildId);
    // Two calls must give the same pointer, so the entry is one shared object and not made anew
    // per call.
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag), v3d_ModEngObjEntry(v3d_CompBuildTag));
    const std::string tag = v3d_CompBuildTag;
    // The near misses are the tag with one character more, with one fewer, and a third fixed
    // spelling; a prefix comparison would let one of the first two through.
    for (const std::string& other :
         {tag + "x", tag.substr(0, tag.size() - 1), std::string("Cvsds5o_h82m9b_fwin32vc7x1release")})
        EXPECT_EQ(v3d_ModEngObjEntry(other.c_str()), nullptr) << other;
    EXPECT_EQ(v3d_ModEngObjEntry(nullptr), nullptr);
}

// A null object gives false, so a failed creation shows up as a failed row and not as a crash. The
// cast also accepts classes derived from T.
template <class T>
bool Is(v3d_CCompObj* obj) {
    return dynamic_cast<T*>(obj) != nullptr;
}

TEST(EngObjModuleTest, NamesCreateTheirClassesAndOnlyWholeNamesMatch) {
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CCompFactory> factory =
        v3d_ModEngObjEntry(v3d_CompBuildTag)->CreateFactory(rec.Handler(), "t", nullptr, 0);
    ASSERT_TRUE(factory);
    const std::vector<std::pair<const char*, std::function<bool(v3d_CCompObj*)>>> rows = {
        {"transf", Is<v3d_CModEngObjTransf>},
        {"producetransf", Is<v3d_CModEngObjProduceTransf>},
        {"produceactor", Is<v3d_CModEngObjProduceActor>},
        {"resp", Is<v3d_CModEngObjResp>},
        {"resp_del", Is<v3d_CModEngObjRespDel>},
        {"notifyvol", Is<v3d_CModEngObjNotifyVol>},
        {"notifyinst", Is<v3d_CModEngObjNotifyInst>},
        {"waker", Is<v3d_CModEngObjWaker>},
        {"activectrl", Is<v3d_CModEngObjActiveCtrl>},
        {"preload", Is<v3d_CModEngObjPreload>},
        {"informmgr", Is<v3d_CModEngObjInformMgr>},
        {"informmgr_del", Is<v3d_CModEngObjInformMgrDel>},
        {"informanswer", Is<v3d_CModEngObjInformAnswer>},
        {"oninform", Is<v3d_CModEngObjOnInform>},
        {"oninformstr", Is<v3d_CModEngObjOnInformStr>},
        {"oninformint", Is<v3d_CModEngObjOnInformInt>},
        {"oninformstate", Is<v3d_CModEngObjOnInformState>},
        {"oninformposid", Is<v3d_CModEngObjOnInformPosId>},
        {"oninformmodeid", Is<v3d_CModEngObjOnInformModeId>},
        {"oninformswitch", Is<v3d_CModEngObjOnInformSwitch>},
        {"oninformswitch_del", Is<v3d_CModEngObjOnInformSwitchDel>},
        {"fetch", Is<v3d_CModEngObjFetch>},
    };
    for (const auto& [name, is] : rows) {
        const v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(rec.Handler(), "t", name, v3d_CompBuildKey);
        EXPECT_TRUE(is(made.Get())) << name;
        EXPECT_FALSE(factory->Create(rec.Handler(), "t", name, "cvsds5o_h82m9c")) << name;
    }
    std::size_t versionErrors = 0;
    // The wrong build key above is refused once per row, so the 22 rows must leave 22 version
    // errors.
    for (const auto& e : rec.errors) versionErrors += e.msg.m_Code == "comp/core/comp_obj.version_error" ? 1 : 0;
    EXPECT_EQ(versionErrors, rows.size());
    // Cleared so that the count of five below covers the wrong names alone.
    rec.errors.clear();
    // The wrong names differ by case, by a cut "_del" ending, by a trailing space, by one missing
    // letter and by being empty.
    for (const char* name : {"Informmgr", "informmgr_", "fetch ", "oninformswitch_de", ""})
        EXPECT_FALSE(factory->Create(rec.Handler(), "t", name, v3d_CompBuildKey)) << name;
    ASSERT_EQ(rec.errors.size(), 5U);
    for (const auto& e : rec.errors) EXPECT_EQ(e.msg.m_Code, "comp/core/comp_obj.factory.unknown_type");
}

}  // namespace
