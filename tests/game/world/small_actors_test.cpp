// The small position and placeholder actors: a created position and its fields, a one-time placement
// that then goes, the inert stand-in, and the bookmark.

#include "game/world/small_actors.h"

#include "game/world/locations_fixture.h"

namespace {

class SmallActorsTest : public LocationsTest {};

// The position object is read by two routes, GetPos and the command "get_posobj", and both must
// give the same object. One actor serves for the configuration, the move and the lookup by name,
// so the order of the steps matters: the configured values are compared before set_transf
// overwrites them.
TEST_F(SmallActorsTest, CreatePositionMakesItsPositionSwitchedAsConfiguredAndPlaced) {
    // posrot takes seven numbers: the first three are the translation, the last four the
    // quaternion in the order x, y, z, w. Here 0.6 lands in z and 0.8 in w, which has unit length
    // (0.36 + 0.64 = 1).
    const v3d_FrmActorPtr made = Make("mod_engobj_zantor.createposition",
                                      "name \"cp\" enable 0 posrot 1.0 2.0 3.0 0.0 0.0 0.6 0.8 state \"world\"", "cp");
    EXPECT_EQ(rec.ErrorCount(), 0);
    auto* cp = As<world::CreatePosition>(made);
    ASSERT_NE(cp, nullptr);
    const v3d_CUtilPtr<v3d_CEngPos> p = cp->GetPos(nullptr);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->GetEnable());
    EXPECT_EQ(scope->FindActor("cp"), cp);
    const v3d_EngTranslQuatf placed = p->GetTransf();
    EXPECT_EQ(placed.t, (v3d_CUtilVec3<float>{1, 2, 3}));
    EXPECT_EQ(placed.q.z, 0.6f);
    EXPECT_EQ(placed.q.w, 0.8f);

    made->callTranslquatf("t", nullptr, "set_transf", Moved(4, 5, 6));
    EXPECT_EQ(p->GetTransf().t, (v3d_CUtilVec3<float>{4, 5, 6})) << "a position switched off still moves";
    // p was fetched before the move, so the equal pointer shows that set_transf changes the object
    // in place. Whoever holds the position from earlier sees the new values.
    EXPECT_EQ(made->objCall("t", nullptr, "get_posobj").Get(), p.Get());
}

TEST_F(SmallActorsTest, CreatePositionWithoutACompleteFieldReportsItAndHasNoPosition) {
    // In order: no posrot, six numbers where seven are needed, eight numbers, no enable, and a
    // state name that is not found. An absent field gives the general extraction code, while a
    // wrong count gives createposition's own code.
    const struct {
        const char* config;
        const char* code;
    } cases[] = {
        {"name \"cp\" enable 1 state \"world\"", "util/quilm/util_qlm_extract.field_not_found"},
        {"name \"cp\" enable 1 posrot 1.0 2.0 3.0 0.0 0.0 0.0 state \"world\"",
         "mod_engobj_zantor.createposition.posrot"},
        {"name \"cp\" enable 1 posrot 1.0 2.0 3.0 0.0 0.0 0.0 1.0 4.0 state \"world\"",
         "mod_engobj_zantor.createposition.posrot"},
        {"name \"cp\" posrot 0.0 0.0 0.0 0.0 0.0 0.0 1.0 state \"world\"",
         "util/quilm/util_qlm_extract.field_not_found"},
        {"name \"cp\" enable 1 posrot 0.0 0.0 0.0 0.0 0.0 0.0 1.0 state \"ghost\"",
         "frm/actor/frm_admin.name_not_found"},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all cases, so without this the first code compared below would
        // be the one left by the case before.
        rec.errors.clear();
        const v3d_FrmActorPtr made = Make("mod_engobj_zantor.createposition", c.config, "cp");
        auto* cp = As<world::CreatePosition>(made);
        ASSERT_NE(cp, nullptr) << c.config;
        EXPECT_FALSE(cp->GetPos(nullptr)) << c.config;
        // Stops here when nothing was reported, because front() on an empty list is undefined.
        // Just the first code is compared, so a case may report more after it.
        ASSERT_FALSE(Codes().empty()) << c.config;
        EXPECT_EQ(Codes().front(), c.code) << c.config;
        EXPECT_EQ(rec.errors.front().msg.GetArg(0).View().substr(0, 7), "cfg.qlm") << c.config;
        // With no position to move, the command has to return without touching one. Nothing is
        // compared afterwards; getting past the call is the check.
        made->callTranslquatf("t", nullptr, "set_transf", Moved(1, 1, 1));
        made->DoneActor();
    }
}

TEST_F(SmallActorsTest, InitPositionPlacesItsTargetOnceAndAsksToGo) {
    const struct {
        const char* more;
        v3d_CUtilVec3<float> where;
        float turnZ;
    } cases[] = {
        {"", {0, 0, 0}, 0.0f},
        {"xpos 1.0 ypos -2.0 zpos 3.5 zrot 1.5707964", {1, -2, 3.5f}, 1.5707964f},
    };
    // Numbers the targets, "target0" and then "target1", so that each configuration names the
    // holder made in its own case.
    int n = 0;
    for (const auto& c : cases) {
        // Starts away from the origin on purpose. The first case gives no coordinates and expects
        // 0, 0, 0, so it passes only if omitted fields count as 0 and are written over the 9s.
        const v3d_CUtilPtr<v3d_CEngPos> p = NewPos("placed", 9, 9, 9);
        const std::string target = "target" + std::to_string(n++);
        Holder(target.c_str(), p.Get());
        rec.errors.clear();
        const v3d_FrmActorPtr init =
            Make("mod_engobj_zantor.initposition", "target \"" + target + "\" " + c.more, "init");
        ASSERT_TRUE(init) << c.more;
        EXPECT_EQ(rec.ErrorCount(), 0) << c.more;
        // No command is sent between Make and this check, so both the placement and the request to
        // go come from the initialisation itself.
        EXPECT_EQ(init->GetActorState(), v3d_FrmActorState::Destroy) << c.more;
        const v3d_EngTranslQuatf placed = p->GetTransf();
        EXPECT_EQ(placed.t, c.where) << c.more;
        // A turn by the angle about z from no rotation at all: (0, 0, sin(a/2), cos(a/2)).
        const float half = c.turnZ / 2.0f;
        // The translation is compared exactly, but the rotation goes through sine and cosine and
        // needs a tolerance. For the turn of 1.5707964 the half angle is 0.7853982, so z and w are
        // both about 0.7071; with no turn z is 0 and w is 1.
        EXPECT_NEAR(placed.q.x, 0.0f, 1e-5f) << c.more;
        EXPECT_NEAR(placed.q.z, std::sin(half), 1e-5f) << c.more;
        EXPECT_NEAR(placed.q.w, std::cos(half), 1e-5f) << c.more;
    }
}

TEST_F(SmallActorsTest, InitPositionWithoutAUsableTargetReportsWhereAndStillGoes) {
    const v3d_FrmActorPtr init = Make("mod_engobj_zantor.initposition", "target \"ghost\" xpos 1.0", "init");
    ASSERT_TRUE(init);
    // Comparing the whole list also requires that there is exactly one report, with no second one
    // following from the missing target.
    EXPECT_EQ(Reports(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found@cfg.qlm|1,1"});
    EXPECT_EQ(init->GetActorState(), v3d_FrmActorState::Destroy);

    rec.errors.clear();
    const v3d_FrmActorPtr odd = Make("mod_engobj_zantor.initposition", "target \"liar\"", "init");
    EXPECT_EQ(Reports(), std::vector<std::string>{"comp/core/comp_obj.factory.wrong_type@cfg.qlm|1,1"})
        << "a target that is no transform actor is named where the configuration names it";
    EXPECT_EQ(odd->GetActorState(), v3d_FrmActorState::Destroy);
}

TEST_F(SmallActorsTest, NullactorAnswersZeroAndIgnoresEveryCommandSilently) {
    // All four type names must produce the same class, which the cast below checks for each.
    for (const char* type : {"mod_engobj_zantor.nullactor", "mod_engobj_zantor.debuglinedrawer",
                             "mod_engobj_zantor.realtimeprofiler", "mod_engobj_zantor.multiinput_god"}) {
        rec.errors.clear();
        // "anything" is a field that the actor does not read. It must pass without a report,
        // unlike the bookmark's unknown field further down, which is reported.
        const v3d_FrmActorPtr made = Make(type, "name \"stand_in\" anything 5", "null");
        ASSERT_NE(As<world::Nullactor>(made), nullptr) << type;
        EXPECT_EQ(scope->FindActor("stand_in"), made.Get()) << type;
        EXPECT_FALSE(made->objCall("t", nullptr, "get_posobj"));
        EXPECT_FALSE(made->actorCall("t", nullptr, "get_child"));
        EXPECT_EQ(made->intCall("t", nullptr, "get_state"), 0);
        EXPECT_EQ(made->floatCall("t", nullptr, "get_speed"), 0.0f);
        EXPECT_TRUE(made->strCall("t", nullptr, "get_name").IsEmpty());
        const v3d_FrmQuatf q = made->quatfCall("t", nullptr, "get_rot");
        // The answer is a quaternion with w 0, where the identity has w 1. A caller cannot take it
        // for "no rotation".
        EXPECT_EQ(q.w, 0.0f) << "not the identity rotation";
        const v3d_FrmTranslQuatf t = made->translquatfCall("t", nullptr, "get_transf");
        EXPECT_EQ(t.q.w, 0.0f);
        made->callTranslquatf("t", nullptr, "set_transf", Moved(1, 2, 3));
        made->call("t", nullptr, "whatever");
        // The object is null here, so ignoring the command also means not looking at its
        // parameter.
        made->callObj("t", nullptr, "save", nullptr);
        EXPECT_EQ(rec.ErrorCount(), 0) << type << ": unread fields and every command pass silently";
        made->DoneActor();
    }
}

TEST_F(SmallActorsTest, BookmarkIsAPositionedObjectFoundByItsIdentity) {
    // The bookmark's configuration holds no coordinates. It names this holder in selectpos_actor,
    // and the 7, 8, 9 expected from GetTotalTransf come from there.
    const v3d_CUtilPtr<v3d_CEngPos> markPos = NewPos("mark", 7, 8, 9);
    Holder("mark_pos", markPos.Get());
    const v3d_FrmActorPtr mark = Make("mod_engobj_zantor.bookmark", "id 100778 selectpos_actor \"mark_pos\"", "bm");
    EXPECT_EQ(rec.ErrorCount(), 0);
    auto* bookmark = As<world::Bookmark>(mark);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(world::ObjectManager::Get()->GetObject(world::Identity(100778)), bookmark);
    v3d_EngTranslQuatf total;
    bookmark->GetTotalTransf(total);
    EXPECT_EQ(total.t, (v3d_CUtilVec3<float>{7, 8, 9}));
    EXPECT_EQ(bookmark->GetAlpha(), 1.0f);
    mark->DoneActor();

    const v3d_FrmActorPtr odd = Make("mod_engobj_zantor.bookmark", "id 100779 colour 3", "bm");
    // The recorder is not cleared before this, so the single code also shows that finishing the
    // first bookmark reported nothing. Leaving out selectpos_actor is no error either: "colour"
    // alone is reported.
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown"});
    odd->DoneActor();
}

}  // namespace
