/*
 * Drives the actors that hold, select or create engine positions and instances, using the textual
 * call interface that other actors use. A Provider registered as "scene" stands in for a scene:
 * selectors first choose a name on it and then fetch the object, while creators take their
 * starting place from it. The tests then look at the engine objects themselves, since switching or
 * moving through an actor must reach the shared position. Error codes collected by the fixture
 * show which configurations are refused or only reported.
 */
#include "mod/engobj/pos_actors.h"

#include <string>

#include "eng/interf/eng_res.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

/// Serves the fixture's position and instance by name, like a scene.
class Provider final : public v3d_CModEngUtilInstBase {
public:
    // Choosing and fetching are two steps. Both selectors write the same field, so choosing an
    // instance also drops an earlier choice of position.
    void SelectPos(v3d_CFrmActor*, const v3d_CUtilStr& name) override { chosen = name; }
    void SelectInst(v3d_CFrmActor*, const v3d_CUtilStr& name) override { chosen = name; }
    // Any chosen name but "p" gives null, so a caller that skips the choice gets nothing.
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor*) override { return chosen == "p" ? pos : nullptr; }
    v3d_CUtilPtr<v3d_CEngInst> GetInst(v3d_CFrmActor*) override { return chosen == "i" ? inst : nullptr; }
    v3d_CUtilStr chosen;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngInst> inst;
    v3d_CFrmAdminEntry entry;
};

class PosActorsTest : public EngObjTest {
protected:
    PosActorsTest() {
        provider->SetEnv(env.Get());
        provider->pos = pos;
        provider->inst = inst;
        // The configurations below reach the provider by this name, as in pos_actor "scene".
        scope->Register("t", provider->entry, "scene", provider.Get());
    }
    v3d_CUtilPtr<Provider> provider = new Provider;
};

TEST_F(PosActorsTest, HoldersBindWhatTheyAreGiven) {
    const auto p = Make("mod_engobj.pos", "name \"hp\"");
    const auto i = Make("mod_engobj.inst", "name \"hi\"");
    EXPECT_EQ(i->intCall("t", nullptr, "is_inst_present"), 0);
    i->callObj("t", nullptr, "set_instobj", inst.Get());
    EXPECT_EQ(i->intCall("t", nullptr, "is_inst_present"), 1);
    EXPECT_EQ(i->intCall("t", nullptr, "get_posid"), pos->GetId()) << "the instance's position";
    p->callObj("t", nullptr, "set_posobj", pos.Get());
    // The holder passes the transformation on to the engine position it was given, so the new y of
    // 2 is read from pos itself.
    p->callTranslquatf("t", nullptr, "update_transf", {{1, 2, 3}, {0, 0, 0, 1}});
    EXPECT_EQ(pos->GetTransf().t.y, 2.0F);
    p->callActor("t", nullptr, "set_pos", i.Get());
    EXPECT_EQ(p->intCall("t", nullptr, "get_posid"), pos->GetId()) << "set_pos takes the other actor's position";
    EXPECT_EQ(scope->FindActor("hp"), p.Get());
    EXPECT_EQ(rec.ErrorCount(), 0);
    p->call("t", nullptr, "destroy");
    EXPECT_EQ(p->GetActorState(), v3d_FrmActorState::Destroy);
}

TEST_F(PosActorsTest, SelectorsTakeByNameAndSwitchOnOrOff) {
    // Switched off first, so that the next selector, which has no enable key, shows that enabling
    // is the default.
    pos->SetEnable(false);
    const auto on = Make("mod_engobj.selectpos", "name \"on\" pos_actor \"scene\" pos_name \"p\"");
    EXPECT_TRUE(pos->GetEnable());
    EXPECT_EQ(on->objCall("t", nullptr, "get_posobj").Get(), pos.Get());
    Make("mod_engobj.selectpos", "name \"off\" pos_actor \"scene\" pos_name \"p\" enable 0");
    EXPECT_FALSE(pos->GetEnable());
    const auto si = Make("mod_engobj.selectinst", "name \"si\" inst_actor \"scene\" inst_name \"i\"");
    EXPECT_TRUE(pos->GetEnable()) << "the instance's position is switched";
    EXPECT_EQ(si->objCall("t", nullptr, "get_instobj").Get(), inst.Get());
    EXPECT_EQ(rec.ErrorCount(), 0);

    // Enable takes 0 or 1; a 2 is reported as a bad boolean field.
    Make("mod_engobj.selectpos", "name \"bad\" pos_actor \"scene\" pos_name \"p\" enable 2");
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_access.field_boolval"});

    // Loaded, the selector holds the instance without asking the provider again.
    provider->chosen = "";
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({si});
    // Selecting again would have written "i" into the cleared field.
    EXPECT_EQ(provider->chosen, "");
    ASSERT_TRUE(loaded[0]);
    const v3d_FrmObjPtr held = loaded[0]->objCall("t", nullptr, "get_instobj");
    auto* heldInst = dynamic_cast<v3d_CEngInst*>(held.Get());
    ASSERT_NE(heldInst, nullptr);
    EXPECT_EQ(heldInst->GetName(), "i");
    EXPECT_EQ(heldInst->GetState(), LoadedState());
}

TEST_F(PosActorsTest, CreatorsMakeHandlesAtTheTransformationActorsPlace) {
    pos->SetTransf({{4, 5, 6}, {0, 0, 0, 1}});
    // The configuration names a transf_actor but no position, so the provider must already have
    // one chosen; otherwise its GetPos returns null.
    provider->chosen = "p";
    const auto ci = Make("mod_engobj.createinst",
                         "name \"ci\" state \"world\" transf_actor \"scene\" model \"mcrate\" posgen \"gspin\"");
    auto cp = Make("mod_engobj.createpos", "name \"cp\" state \"world\" model \"mcrate\"");
    ASSERT_EQ(rec.ErrorCount(), 0) << "model is a known key of createpos";
    auto* created = dynamic_cast<v3d_CEngInst*>(ci->objCall("t", nullptr, "get_instobj").Get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetModel()->GetName(), "mcrate");
    EXPECT_EQ(created->GetPos()->GetPosGen()->GetName(), "gspin");
    EXPECT_TRUE(TransfNear(created->GetPos()->GetTransf(), {{4, 5, 6}, {0, 0, 0, 1}}));
    EXPECT_TRUE(created->GetPos()->GetEnable());
    EXPECT_EQ(created->GetSource(), "cfg.qlm|1,11") << "the source is the state field's position";

    // The eye watches the position without keeping it alive, which the last check of this test
    // depends on.
    const v3d_CUtilEye<v3d_CEngPos> made(dynamic_cast<v3d_CEngPos*>(cp->objCall("t", nullptr, "get_posobj").Get()));
    ASSERT_TRUE(made);
    EXPECT_TRUE(TransfNear(made->GetTransf(), EngTransf::Identity()));
    EXPECT_EQ(made->GetModel(), nullptr) << "createpos does not attach its model";

    // With a transformation actor that does not exist: reported, identity used.
    const auto lost = Make("mod_engobj.createinst", "name \"lost\" state \"world\" transf_actor \"ghost\"");
    // The missing actor is reported, yet the instance is still created.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    auto* lostInst = dynamic_cast<v3d_CEngInst*>(lost->objCall("t", nullptr, "get_instobj").Get());
    ASSERT_NE(lostInst, nullptr);
    EXPECT_TRUE(TransfNear(lostInst->GetPos()->GetTransf(), EngTransf::Identity()));

    // Destroying the only holder destroys the engine position.
    cp->call("t", nullptr, "destroy");
    // The test's own handle keeps the actor, and with it the position, so it must go before the
    // eye can turn empty.
    cp = nullptr;
    EXPECT_FALSE(made);
}

}  // namespace
