/*
 * Exercises an actor that keeps transformations under names and works on one selected name at a
 * time. A caller selects first, then reads, writes, moves or deletes. Selecting and reading never
 * create an entry, while writing and adding a motion do. The tests use the C++ methods, the
 * matching commands, and a store that was saved and loaded.
 */
#include "mod/entity/transf_store.h"

#include "mod/entity/entity_fixture.h"

namespace {

using TransfStoreTest = EntityTest;

const v3d_FrmTranslQuatf kT{{1, 2, 3}, {0, 0, 0.6f, 0.8f}};

TEST_F(TransfStoreTest, TheSelectionReadsAndWritesItsNamedEntry) {
    Probe* script = AddProbe("script");
    const v3d_CUtilPtr<v3d_CModEntityTransfStore> store =
        MakeAs<v3d_CModEntityTransfStore>("mod_entity.transfstore", "name \"places\"", "places");
    ASSERT_EQ(rec.ErrorCount(), 0);
    // The silent selection accepts a name without an entry and reports nothing, which is how a new
    // entry is begun.
    store->callStr("c", script, "select_transf_silent", "A");
    EXPECT_EQ(store->intCall("c", nullptr, "is_existing"), 0);
    store->UpdateTransf(nullptr, kT);
    store->callStr("c", script, "select_transf_silent", "B");
    // All zero, even w, marks a missing entry and cannot be mistaken for an identity
    // transformation, whose w is 1.
    EXPECT_TRUE(store->GetTransf(nullptr).IsAllZero());
    EXPECT_EQ(store->GetEntryCount(), 1) << "reading creates nothing";

    store->callStr("c", script, "select_transf_check", "A");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(store->GetTransf(nullptr), kT);
    EXPECT_EQ(store->GetTotalTransf(nullptr), kT);

    // The script is passed as sender because the message names it, followed by the missing entry
    // and the store.
    store->callStr("c", script, "select_transf_check", "C");
    ASSERT_EQ(rec.ErrorCount(), 1);
    const v3d_CUtilMsg& msg = rec.errors.back().msg;
    EXPECT_EQ(msg.m_Code, "mod/entity/mod_entity_transfstore.transf_not_found");
    EXPECT_EQ(msg.GetArg(0), "script");
    EXPECT_EQ(msg.GetArg(1), "C");
    EXPECT_EQ(msg.GetArg(2), "places");
    EXPECT_EQ(store->strCall("c", nullptr, "get_selected"), "C") << "selected all the same";
    store->AddMotion(nullptr, {{1, 0, 0}, {0, 0, 0, 1}});
    EXPECT_EQ(store->intCall("c", nullptr, "is_existing"), 1) << "a write creates the entry";

    store->callStr("c", nullptr, "select_transf_silent", "A");
    store->call("c", nullptr, "delete_transf");
    // The second deletion finds no entry and changes nothing. The one entry left is C, created by
    // the motion above.
    store->call("c", nullptr, "delete_transf");
    EXPECT_EQ(store->intCall("c", nullptr, "is_existing"), 0);
    EXPECT_EQ(store->strCall("c", nullptr, "get_selected"), "A");
    EXPECT_EQ(store->GetEntryCount(), 1);
}

TEST_F(TransfStoreTest, ScriptsRememberAndRecallPlacesByCommand) {
    const v3d_FrmActorPtr store = Make("mod_entity.transfstore", "name \"places\"", "places");
    store->callStr("c", nullptr, "select_transf_silent", "A");
    store->callTranslquatf("c", nullptr, "set_transf", kT);
    store->callStr("c", nullptr, "select_transf_silent", "B");
    EXPECT_TRUE(store->translquatfCall("c", nullptr, "get_transf").IsAllZero());
    store->callStr("c", nullptr, "select_transf_check", "A");
    EXPECT_EQ(store->translquatfCall("c", nullptr, "get_transf"), kT);
    // The motion runs along z, the axis of kT's own rotation, so the turn does not deflect it: z
    // becomes 3 + 2 = 5.
    store->callTranslquatf("c", nullptr, "add_motion", {{0, 0, 2}, {0, 0, 0, 1}});
    EXPECT_EQ(store->translquatfCall("c", nullptr, "get_totaltransf"), (v3d_FrmTranslQuatf{{1, 2, 5}, kT.q}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(TransfStoreTest, StoredStoreHasTheSameEntriesAndSelection) {
    v3d_CUtilPtr<v3d_CModEntityTransfStore> store =
        MakeAs<v3d_CModEntityTransfStore>("mod_entity.transfstore", "name \"places\"", "places");
    // The names are neither in alphabetical order nor all plain ASCII, and each gets its index as
    // x so that a mix-up would show.
    const char* names[] = {"zeta", "alpha", "\xc3\xa9t\xc3\xa9", "mid"};
    for (int i = 0; i < 4; ++i) {
        store->callStr("c", nullptr, "select_transf_silent", names[i]);
        store->UpdateTransf(nullptr, {{static_cast<float>(i), 0, 0}, {0, 0, 0, 1}});
    }
    store->callStr("c", nullptr, "select_transf_silent", "mid");
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({store});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto& back = dynamic_cast<v3d_CModEntityTransfStore&>(*loaded[0]);
    EXPECT_EQ(back.GetEntryCount(), 4);
    // Has to be checked before the loop, which changes the selection.
    EXPECT_EQ(back.strCall("c", nullptr, "get_selected"), "mid");
    for (int i = 0; i < 4; ++i) {
        // The checking selection reports a missing name, so the error count at the end covers all
        // four.
        back.callStr("c", nullptr, "select_transf_check", names[i]);
        EXPECT_EQ(back.GetTransf(nullptr).t.x, static_cast<float>(i)) << names[i];
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
