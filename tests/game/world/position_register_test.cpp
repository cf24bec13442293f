/*
 * Checks that the position register saves only what differs from the initial states, and that a
 * load brings back the saved changes and resets the other listed positions. A save names positions
 * by the handles of the run that wrote it; the load binds those handles to the positions now
 * registered under the same ids. The load tests disturb the scene between saving and loading, so
 * that a load that did nothing would fail.
 */
#include "game/world/position_register.h"

#include <set>

#include "game/world/positions_fixture.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

class PositionRegisterTest : public PositionsTest {
protected:
    /// Six registered positions and one that is not, as the ids 100001..100006 record them:
    /// a at x 1; b at x 2; c, d plain; e and f children of a; u unregistered.
    void BuildScene() {
        a = NewPos("a", 1);
        b = NewPos("b", 2);
        c = NewPos("c");
        d = NewPos("d");
        e = NewPos("e");
        f = NewPos("f");
        u = NewPos("u");
        // Parents are set before registration, so that they belong to the initial states of e and
        // f.
        e->SetParentAt(0, a.Get());
        f->SetParentAt(0, a.Get());
        int id = 100001;
        for (const Pos& p : {a, b, c, d, e, f}) Register().RegisterInitial(p.Get(), id++);
    }
    /// b moved and disabled, c re-parented onto a, d onto u, e detached; a and f as registered.
    void ChangeScene() {
        b->SetTransf(Moved(3, 0, 0));
        b->SetEnable(false);
        c->SetParentAt(0, a.Get());
        d->SetParentAt(0, u.Get());
        e->SetParentCount(0);
    }
    /// The state ChangeScene leaves, read from the positions (or those of a later game).
    void ExpectChangedScene(const Pos& pa, const Pos& pb, const Pos& pc, const Pos& pd, const Pos& pe, const Pos& pf) {
        EXPECT_TRUE(TransfNear(pa->GetTransf(), Moved(1, 0, 0)));
        EXPECT_TRUE(pa->GetEnable());
        EXPECT_TRUE(TransfNear(pb->GetTransf(), Moved(3, 0, 0)));
        EXPECT_FALSE(pb->GetEnable());
        EXPECT_EQ(pc->GetParentAt(0), pa.Get()) << "re-parented onto a registered position";
        EXPECT_EQ(pd->GetParentAt(0), nullptr) << "an unregistered parent is not saved";
        EXPECT_EQ(pe->GetParentCount(), 0) << "detached from its initial parent";
        EXPECT_EQ(pf->GetParentAt(0), pa.Get()) << "its initial parent";
    }
    v3d_CUtilPtr<world::SaveGame> SaveNow() {
        v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
        Register().Save(*save);
        return save;
    }
    static int H(const Pos& p) { return world::PositionRegister::HandleOf(p.Get()); }

    // These pointers keep the positions alive; the register does not, so clearing one leaves a
    // dead entry behind.
    Pos a, b, c, d, e, f, u;
};

TEST_F(PositionRegisterTest, HandlesAreNonZeroAndDifferForEveryPosition) {
    std::set<int> seen;
    // p is released at the end of each round, so a handle that came back with reused memory would
    // show up as given twice.
    for (int i = 0; i < 50; ++i) {
        const Pos p = NewPos("h");
        const int handle = H(p);
        EXPECT_NE(handle, 0);
        EXPECT_EQ(handle, H(p)) << "from the position alone";
        EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " given twice";
    }
    EXPECT_EQ(world::PositionRegister::HandleOf(nullptr), 0);
}

TEST_F(PositionRegisterTest, ASaveHoldsOnlyWhatDiffersFromTheInitialStates) {
    BuildScene();
    ChangeScene();
    const v3d_CUtilPtr<world::SaveGame> save = SaveNow();
    // Each entry is id, handle and flags, where 2 announces a pos value, 4 a link and 8 an enable
    // value: b was moved and disabled, 2 + 8 = 10. Entries with flags 0 are still listed, since a
    // load binds their handles and returns them to their initial state. d has 0 because its
    // unregistered parent counts as none.
    EXPECT_EQ(Ints(*save, "list"), (std::vector<int>{100001, H(a), 0, 100002, H(b), 10, 100003, H(c), 4,  //
                                                     100004, H(d), 0, 100005, H(e), 4, 100006, H(f), 0}));
    EXPECT_EQ(Floats(*save, "pos"), (std::vector<float>{3, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Ints(*save, "enable"), std::vector<int>{0});
    EXPECT_EQ(Ints(*save, "link"), (std::vector<int>{H(a), 0})) << "a detached position saves link 0";

    // Entries whose position is gone are left out.
    c = nullptr;
    // Five of the six entries remain, with three ints each. The link of c to a goes with c, which
    // leaves only the 0 of e.
    EXPECT_EQ(Ints(*SaveNow(), "list").size(), 15U);
    EXPECT_EQ(Ints(*SaveNow(), "link"), std::vector<int>{0});
}

TEST_F(PositionRegisterTest, ALoadRestoresTheSavedStateAndResetsEverythingElse) {
    BuildScene();
    ChangeScene();
    const v3d_CUtilPtr<world::SaveGame> save = SaveNow();
    // Takes the scene away from what was saved. b, for one, is back at its initial x 2 and
    // enabled, so only its record can make it 3 and disabled again.
    a->SetTransf(Moved(9, 9, 9));
    a->SetEnable(false);
    b->SetTransf(Moved(2, 0, 0));
    b->SetEnable(true);
    c->SetParentCount(0);
    e->SetParentAt(0, a.Get());
    f->SetParentCount(0);
    const int jumps = a->GetJumpCount();

    Register().Load(*save);
    ExpectChangedScene(a, b, c, d, e, f);
    EXPECT_EQ(a->GetJumpCount(), jumps + 1) << "a restored transform is a jump";
    EXPECT_EQ(Register().GetPosition(H(b)), b.Get());
    EXPECT_EQ(Register().GetPosition(H(u)), nullptr) << "only saved positions are bound";
}

TEST_F(PositionRegisterTest, AGameSavedBeforeLoadsIntoTheNewPositionsOfTheSameIds) {
    BuildScene();
    ChangeScene();
    // Through the bytes of a file: the binary form, read back.
    v3d_CUtilPtr<v3d_CUtilMemStream> file = new v3d_CUtilMemStream(nullptr, "save", "save");
    v3d_UtilQlmStoreChunk(rec.Handler(), "save", file.Get(), false, v3d_UtilQlmFormatBinary, SaveNow()->GetChunk());
    file->SetPos(0);
    const v3d_CUtilPtr<world::SaveGame> loaded =
        new world::SaveGame(v3d_UtilQlmLoadChunk(rec.Handler(), "load", file.Get(), false), 1);
    const int oldB = H(b);

    // The next run: the same level set up again makes new positions under the same ids.
    Reset();
    const Pos pa = NewPos("a", 1), pb = NewPos("b", 2), pc = NewPos("c"), pd = NewPos("d"), pe = NewPos("e"),
              pf = NewPos("f");
    pe->SetParentAt(0, pa.Get());
    pf->SetParentAt(0, pa.Get());
    int id = 100001;
    for (const Pos& p : {pa, pb, pc, pd, pe, pf}) Register().RegisterInitial(p.Get(), id++);
    // The fixture still holds the old positions, so the new ones get other handles. That gives the
    // lookup of oldB below its meaning: it can only succeed through the binding made by the load.
    ASSERT_NE(H(pb), oldB);

    Register().Load(*loaded);
    ExpectChangedScene(pa, pb, pc, pd, pe, pf);
    EXPECT_EQ(Register().GetPosition(oldB), pb.Get()) << "the file's handles name today's positions";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PositionRegisterTest, TheOlderFormOfSavesRestoresTheSameState) {
    BuildScene();
    // Here each position has its own record, and the presence of a field takes the place of a
    // flag. The ptr values are handles that link refers to: 71 makes a the parent of 100003, 0
    // detaches 100005, and 100006 has no link and returns to its initial parent.
    const std::string older =
        "positions { id 100001 ptr 71 } { id 100002 ptr 72 posrot 3.0 0.0 0.0 0.0 0.0 0.0 1.0 enable 0 }"
        " { id 100003 ptr 73 link 71 } { id 100004 ptr 74 } { id 100005 ptr 75 link 0 }"
        " { id 100006 ptr 76 }";
    ChangeScene();
    a->SetTransf(Moved(9, 9, 9));
    c->SetParentCount(0);
    Register().Load(*Saved(older));
    ExpectChangedScene(a, b, c, d, e, f);
}

TEST_F(PositionRegisterTest, DamagedRecordsAreSkippedAndNothingElseChanges) {
    // a (100001) and b (100002) registered at the origin, then moved to x 5, so that a record that
    // is used shows as a reset (or its own values) and a skipped one leaves x 5.
    const struct {
        // Expected after the load: x of a and b, and whether one hangs under the other. A missing
        // link value skips the whole record, so a stays at 5, while link 99 costs only the parent
        // and a is still reset to 0. With both forms in one save, positions is used and list
        // ignored: b goes to 0 and a keeps 5.
        const char* save;
        float ax, bx;
        bool aOnB, bOnA;
    } cases[] = {
        {"list 100001 7 2 pos 1.0 2.0 3.0 0.0 0.0 0.0 1.0", 1, 5, false, false},
        {"list 100001 7 2 pos 1.0 2.0 3.0", 5, 5, false, false},                             // short "pos"
        {"list 100001 7 0 100002", 0, 5, false, false},                                      // incomplete triple
        {"list 100001 7 8 100002 8 0", 5, 0, false, false},                                  // no "enable" value
        {"list 100001 7 4 100002 8 2 pos 4.0 0.0 0.0 0.0 0.0 0.0 1.0", 5, 4, false, false},  // no "link" value
        {"list 100001 7 4 link 99", 0, 5, false, false},                                     // unbound link
        {"list 100001 7 4 100002 8 4 link 8 7", 0, 0, true, false},                          // a cycle is refused
        {"list 100001 0 0 100005 9 0", 5, 5, false, false},                                  // handle 0, unknown id
        {"list 100001 7 1", 0, 5, false, false},                                             // unknown flag bits
        {"list 100001 7 2 pos 1.0 2.0 3.0 0.0 0.0 0.0 1.0 positions { id 100002 ptr 8 }", 5, 0, false, false},
        {"positions { id 100001 ptr 7 posrot 1.0 } { ptr 8 } { id 100002 ptr 8 link } { id 100002 }", 5, 5, false,
         false},
        {"list 1.5 \"x\" pos 1 enable \"on\"", 5, 5, false, false},  // wrong kinds
    };
    for (const auto& c : cases) {
        // Frees the ids for this case: an id keeps its first entry, so without the reset the new
        // positions would not be registered.
        Reset();
        const Pos pa = NewPos("a"), pb = NewPos("b");
        Register().RegisterInitial(pa.Get(), 100001);
        Register().RegisterInitial(pb.Get(), 100002);
        pa->SetTransf(Moved(5, 0, 0));
        pb->SetTransf(Moved(5, 0, 0));
        Register().Load(*Saved(c.save));
        EXPECT_EQ(pa->GetTransf().t.x, c.ax) << c.save;
        EXPECT_EQ(pb->GetTransf().t.x, c.bx) << c.save;
        EXPECT_EQ(pa->GetParentAt(0) == pb.Get(), c.aOnB) << c.save;
        EXPECT_EQ(pb->GetParentAt(0) == pa.Get(), c.bOnA) << c.save;
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << "damage in a save is skipped silently";
}

TEST_F(PositionRegisterTest, ParentsThatSwappedSinceTheSaveAreRestored) {
    // a child of b at registration; since then b was hung under a. Restoring a first would close a
    // cycle until b's record has freed it.
    const Pos pa = NewPos("a"), pb = NewPos("b");
    pa->SetParentAt(0, pb.Get());
    Register().RegisterInitial(pa.Get(), 100001);
    Register().RegisterInitial(pb.Get(), 100002);
    // Both positions are as registered, so the save carries no link; the parent of a has to come
    // from its initial state.
    const v3d_CUtilPtr<world::SaveGame> save = SaveNow();
    // a has to let go of b first, as hanging b under its own child would close a cycle.
    pa->SetParentCount(0);
    pb->SetParentAt(0, pa.Get());
    Register().Load(*save);
    EXPECT_EQ(pa->GetParentAt(0), pb.Get());
    EXPECT_EQ(pb->GetParentCount(), 0);
}

TEST_F(PositionRegisterTest, InitialStatesKeepTheFirstAndAnswerForLivePositionsOnly) {
    Pos pa = NewPos("a", 1);
    const Pos pb = NewPos("b", 2);
    Register().RegisterInitial(pa.Get(), 100001);
    // A second registration under an id is dropped whole: pb neither replaces pa nor counts as
    // registered.
    Register().RegisterInitial(pb.Get(), 100001);
    Register().RegisterInitial(nullptr, 100002);
    EXPECT_EQ(Register().GetInitial(100001), pa.Get()) << "an id keeps its first initial state";
    EXPECT_EQ(Register().GetInitial(100002), nullptr);
    EXPECT_TRUE(Register().IsRegistered(pa.Get()));
    EXPECT_FALSE(Register().IsRegistered(pb.Get()));

    // The dump shows live entries only, as its own lines.
    Register().RegisterInitial(pb.Get(), 100003);
    pa = nullptr;
    v3d_FrmLines lines;
    Register().DumpInfo(lines);
    // The separator and the line for b; the entry 100001 has no live position and is left out.
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines[0], std::string(80, '-'));
    EXPECT_EQ(std::string(lines[1].View()),
              "Pointer: " + std::to_string(H(pb)) + " Posid: " + std::to_string(pb->GetId()) + "  State: 1 ID: 100003");

    Register().RemoveInitial(100003);
    EXPECT_FALSE(Register().IsRegistered(pb.Get()));
    EXPECT_EQ(Register().GetInitialCount(), 1) << "the dead entry stays until its object forgets it";
}

TEST_F(PositionRegisterTest, TheActorTakesOnlySaveGames) {
    BuildScene();
    const v3d_FrmActorPtr actor = Make("mod_engobj_zantor.positionregister", "name \"positionregister\"");
    ASSERT_EQ(actor.Get(), &Register()) << "the factory hands out the one register";
    EXPECT_EQ(scope->FindActor("positionregister"), actor.Get());
    b->SetTransf(Moved(3, 0, 0));
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    actor->callObj("test", nullptr, "save", save.Get());
    EXPECT_EQ(Floats(*save, "pos").size(), 7U);
    // Moves b off the saved 3, so that the ignored calls and the real load can be told apart: 8
    // stays until the save game itself is passed to load.
    b->SetTransf(Moved(8, 0, 0));
    actor->callObj("test", nullptr, "load", a.Get());
    actor->callObj("test", nullptr, "save", nullptr);
    EXPECT_EQ(b->GetTransf().t.x, 8.0F) << "another object is ignored";
    actor->callObj("test", nullptr, "load", save.Get());
    EXPECT_EQ(b->GetTransf().t.x, 3.0F);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
