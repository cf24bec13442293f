// The transformation holder, the producers, the response and preload actors, and the actors of the
// module stored and loaded again.
#include <string>
#include <vector>

#include "eng/interf/eng_res.h"
#include "mod/engobj/inform_fixture.h"
#include "mod/engobj/inform_mgr.h"
#include "mod/engobj/inform_switch.h"
#include "mod/engobj/resp_actors.h"
#include "mod/engobj/wake.h"

namespace {

class ActorsTest : public EngObjInformTest {};

TEST_F(ActorsTest, TransfHolderAndProducers) {
    // Covers the transformation holder from empty to destroyed, then four producers that share one
    // pool and differ only in what they do with the product.
    const v3d_FrmActorPtr spot = Obj("transf", R"(name "spot")");
    EXPECT_EQ(spot->intCall("t", nullptr, "is_transf_null"), 1);
    // The rotation has unit length: 0.6 * 0.6 + 0.8 * 0.8 = 1.
    const EngTransf at{{1, 2, 3}, {0, 0, 0.6F, 0.8F}};
    spot->callTranslquatf("t", nullptr, "set_transf", at);
    spot->call("t", nullptr, "jump_transf");
    EXPECT_TRUE(TransfNear(spot->translquatfCall("t", nullptr, "get_transf"), at));
    EXPECT_TRUE(TransfNear(spot->translquatfCall("t", nullptr, "get_totaltransf"), at));

    Recorder* made = AddRec("made");
    Recorder* pool = AddRec("pool");
    AddRec("home");
    // The pool answers "produce" with this recorder, so calls made on the product show up in the
    // same log as the calls to the pool.
    pool->answer = made;
    const v3d_FrmActorPtr place = Obj("producetransf", R"(name "spawn" producer "pool" transf_actor "spot")");
    const v3d_FrmActorPtr bare = Obj("producetransf", R"(name "bare" producer "pool")");
    const v3d_FrmActorPtr hire =
        Obj("produceactor", R"(name "hire" producer "pool" cmd "set_home" param_actor "home")");
    const v3d_FrmActorPtr mute = Obj("produceactor", R"(name "mute" producer "pool" cmd "" param_actor "home")");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    // Drops whatever set-up logged, so the comparison below covers the four productions only.
    TakeLog();
    EXPECT_EQ(place->actorCall("t", nullptr, "produce").Get(), made);
    bare->call("t", nullptr, "produce");
    hire->call("t", nullptr, "produce");
    mute->call("t", nullptr, "produce");
    // In order: "place" asks the pool and moves the product; "bare" has no transformation actor
    // and only asks; "hire" asks and passes "home" with its command; "mute" has an empty command,
    // so its parameter actor is never passed on.
    EXPECT_EQ(TakeLog(), (Log{"pool actorCall produce", "made callTranslquatf set_transf ?", "pool actorCall produce",
                              "pool actorCall produce", "made callActor set_home @home", "pool actorCall produce"}));
    // With no product the pool is still asked, but no "set_home" follows and the caller receives
    // null.
    pool->answer = nullptr;
    EXPECT_EQ(hire->actorCall("t", nullptr, "produce").Get(), nullptr);
    EXPECT_EQ(TakeLog(), (Log{"pool actorCall produce"}));
    spot->call("t", nullptr, "destroy");
    EXPECT_EQ(spot->GetActorState(), v3d_FrmActorState::Destroy);
}

TEST_F(ActorsTest, ResponderAcceptsItsKindsOnly) {
    AddWorld();
    AddRec("door");
    const v3d_FrmActorPtr r = Obj("resp", R"(name "r" state "world" pos_actor "world" pos_names "p" "none"
        kinds "touch" target "door")");
    auto* actor = dynamic_cast<v3d_CModEngObjResp*>(r.Get());
    ASSERT_TRUE(actor != nullptr && actor->GetResponder() != nullptr);
    EXPECT_EQ(actor->GetResponder()->GetTypeName(), actor->GetTypeName() + "_del");
    EXPECT_EQ(resp->GetEntryCount(), 1) << "a name without a position is skipped";
    TakeLog();
    // "touch" is among the configured kinds and reaches the door. The "look" after it is not yet
    // defined and leaves no log entry, so the single "door call looked" further down comes from
    // the notification sent after "define_kind".
    resp->Notify(pos.Get(), "touch", "n", nullptr, "touched");
    resp->Notify(pos.Get(), "look", "n", nullptr, "looked");
    // Removing a kind that was never defined does nothing and is not reported: the error list
    // checked further down holds the missing target alone.
    r->callStr("t", nullptr, "delete_kind", "smell");
    r->callStr("t", nullptr, "define_kind", "look");
    resp->Notify(pos.Get(), "look", "n", nullptr, "looked");
    EXPECT_EQ(TakeLog(), (Log{"door call touched", "door call looked"}));
    // The responder stays registered without its target, so the next accepted notification finds
    // nobody to pass the command to and reports that.
    r->call("t", nullptr, "clear_target");
    resp->Notify(pos.Get(), "touch", "n", nullptr, "touched");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_deleg.no_target"});

    // Quiet responders drop it; "add_posobj" registers another position.
    const v3d_FrmActorPtr quiet = Obj("resp", R"(state "world" pos_actor "world" pos_names "p" kinds "touch"
        target "" ignore_no_target 1)");
    const v3d_CUtilPtr<v3d_CEngPos> other = state->NewPos("t", "other");
    // The count goes from 1 to 3: the quiet responder's configured position "p" adds one entry and
    // this second position adds another.
    quiet->callObj("t", nullptr, "add_posobj", other.Get());
    EXPECT_EQ(resp->GetEntryCount(), 3);
    // Both responders are registered for this position and both lack a target, so a single code
    // after the notification shows that "ignore_no_target" silences just its own actor.
    rec.errors.clear();
    resp->Notify(pos.Get(), "touch", "n", nullptr, "touched");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_deleg.no_target"}) << "only the loud one reports";
}

TEST_F(ActorsTest, PreloadHoldsEachResourceOnce) {
    // The configured lists reduce to one texture, since the repeated name counts once and the
    // empty one is skipped, one wave and no shader. Names preloaded later by command add to the
    // same counts.
    AddWorld();
    const v3d_FrmActorPtr pre =
        Obj("preload", R"(name "pre" state "world" tex_names "a.dds" "a.dds" "" wave_names "w.wav" shader_names "")");
    auto* p = dynamic_cast<v3d_CModEngObjPreload*>(pre.Get());
    EXPECT_EQ(p->GetTexCount(), 1);
    EXPECT_EQ(p->GetWaveCount(), 1);
    EXPECT_EQ(p->GetShaderCount(), 0);
    pre->callStr("t", nullptr, "preload_tex", "b.dds");
    pre->callStr("t", nullptr, "preload_shader", "s#x");
    EXPECT_EQ(p->GetTexCount(), 2);
    EXPECT_EQ(p->GetShaderCount(), 1);
    const v3d_CUtilPtr<v3d_CEngTex> a = state->GetTex("t", "a.dds");
    // The count includes the local pointer taken just above, so the texture outlives the reset. A
    // drop of exactly one shows that the preloader held a single reference although the name was
    // listed twice.
    const int held = a->GetRefCount();
    pre->call("t", nullptr, "reset");
    EXPECT_EQ(p->GetTexCount() + p->GetWaveCount() + p->GetShaderCount(), 0);
    EXPECT_EQ(a->GetRefCount(), held - 1);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

TEST_F(ActorsTest, StoredActorsComeBackWithTheirLinks) {
    // Links four kinds of actors to recorders, changes their state by command, stores and loads
    // them all, and then checks that each copy refers to other copies and still responds.
    AddWorld();
    Recorder* label = AddRec("label");
    Recorder* x = AddRec("x");
    AddRec("door");
    const v3d_FrmActorPtr mgr = Obj("informmgr", R"(name "mgr" deleg_name "current" inform "label" notify_actor ""
        notify_cmd_pre "" notify_cmd_post "" fetch_actor "" fetch_cmd "")");
    const v3d_FrmActorPtr sw =
        Obj("oninformswitch", R"(name "sw" deleg_name "sw_now" entries { cmd "go" target "x" } { cmd "off" })");
    const v3d_FrmActorPtr r =
        Obj("resp", R"(name "r" state "world" pos_actor "world" pos_names "p" kinds "touch" "look" target "door")");
    const v3d_FrmActorPtr ctrl = Obj("activectrl", R"(state "world" inst_actor "world" inst_name "i" wait 2.0
        target "door" cmd_activate "on" cmd_deactivate "off")");
    // These three commands set state that the configuration texts do not contain, so finding it
    // again after loading proves that it was stored and not rebuilt from configuration.
    mgr->callActor("t", nullptr, "assign_target", x);
    sw->callActor("t", nullptr, "set_inform", label);
    ctrl->callFloat("t", nullptr, "activate_for", 1.5F);
    ASSERT_EQ(Codes(), std::vector<std::string>{});

    // The loaded actors come back in the order of this list. The lookup below relies on that and
    // pairs original and copy by index.
    std::vector<v3d_FrmActorPtr> all(held.begin(), held.end());
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip(all);
    ASSERT_EQ(Codes(), std::vector<std::string>{});
    auto find = [&](v3d_CFrmActor* original) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].Get() == original) return loaded[i].Get();
        return static_cast<v3d_CFrmActor*>(nullptr);
    };
    auto* mgr2 = dynamic_cast<v3d_CModEngObjInformMgr*>(find(mgr.Get()));
    ASSERT_NE(mgr2, nullptr);
    // Compared with the loaded copy of "x" and not with the original, so a link that still pointed
    // into the old scope would fail.
    EXPECT_EQ(mgr2->GetTarget(), find(x));
    EXPECT_EQ(loadedScope->FindActor("current"), mgr2->GetDeleg());
    EXPECT_EQ(mgr2->GetDeleg()->GetTypeName(), mgr->GetTypeName() + "_del");

    auto* sw2 = dynamic_cast<v3d_CModEngObjOnInformSwitch*>(find(sw.Get()));
    ASSERT_NE(sw2, nullptr);
    EXPECT_EQ(sw2->GetInform(), find(label));
    EXPECT_EQ(loadedScope->FindActor("sw_now"), sw2->GetDeleg());
    // Clears the shared log so that the next check sees only what the loaded switch sends. "go"
    // selects the entry with target "x" and hands it the inform actor set before storing.
    RecLog().clear();
    sw2->call("t", nullptr, "go");
    EXPECT_EQ(TakeLog(), (Log{"x callActor assign_inform @label"}));

    auto* r2 = dynamic_cast<v3d_CModEngObjResp*>(find(r.Get()));
    ASSERT_TRUE(r2 != nullptr && r2->GetResponder() != nullptr && r2->GetRegistry() != nullptr);
    EXPECT_EQ(r2->GetResponder()->GetTarget(), loadedScope->FindActor("door"));
    EXPECT_TRUE(r2->GetResponder()->HasCmd("look"));
    EXPECT_EQ(r2->GetRegistry()->GetEntryCount(), 2) << "the responder and the control, each once";
    // Has to be read before the "can_wake" notification below, which raises the timer from 1.5 to
    // the configured wait of 2.0.
    EXPECT_EQ(dynamic_cast<v3d_CModEngObjActiveCtrl*>(find(ctrl.Get()))->GetTimer(), 1.5F);
    auto* world2 = dynamic_cast<Holder*>(loadedScope->FindActor("world"));
    ASSERT_TRUE(world2 != nullptr && world2->keep);
    // The notification must name the loaded world's position, because the loaded registry's
    // entries refer to that object and not to the fixture's original.
    r2->GetRegistry()->Notify(world2->keep.Get(), "touch", "n", nullptr, "touched");
    // "can_wake" is not among the responder's kinds, so only the control takes it and the door's
    // log stays at one entry.
    r2->GetRegistry()->Notify(world2->keep.Get(), "can_wake", "n", nullptr, "wake");
    EXPECT_EQ(TakeLog(), (Log{"door call touched"})) << "the control is woken, not the door";

    auto* ctrl2 = dynamic_cast<v3d_CModEngObjActiveCtrl*>(find(ctrl.Get()));
    ASSERT_NE(ctrl2, nullptr);
    EXPECT_EQ(ctrl2->GetTimer(), 2.0F) << "stored at 1.5 s, then woken for its wait";
    EXPECT_TRUE(ctrl2->IsOn());
    EXPECT_TRUE(ctrl2->IsActive());
}

}  // namespace
