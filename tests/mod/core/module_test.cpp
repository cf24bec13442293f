/*
 * Checks the core module from outside: which component names it offers, how it answers a wrong
 * name, build key or build tag, and how its plain and alternative actors behave. Creation goes
 * through the fixture's dispatcher, which takes names with the module prefix, except where a test
 * asks the module's own factory. Reports gather in the fixture's recorder, so tests that go
 * through several cases clear it before each one.
 */
#include "mod/core/module.h"

#include <set>

#include "mod/core/alternative.h"
#include "mod/core/bag.h"
#include "mod/core/bounce.h"
#include "mod/core/capsule.h"
#include "mod/core/create.h"
#include "mod/core/deleg_ctrl.h"
#include "mod/core/dispatch.h"
#include "mod/core/evt_mgr_actor.h"
#include "mod/core/extern.h"
#include "mod/core/factory_actor.h"
#include "mod/core/group.h"
#include "mod/core/mod_fixture.h"
#include "mod/core/on_action.h"
#include "mod/core/on_init.h"
#include "mod/core/param_to_cmd.h"
#include "mod/core/plain_actor.h"
#include "mod/core/pool.h"
#include "mod/core/producer.h"
#include "mod/core/serialize.h"
#include "mod/core/switch.h"

namespace {

using ModuleTest = ModTest;

// A plain function per class, so that a table row can hold the check as a pointer. A null object
// gives false, which makes a failed creation fail the check as well.
template <class T>
bool Is(const v3d_CCompObj* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

// Compares the module's table with the list below in both directions: names are unique, the sizes
// agree and each expected name is listed, so the two sets are equal. A new component needs a row
// here.
TEST_F(ModuleTest, EveryComponentNameCreatesItsClass) {
    const struct {
        const char* name;
        bool (*is)(const v3d_CCompObj*);
    } expected[] = {
        {"actor", Is<v3d_CModCoreActor>},
        {"alternative", Is<v3d_CModCoreAlternative>},
        {"factory", Is<v3d_CModCoreFactory>},
        {"dispatch", Is<v3d_CModCoreDispatch>},
        {"oninit", Is<v3d_CModCoreOnInit>},
        {"onaction", Is<v3d_CModCoreOnAction>},
        {"switch", Is<v3d_CModCoreSwitch>},
        {"paramtocmd", Is<v3d_CModCoreParamToCmd>},
        {"group", Is<v3d_CModCoreGroup>},
        {"extern", Is<v3d_CModCoreExtern>},
        {"extern_del", Is<v3d_CModCoreExternDel>},
        {"capsule", Is<v3d_CModCoreCapsule>},
        {"capsule_int", Is<v3d_CModCoreCapsuleInt>},
        {"deleg", Is<v3d_CModCoreDeleg>},
        {"deleg_del", Is<v3d_CModCoreDelegDel>},
        {"bounce", Is<v3d_CModCoreBounce>},
        {"create", Is<v3d_CModCoreCreate>},
        {"producer", Is<v3d_CModCoreProducer>},
        {"evtmgr", Is<v3d_CModCoreEvtMgr>},
        {"serialize", Is<v3d_CModCoreSerialize>},
        {"serialize_del", Is<v3d_CModCoreSerializeDel>},
        {"bag", Is<v3d_CModCoreBag>},
        {"bag_mgr", Is<v3d_CModCoreBagMgr>},
        {"pool", Is<v3d_CModCorePool>},
        {"pool_mgr", Is<v3d_CModCorePoolMgr>},
    };
    std::set<std::string> listed;
    // `insert` answers false in `second` for a name already present, which catches a double entry.
    for (const v3d_CompTableEntry& entry : v3d_ModCoreComponents()) EXPECT_TRUE(listed.insert(entry.name).second);
    EXPECT_EQ(listed.size(), std::size(expected)) << "a name is listed once, and only names built so far";
    for (const auto& c : expected) {
        EXPECT_EQ(listed.count(c.name), 1u) << c.name;
        // The dispatcher picks the module by the part before the dot and passes on the rest.
        const v3d_CUtilPtr<v3d_CCompObj> made =
            v3d_CompCreate(rec.Handler(), "cfg", disp.Get(), v3d_CUtilStr("mod_core.") + c.name, v3d_CompBuildKey);
        EXPECT_TRUE(c.is(made.Get())) << c.name;
        // One reference means `made` is the only holder. The null guard turns a failed creation
        // into a count of 0, a failed check instead of a crash.
        EXPECT_EQ(made ? made->GetRefCount() : 0, 1) << c.name;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ModuleTest, NamesMatchExactlyAndTheBuildKeyIsChecked) {
    // Wrong case, a trailing blank and an empty name must all fail. "mod_core.actor" fails as
    // well, because here the module's factory is asked directly and knows its names without the
    // prefix.
    for (const char* name : {"Paramtocmd", "SWITCH", "dispatch ", "", "mod_core.actor"}) {
        rec.errors.clear();
        EXPECT_FALSE(v3d_CompCreate(rec.Handler(), "cfg", disp->GetFactory("mod_core"), name, v3d_CompBuildKey))
            << name;
        // For the empty name only the null result is checked, not which code is reported.
        if (*name != 0) {
            EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.factory.unknown_type") << name;
        }
    }
    rec.errors.clear();
    // The name is right but the key is not. The module reports the version error first, then the
    // dispatcher adds that it could not create the type.
    EXPECT_FALSE(v3d_CompCreate(rec.Handler(), "cfg", disp.Get(), "mod_core.actor", "old_key"));
    EXPECT_EQ(Codes()[0], "comp/core/comp_obj.version_error");
    EXPECT_EQ(Codes()[1], "comp/core/comp_obj.factory.unknown_type");
}

// Any string other than the build tag, and a null pointer, must be answered with null, so a caller
// has to test the entry before using it.
TEST_F(ModuleTest, EntryAnswersOnlyTheBuildTag) {
    v3d_CCompModuleEntry* entry = v3d_ModCoreEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "mod_core");
    EXPECT_EQ(entry->GetBuildId(), "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release");
    EXPECT_EQ(v3d_ModCoreEntry("cvsds5o_h82m9b_fwin32vc7x1releas"), nullptr);
    EXPECT_EQ(v3d_ModCoreEntry("cvsds5o_h82m9b"), nullptr);
    EXPECT_EQ(v3d_ModCoreEntry(nullptr), nullptr);
}

TEST_F(ModuleTest, PlainActorReadsNothingAnswersNothingAndStoresItsBase) {
    // The actor is named by the info argument "plain"; the `name` field with "x" is ignored like
    // the other fields.
    v3d_FrmActorPtr actor = Make("mod_core.actor", "name \"x\" speed 4 target \"door\"", "plain");
    ASSERT_TRUE(actor);
    EXPECT_EQ(rec.ErrorCount(), 0) << "no field is read, so none is reported";
    // An unknown command still gets an answer, the neutral 0, along with one report.
    EXPECT_EQ(actor->intCall("caller", nullptr, "get"), 0);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");

    // The state is set by hand so that the loaded actor can be seen to carry it over.
    actor->SetActorState(v3d_FrmActorState::Recycle);
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip({actor});
    ASSERT_TRUE(Is<v3d_CModCoreActor>(loaded[0].Get()));
    EXPECT_EQ(loaded[0]->GetName(), "plain");
    EXPECT_EQ(loaded[0]->GetActorState(), v3d_FrmActorState::Recycle);
    EXPECT_EQ(loaded[0]->GetTypeName(), "mod_core.actor");
}

TEST_F(ModuleTest, AlternativeCreatesTheFirstChildWhosePatternCoversThePlatform) {
    // The made name is the position of the chosen child's `type` field. For `children { plat_pat
    // "win32" type`, the brace is at column 10, `plat_pat` at 12, the pattern at 21 to 27 and
    // `type` at 29. The first row shows that a child without a pattern fits any platform and wins
    // over a later exact match.
    const struct {
        const char* children;
        const char* made;  // the chosen child's info, which becomes its name; "" for none
        int reports;
    } cases[] = {
        {"{ type \"mod_core.actor\" param {} } { plat_pat \"win32\" type \"mod_core.switch\" param {} }",
         "cfg.qlm|1,12", 0},
        {"{ plat_pat \"linux\" type \"mod_core.actor\" param {} }", "", 0},
        {"{ plat_pat \"win32\" type \"mod_core.actor\" param {} }", "cfg.qlm|1,29", 0},
        {"{ plat_pat \"win*\" type \"mod_core.actor\" param {} }", "cfg.qlm|1,28", 0},
        {"{ plat_pat \"!(mac*|linux)\" type \"mod_core.actor\" param {} }", "cfg.qlm|1,37", 0},
        {"{ plat_pat \"mac\" type \"mod_core.actor\" param {} } { type \"mod_core.actor\" param {} }", "cfg.qlm|1,62",
         0},
        // The first match decides even when its type is unknown: the two reports of the module and
        // the dispatcher, and the creation's own.
        {"{ type \"mod_core.nothing\" param {} } { type \"mod_core.actor\" param {} }", "", 3},
        // A syntax error in a pattern is reported, and the pattern does not match.
        {"{ plat_pat \"win[\" type \"mod_core.actor\" param {} }", "", 1},
    };
    for (const auto& c : cases) {
        // Each row gives its own number of reports, so those of the row before must go.
        rec.errors.clear();
        const v3d_FrmActorPtr actor = Make("mod_core.alternative", std::string("children ") + c.children);
        // What comes back is the chosen child itself, not an actor of the alternative's type.
        // Where no child is made the name is expected to be empty.
        EXPECT_EQ(v3d_FrmGetActorName(actor.Get()), c.made) << c.children;
        EXPECT_EQ(rec.ErrorCount(), c.reports) << c.children;
    }
}

TEST_F(ModuleTest, AlternativeReportsMissingAndUnknownFields) {
    EXPECT_FALSE(Make("mod_core.alternative", "child { type \"mod_core.actor\" param {} }"));
    EXPECT_EQ(rec.ErrorCount(), 2) << "children missing, child unknown";

    rec.errors.clear();
    // The search stops at the first child, which has no pattern and so fits. The second child
    // lacks `param` too, but is not read, so there are two reports and not three.
    const v3d_FrmActorPtr actor =
        Make("mod_core.alternative", "children { type \"mod_core.actor\" params {} } { type \"mod_core.switch\" }");
    EXPECT_EQ(v3d_FrmGetActorName(actor.Get()), "cfg.qlm|1,12") << "a child without param is set up without chunk";
    EXPECT_EQ(rec.ErrorCount(), 2) << "param missing, params unknown";
}

}  // namespace
