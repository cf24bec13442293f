/*
 * Makes box actors from text and reads back the engine box behind them, directly, by commands and
 * after a save and load. A box exists only if a position was found at load: one test supplies it
 * through a holder actor, the other leaves it out.
 */
#include "mod/engobj/box.h"

#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/pos_actors.h"

namespace {

class BoxTest : public EngObjTest {};

TEST_F(BoxTest, CentreAndHalfExtentsComeFromTheCornersAndTheBoxFollowsItsPosition) {
    const auto holder = Make("mod_engobj.pos", "name \"holder\"");
    // The holder needs its position before the box actor loads, because the box looks it up then.
    holder->callObj("t", nullptr, "set_posobj", pos.Get());
    const auto box = MakeAs<v3d_CModEngObjBox>(
        "mod_engobj.box",
        "name \"zone\" pos_actor \"holder\" pos_name \"\" box_min -1.0 0.0 -2.0 box_max 1.0 2.0 2.0 ilk_int 3 ilk_str "
        "\"door\"",
        "zone");
    ASSERT_EQ(rec.ErrorCount(), 0);
    v3d_CEngBox* b = box->GetBox();
    ASSERT_NE(b, nullptr);
    v3d_EngVec3f c, h;
    b->GetBounds(c, h);
    // Centre is (min + max) / 2, in y (0 + 2) / 2 = 1; the half extent is (max - min) / 2, in z (2
    // + 2) / 2 = 2.
    EXPECT_EQ(c, (v3d_EngVec3f{0, 1, 0}));
    EXPECT_EQ(h, (v3d_EngVec3f{1, 1, 2}));
    EXPECT_EQ(b->GetIlkInt(), 3);
    EXPECT_EQ(b->GetIlkStr(), "door");
    EXPECT_EQ(b->GetPos(), pos.Get());
    EXPECT_EQ(box->intCall("t", nullptr, "get_boxid"), b->GetId());
    EXPECT_NE(b->GetId(), 0);
    EXPECT_EQ(box->objCall("t", nullptr, "get_boxobj").Get(), b);
    EXPECT_EQ(box->intCall("t", nullptr, "get_posid"), pos->GetId());

    const v3d_CUtilPtr<v3d_CEngPos> other = state->NewPos("t", "other");
    box->callObj("t", nullptr, "set_posobj", other.Get());
    EXPECT_EQ(b->GetPos(), other.Get());

    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({box.Get()});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* read = dynamic_cast<v3d_CModEngObjBox*>(loaded[0].Get());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetBox(), nullptr);
    read->GetBox()->GetBounds(c, h);
    EXPECT_EQ(h, (v3d_EngVec3f{1, 1, 2}));
    EXPECT_EQ(loadedScope->FindActor("zone"), read);
}

TEST_F(BoxTest, WithoutAPositionThereIsNoBox) {
    const auto box = MakeAs<v3d_CModEngObjBox>(
        "mod_engobj.box", "name \"zone\" pos_actor \"\" pos_name \"x\" box_min 0.0 0.0 0.0 box_max 1.0 1.0 1.0",
        "zone");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(box->intCall("t", nullptr, "get_boxid"), 0);
    EXPECT_EQ(box->objCall("t", nullptr, "get_boxobj").Get(), nullptr);
    // A position handed over later does not create the box, and the actor goes on answering that
    // it has none.
    box->callObj("t", nullptr, "set_posobj", pos.Get());
    EXPECT_EQ(box->intCall("t", nullptr, "is_pos_present"), 0);
}

}  // namespace
