/*
 * Exercises a capsule made of two parts: an outer actor that forwards commands to a target, and an
 * inner one that owns a private scope and the child created in it. Names pass between that scope
 * and the enclosing one only by export or by a leading "^". Steps and tear-down travel from the
 * outer part through the inner one to the child, while state commands travel back from the inner
 * part to the outer. The cases also cover failed set-up and a store and reload.
 */
#include "mod/core/capsule.h"

#include "mod/core/core_fixture.h"

namespace {

constexpr std::string_view kCapsule =
    "local_name \"inner\"\n"
    "local_deleg_name \"me\"\n"
    "export_deleg_name \"door\"\n"
    "deleg_target \"kid\"\n"
    "scope \"room\"\n"
    "child_type \"test.probe\"\n"
    "child_param { name \"kid\" answer 5 }\n";

class CapsuleTest : public ModCoreTest {
protected:
    // The fixture holds one capsule at a time, so a further call ends the previous one and leaves
    // earlier plain pointers to it dangling. The old capsule is released only after the new one
    // has been made; two in a row must not export the same name.
    v3d_CModCoreCapsule* MakeCapsule(std::string_view text = kCapsule) {
        capsule = Make("mod_core.capsule", text);
        return dynamic_cast<v3d_CModCoreCapsule*>(capsule.Get());
    }
    v3d_CModCoreCapsuleInt* Inner() { return static_cast<v3d_CModCoreCapsule*>(capsule.Get())->GetInner(); }
    // Null when there is no child or when it isn't a `Probe`. The inner part itself has to exist.
    Probe* Kid() { return dynamic_cast<Probe*>(Inner()->GetChild()); }

    v3d_FrmActorPtr capsule;
};

TEST_F(CapsuleTest, EnclosesItsChildInAScopeOfItsOwnAndForwardsCommandsToTheTarget) {
    v3d_CModCoreCapsule* c = MakeCapsule();
    ASSERT_EQ(rec.ErrorCount(), 0);
    v3d_CModCoreCapsuleInt* inner = Inner();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetTypeName(), "mod_core.capsule_int");
    EXPECT_EQ(inner->GetTypeVersion(), c->GetTypeVersion());
    EXPECT_EQ(inner->GetName(), "made") << "the capsule's name at creation";
    EXPECT_EQ(c->GetName(), "cfg.qlm|3,1") << "then the position of export_deleg_name";
    EXPECT_EQ(c->GetActorState(), v3d_FrmActorState::Active);

    // Outside only the export name; inside the three names, and "^" reaches out.
    v3d_CFrmAdmin* room = inner->GetInnerScope();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetName(), "room");
    EXPECT_EQ(room->GetParent(), scope.Get());
    EXPECT_EQ(scope->FindActor("door"), c);
    EXPECT_EQ(scope->GetCount(), 1);
    EXPECT_EQ(room->FindActor("inner"), inner);
    EXPECT_EQ(room->FindActor("me"), c);
    ASSERT_NE(Kid(), nullptr);
    EXPECT_EQ(room->FindActor("kid"), Kid());
    EXPECT_EQ(room->FindActor("^door"), c);

    EXPECT_EQ(c->GetTarget(), Kid());
    // The 5 is the child's own "answer" from child_param, so the question went through the capsule
    // to its target.
    EXPECT_EQ(c->intCall("test", nullptr, "is_probe"), 5);
    // The caller passed "test" as info, but the child sees the capsule's name: forwarding replaces
    // it.
    EXPECT_EQ(Kid()->lastInfo, c->GetName());

    // Steps, activation and tear-down reach the child through the inner part.
    c->Action(0.125f);
    c->SetActive(true);
    c->DoneActor();
    EXPECT_EQ(Kid()->steps, 1);
    EXPECT_EQ(Kid()->lastFrameTime, 0.125f);
    // The exact list also shows that the child was sent no activation while the capsule was set up
    // as active.
    EXPECT_EQ(Kid()->events, (std::vector<std::string>{"active", "done"}));

    v3d_FrmLines names;
    c->GetChildNames(names);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(names[0], "inner");
    EXPECT_EQ(names[1], "kid");
    EXPECT_EQ(names[2], "me");
    EXPECT_EQ(c->FindChild("kid"), Kid());
    EXPECT_EQ(c->FindChild("door"), nullptr);
    v3d_FrmLines dump;
    c->DumpInfo(dump);
    v3d_FrmLines expected;
    room->DumpInfo(expected);
    ASSERT_EQ(dump.GetCount(), expected.GetCount());
    for (int i = 0; i < dump.GetCount(); ++i) EXPECT_EQ(dump[i], expected[i]);
}

TEST_F(CapsuleTest, LocalNamesExistBeforeTheChildAndTheTargetIsLookedUpAfterIt) {
    // The child is a deleg that finds "me" during its own set-up and registers "ctl"; the target is
    // that "ctl". The factory outside is reached through "^".
    v3d_CUtilPtr<ProbeFactory> factory = dynamic_cast<ProbeFactory*>(Make("test.factory", "name \"maker\"").Get());
    v3d_CModCoreCapsule* c = MakeCapsule(
        "local_deleg_name \"me\" deleg_target \"made\" scope \"room\"\n"
        "child_type \"mod_core.create\" child_param { factory \"^maker\" child_name \"made\" }\n");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(factory->askedScope, Inner()->GetInnerScope());
    ASSERT_NE(c->GetTarget(), nullptr);
    // The target is the first product of the factory, not the actor that asked for it, and it can
    // be found only because the lookup follows the child's set-up.
    EXPECT_EQ(c->GetTarget()->GetName(), "made 1");
    EXPECT_EQ(Inner()->GetInnerScope()->FindActor("inner"), nullptr) << "no local name given";
    EXPECT_EQ(scope->GetCount(), 1) << "no export name given: only the factory";

    v3d_CModCoreCapsule* d = MakeCapsule(
        "local_deleg_name \"me\" deleg_target \"ctl\" scope \"room\"\n"
        "child_type \"mod_core.deleg\" child_param { name \"ctl\" deleg_name \"fwd\" deleg_target \"me\" }\n");
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* ctl = dynamic_cast<v3d_CModCoreDeleg*>(d->GetTarget());
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->GetDeleg()->GetTarget(), d) << "the child found the local name of the capsule";

    // An actor of the enclosing scope needs a leading "^".
    MakeCapsule("deleg_target \"maker\" scope \"room\" child_type \"test.probe\" child_param { }");
    // The room isn't searched outwards by itself. This stays the only error, as "^maker" in the
    // next capsule is found.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    v3d_CModCoreCapsule* e =
        MakeCapsule("deleg_target \"^maker\" scope \"room\" child_type \"test.probe\" child_param { }");
    EXPECT_EQ(e->GetTarget(), factory.Get());
}

TEST_F(CapsuleTest, TheInnerPartSetsAndAnswersTheOuterPartsState) {
    v3d_CModCoreCapsule* c = MakeCapsule(std::string(kCapsule) + "activate_now 0");
    // Counted, because the inner part has to outlive the capsule that is dropped further down.
    v3d_CUtilPtr<v3d_CModCoreCapsuleInt> inner = Inner();
    EXPECT_EQ(c->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(inner->intCall("test", nullptr, "is_active"), 0);

    // The order is part of the test: "activate" follows "recycle" to show that a recycled capsule
    // can become active again. Only the Active state answers 1.
    const struct {
        const char* cmd;
        v3d_FrmActorState state;
        int isActive;
    } cases[] = {{"activate", v3d_FrmActorState::Active, 1},
                 {"recycle", v3d_FrmActorState::Recycle, 0},
                 {"activate", v3d_FrmActorState::Active, 1},
                 {"deactivate", v3d_FrmActorState::Deactive, 0},
                 {"destroy", v3d_FrmActorState::Destroy, 0}};
    for (const auto& k : cases) {
        Kid()->call("test", nullptr, "ping");
        inner->call("test", Kid(), k.cmd);
        EXPECT_EQ(c->GetActorState(), k.state) << k.cmd;
        EXPECT_EQ(inner->intCall("test", nullptr, "is_active"), k.isActive) << k.cmd;
        EXPECT_EQ(inner->GetActorState(), v3d_FrmActorState::Deactive) << "the inner part's own state stays";
    }
    EXPECT_EQ(rec.ErrorCount(), 0);

    // Once the outer part is gone the commands do nothing and the answer is 0.
    inner->call("test", nullptr, "activate");
    ASSERT_TRUE(c->IsActive());
    // Drops the outer part, so `c` must not be used from here on.
    capsule = nullptr;
    EXPECT_EQ(inner->intCall("test", nullptr, "is_active"), 0);
    inner->call("test", nullptr, "activate");
    inner->call("test", nullptr, "vanish");
    // A single entry: the known command was ignored silently, while the unknown "vanish" is still
    // reported without an outer part.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(CapsuleTest, SetExportDelegNameExportsTheTarget) {
    v3d_CModCoreCapsule* c = MakeCapsule();
    v3d_CModCoreCapsuleInt* inner = Inner();
    // "door" belongs to the capsule itself at this point, so its entry has to be given up before
    // the target can take the name. No name_twice error may appear.
    inner->callStr("test", nullptr, "set_export_deleg_name", "door");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("door"), Kid()) << "the same name again, now for the target";

    inner->callStr("test", nullptr, "set_export_deleg_name", "gate");
    EXPECT_EQ(scope->FindActor("gate"), Kid());
    EXPECT_EQ(scope->FindActor("door"), nullptr);

    v3d_CUtilPtr<Probe> other = dynamic_cast<Probe*>(Make("test.probe", "name \"taken\"").Get());
    inner->callStr("test", nullptr, "set_export_deleg_name", "taken");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_twice"});
    EXPECT_EQ(scope->FindActor("taken"), other.Get());
    // The old name is given up before the new one is tried, so a clash loses both: "taken" stays
    // with its owner and "gate" is gone.
    EXPECT_EQ(scope->FindActor("gate"), nullptr) << "the export is left unregistered";
    EXPECT_EQ(c->GetActorState(), v3d_FrmActorState::Active);
}

TEST_F(CapsuleTest, WithoutTargetOrChildTheCapsuleStillStandsAndReports) {
    // The test module has no "none" entry, so no child can be created, and nothing in the room is
    // called "nobody".
    v3d_CModCoreCapsule* c = MakeCapsule(
        "export_deleg_name \"door\" deleg_target \"nobody\" scope \"room\" child_type \"test.none\" "
        "child_param { }");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Inner()->GetChild(), nullptr);
    EXPECT_EQ(c->GetTarget(), nullptr);
    EXPECT_EQ(Codes().back(), "frm/actor/frm_admin.name_not_found");
    EXPECT_EQ(scope->FindActor("door"), c);
    // Taken before the step, so the sum below shows that `Action` without a child reports nothing
    // and the "ping" exactly one error.
    const int errors = rec.ErrorCount();
    c->Action(0.1f);
    c->call("test", nullptr, "ping");
    EXPECT_EQ(Codes().back(), "frm/actor/frm_deleg.no_target");
    EXPECT_EQ(rec.ErrorCount(), errors + 1);

    rec.errors.clear();
    MakeCapsule("");
    // An empty text gives one report for each required field, four in all; fields left out in
    // earlier cases without a report are optional.
    EXPECT_EQ(Codes(), std::vector<std::string>(4, "util/quilm/util_qlm_extract.field_not_found"));
}

TEST_F(CapsuleTest, RestoredCapsuleHasItsInnerPartChildAndNames) {
    v3d_CModCoreCapsule* c = MakeCapsule();
    // The original stays alive in `capsule` while the copy is read. Both can export "door" because
    // the copy registers in `restoredScope`, not in `scope`.
    const v3d_FrmActorPtr read = RoundTrip(capsule);
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreCapsule*>(read.Get());
    ASSERT_NE(copy, nullptr);
    v3d_CModCoreCapsuleInt* inner = copy->GetInner();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, Inner());
    ASSERT_NE(inner->GetChild(), nullptr);
    v3d_CFrmAdmin* room = inner->GetInnerScope();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetParent(), restoredScope.Get());
    EXPECT_EQ(restoredScope->FindActor("door"), copy);
    EXPECT_EQ(room->FindActor("me"), copy);
    EXPECT_EQ(room->FindActor("inner"), inner);
    EXPECT_EQ(room->FindActor("kid"), inner->GetChild());
    // The forwarding link must lead to the copy's own child, not to the one in the original.
    EXPECT_EQ(copy->GetTarget(), inner->GetChild());
    EXPECT_EQ(copy->GetName(), c->GetName());
    EXPECT_EQ(copy->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(inner->intCall("test", nullptr, "is_active"), 1);
    EXPECT_EQ(copy->intCall("test", nullptr, "is_probe"), 5);
    // The inner part must also find its way back to the restored outer part, or the state would
    // stay Active.
    inner->call("test", nullptr, "destroy");
    EXPECT_EQ(copy->GetActorState(), v3d_FrmActorState::Destroy);
}

}  // namespace
