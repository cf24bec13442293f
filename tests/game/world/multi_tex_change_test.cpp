// The multiple texture change over a loaded tree's instances: entries applied in order, skipped
// entries, an unknown slot reported at its field with the texture left out.
#include "game/world/multi_tex_change.h"

#include "eng/interf/eng_res.h"
#include "game/world/positions_fixture.h"

namespace {

class MultiTexChangeTest : public PositionsTest {
protected:
    // Selecting comes before asking, because "get_instobj" answers the instance chosen by
    // "select_inst". The cast leaves the member null if the tree gave no instance, which the cases
    // check first.
    MultiTexChangeTest() {
        AddTree("s/a.tre", R"(name "root" child_array { name "tv" model "mtv" } { name "lamp" shader "glow" })");
        scene = Make("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"", "scene");
        scene->callStr("t", nullptr, "select_inst", "tv");
        tv = dynamic_cast<v3d_CEngInst*>(scene->objCall("t", nullptr, "get_instobj").Get());
    }
    // The changer does its work while it is being made, so the texture can be compared as soon as
    // this returns. Calls within one case add up, as do their reports.
    v3d_CUtilPtr<v3d_CEngInst> ChangeAndKeepTv(const std::string& entries) {
        made.push_back(Make("mod_engobj_zantor.multitexchange", entries, "changer"));
        return tv;
    }
    static std::string Entry(const char* actor, const char* inst, const char* slot, const char* tex) {
        return std::string("{ actor \"") + actor + "\" inst \"" + inst + "\" tex \"" + slot + "\" new_tex \"" + tex +
               "\" }";
    }
    v3d_FrmActorPtr scene;
    v3d_CUtilPtr<v3d_CEngInst> tv;
};

TEST_F(MultiTexChangeTest, EntriesApplyInOrderAndTheLastForASlotStays) {
    ASSERT_TRUE(tv);
    // Slot "@1" is named twice with another slot in between, so the result shows that the later
    // entry wins and does not disturb "@0".
    ChangeAndKeepTv("entries " + Entry("scene", "tv", "@1", "news") + Entry("scene", "tv", "@0", "frame") +
                    Entry("scene", "tv", "@1", "weather"));
    EXPECT_EQ(rec.ErrorCount(), 0) << (Reports().empty() ? "" : Reports()[0]);
    ASSERT_NE(tv->GetTexAt(0), nullptr);
    ASSERT_NE(tv->GetTexAt(1), nullptr);
    EXPECT_EQ(tv->GetTexAt(0)->GetName(), "frame");
    EXPECT_EQ(tv->GetTexAt(1)->GetName(), "weather");
}

TEST_F(MultiTexChangeTest, UnresolvedActorsAndInstancesSkipSilentlyAndAnUnknownSlotIsReported) {
    ASSERT_TRUE(tv);
    v3d_CEngTex* before = tv->GetTexAt(1);
    // The two entries fail differently. The unknown actor passes without a report, while the
    // unknown instance is reported by the tree that was asked for it.
    ChangeAndKeepTv("entries " + Entry("nobody", "tv", "@1", "a") + Entry("scene", "nothing", "@1", "b"));
    EXPECT_EQ(tv->GetTexAt(1), before);
    // The tree reports its own unknown instance; the changer adds nothing.
    EXPECT_EQ(Reports(), std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found@changer"});
    ChangeAndKeepTv("entries " + Entry("scene", "tv", "screen", "c"));
    EXPECT_EQ(tv->GetTexAt(1), before);
    // The list still holds the report of the first call. The new one points to column 35, where
    // the slot field starts: "entries " takes 8 characters, "{ " 2, the actor field 14 and the
    // inst field 10, so 34 come before it.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found@changer",
                                                   "frm/eng/frm_engutil.slot_name_not_found@cfg.qlm|1,35"}))
        << "at the slot field";
}

TEST_F(MultiTexChangeTest, MissingFieldsAreReportedAndAnEmptyListChangesNothing) {
    ASSERT_TRUE(tv);
    v3d_CEngTex* before = tv->GetTexAt(1);
    ChangeAndKeepTv("entries { }");
    EXPECT_EQ(tv->GetTexAt(1), before);
    EXPECT_EQ(rec.ErrorCount(), 4) << "actor, inst, tex and new_tex";
    ChangeAndKeepTv("");
    // The count carries on from the four above, so leaving out the whole list costs one report,
    // not four.
    EXPECT_EQ(rec.ErrorCount(), 5) << "entries";
    ChangeAndKeepTv("entries " + Entry("scene", "tv", "@1", "x") + " other 1");
    // An unknown field beside the list is reported but does not stop the entry, whose texture is
    // in place afterwards.
    EXPECT_EQ(rec.ErrorCount(), 6) << "the unknown field of the parameters, not of the entry";
    EXPECT_EQ(tv->GetTexAt(1)->GetName(), "x");
}

}  // namespace
