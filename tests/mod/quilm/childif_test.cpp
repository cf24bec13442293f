/*
 * Checks the actor that creates a child only when a field of a data actor holds a fitting value.
 * Each round of the first test sets the field, creates the actor from a parameter text, drives it
 * and compares the calls that reached the logging child. The log is static, so it outlives the
 * child and is cleared in every round.
 */
#include "mod/quilm/childif.h"

#include <string>

#include "mod/quilm/qlm_fixture.h"

namespace {

using QlmChildIfTest = QlmTest;

TEST_F(QlmChildIfTest, ChildIfFollowsTheFieldAndItsInversion) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callStr("", user.Get(), "select_field_opt_create", "debug.overlay");
    struct Case {
        int value;
        bool invert;
        bool child;
    };
    // Any nonzero value counts as true before the inversion: -3 with "not 1" gives no child, just
    // as 0 without it.
    const Case cases[] = {{1, false, true}, {0, false, false}, {0, true, true}, {-3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.invert ? " not" : ""));
        data->callStr("", user.Get(), "select_field_req", "debug.overlay");
        data->callInt("", user.Get(), "field_assign_int", c.value);
        LoggingChild::log.clear();
        v3d_FrmActorPtr childIf = Create(
            "mod_qlm.childif", std::string("extconfig_actor \"data\" ") + "extconfig_entry_switch \"debug.overlay\" " +
                                   "child_type \"test.child\" child_param { a 1 b 2 } " + (c.invert ? "not 1" : ""));
        ASSERT_TRUE(childIf);
        auto* typed = v3d_CompCast<v3d_CModQlmChildIf>(childIf);
        EXPECT_EQ(typed->GetChild() != nullptr, c.child);
        EXPECT_EQ(childIf->IsActive(), c.child);
        childIf->Action(0.5f);
        childIf->SetActive(false);
        childIf->DoneActor();
        // Dropping the last reference destroys the actor and with it the child, which logs
        // "destroyed"; typed must not be used after this.
        childIf = nullptr;
        // "init 2" counts the fields a and b of child_param; without a child the same calls must
        // leave no trace.
        const std::vector<std::string> expected =
            c.child ? std::vector<std::string>{"init 2", "action 0.500000", "inactive", "done", "destroyed"}
                    : std::vector<std::string>{};
        EXPECT_EQ(LoggingChild::log, expected);
    }
    for (const auto& e : rec.errors) ADD_FAILURE() << e.msg.FormatText();
}

TEST_F(QlmChildIfTest, ChildIfWithoutDataActorOrFieldCreatesNothing) {
    MakeData();
    const char* params[] = {
        "extconfig_actor \"nobody\" extconfig_entry_switch \"x\" child_type \"test.child\" child_param {}",
        "extconfig_actor \"data\" extconfig_entry_switch \"x\" child_type \"test.child\" child_param {}",
    };
    for (const char* param : params) {
        // Cleared so that the count below covers this parameter text alone.
        rec.errors.clear();
        v3d_FrmActorPtr childIf = Create("mod_qlm.childif", param);
        EXPECT_EQ(v3d_CompCast<v3d_CModQlmChildIf>(childIf)->GetChild(), nullptr) << param;
        EXPECT_FALSE(childIf->IsActive());
        EXPECT_EQ(rec.ErrorCount(), 1) << "one report from the lookup or the path: " << param;
    }
    EXPECT_TRUE(LoggingChild::log.empty());
}

}  // namespace
