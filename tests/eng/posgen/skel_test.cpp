/*
 * Tests how a skeleton turns rest transforms and optional per-bone inputs into accumulated bone
 * transforms, and how its file is looked up, reported on and reloaded. SkelFile wraps a body in
 * the file syntax, the tests put it into the resource manager, and the base fixture's Create and
 * Run do the rest. Incomplete data is mostly expected to give a report and a usable definition,
 * not a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/posgen/posgen_fixture.h"

namespace {

class SkelTest : public PosGenTest {};

// The body stands inside one pair of braces. A body that closes them and opens a new pair defines
// a second object in the same file.
std::string SkelFile(const std::string& body) {
    return "format \"vorak3d_std_bone_skel_runtime_3x0\"\ndata { skel_array { " + body + " } }";
}

// Compares five bones, given in the file with their rest transforms, under different amounts of
// input. It then checks the lookups by index and by name.
TEST_F(SkelTest, SkeletonPlacesEachBoneAfterItsParent) {
    // Bone 1 turns a quarter about z on top of the root at (1, 0, 0); bone 2 hangs one unit along x
    // of bone 1; bone 3 names a later parent and bone 4 a missing one: both are roots.
    resMgr->Put(
        "s.bsr",
        BytesOf(SkelFile("name \"s\" bone_name_array \"a\" \"b\" \"c\" \"d\" \"e\" bone_parent_idx_array -1 0 1 4 9 "
                         "bone_rel_transf_array 1. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0.70710678 0.70710678  "
                         "1. 0. 0. 0. 0. 0. 1.  0. 0. 5. 0. 0. 0. 1.  0. 0. 7. 0. 0. 0. 1.")));
    const auto skel = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#s");
    ASSERT_TRUE(skel);
    // A pure shift along z, the one axis in which bones 0 to 2 rest at 0, so its effect is easy to
    // tell from the rest pose.
    const Transf lift{{0, 0, 2}, {0, 0, 0, 1}};
    const struct {
        const char* what;
        std::vector<Transf> inputs;
        // At rest, bone 2 is one unit along the x axis of bone 1, which the quarter turn points
        // along y: (1, 0, 0) plus (0, 1, 0) is (1, 1, 0). Lifting bone 1 by 2 takes bone 2 along
        // to (1, 1, 2), while bones 3 and 4, being roots, stay.
        Vec3 expected[5];
    } cases[] = {
        {"no inputs: the rest pose", {}, {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 5}, {0, 0, 7}}},
        {"all-zero inputs are skipped",
         {Transf{}, Transf{}, Transf{}},
         {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 5}, {0, 0, 7}}},
        {"an input after the rest, inherited by the children",
         {Transf{}, lift},
         {{1, 0, 0}, {1, 0, 2}, {1, 1, 2}, {0, 0, 5}, {0, 0, 7}}},
        {"surplus inputs are ignored",
         {lift, Transf{}, Transf{}, Transf{}, Transf{}, lift, lift},
         {{1, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 0, 5}, {0, 0, 7}}},
    };
    for (const auto& c : cases) {
        GenInput in;
        in.parents = c.inputs;
        // The shift of 3 appears in no expected position: a skeleton does not apply the local
        // transform.
        in.local = {{3, 3, 3}, {0, 0, 0, 1}};
        const std::vector<Transf> out = Run(*skel, in);
        ASSERT_EQ(out.size(), 5u) << c.what;
        for (int b = 0; b < 5; ++b)
            ExpectNear(out[b].t, c.expected[b], std::string(c.what) + " bone " + std::to_string(b));
    }
    EXPECT_EQ(skel->GetPosCount(true), 5);
    // Modes of a skeleton are its bones, by name and with a duration of 0.
    EXPECT_EQ(skel->GetModeName(true, 2), "c");
    EXPECT_FLOAT_EQ(skel->GetModeDuration(true, 2), 0);
    EXPECT_EQ(skel->FindBone(true, v3d_CUtilStr("d")), 3);
    // Bone names are compared with regard to case, and a name that is not found gives -1.
    EXPECT_EQ(skel->FindBone(true, v3d_CUtilStr("D")), -1);
    EXPECT_TRUE(rec.errors.empty());
}

// Two bones are named, but there is one parent index and one rest transform. Both shortages are
// reported, parents first, and the second bone falls back to defaults.
TEST_F(SkelTest, SkeletonWithShortArraysIsReportedKeptAndPosed) {
    resMgr->Put("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\" \"b\" bone_parent_idx_array -1 "
                                          "bone_rel_transf_array 0. 1. 0. 0. 0. 0. 1.")));
    const auto skel = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#s");
    ASSERT_TRUE(skel);
    // Stops the test before the two reports are read by index.
    ASSERT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(rec.errors[0].msg.GetArg(2), "parent_idx_count");
    EXPECT_EQ(rec.errors[1].msg.GetArg(2), "rel_transf_count");
    const std::vector<Transf> out = Run(*skel, {});
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[0].t, {0, 1, 0}, "the rest transform it has");
    EXPECT_TRUE(out[1].EqualsScalar(1)) << "a root with the identity";
}

TEST_F(SkelTest, AnObjectDefinedTwiceIsReportedUnderItsOwnKeyAndTheLaterOneHolds) {
    // The body closes the first object and opens another of the same name. They differ in bone
    // count, one against two, so the count at the end tells which was kept.
    resMgr->Put("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\" bone_parent_idx_array -1 "
                                          "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1. } { "
                                          "name \"s\" bone_name_array \"a\" \"b\" bone_parent_idx_array -1 0 "
                                          "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.")));
    const auto skel = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#s");
    ASSERT_TRUE(skel);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"eng/posgen/std/eng_posgen_std.name_multiple"});
    EXPECT_EQ(skel->GetPosCount(true), 2);
}

// The definition is changed in place: holders keep their pointer and read the new content through
// it, after a notice that is given once per registration.
TEST_F(SkelTest, ChangedSkeletonFileTellsObserversOnceAndReloads) {
    resMgr->Put("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\" bone_parent_idx_array -1 "
                                          "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1.")));
    const auto skel = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#s");
    const auto same = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#s");
    EXPECT_EQ(skel.Get(), same.Get());
    CountingObserver seen;
    skel->AddNotify(&seen);
    resMgr->Change("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\" \"b\" bone_parent_idx_array -1 0 "
                                             "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.")));
    // The second change uses up no further notice, but its content must still arrive. The two
    // versions place bone 1 at x = 1 and x = 2, so the final check tells them apart.
    resMgr->Change("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\" \"b\" bone_parent_idx_array -1 0 "
                                             "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1.  2. 0. 0. 0. 0. 0. 1.")));
    EXPECT_EQ(seen.count, 1) << "one-shot";
    EXPECT_EQ(skel->GetPosCount(true), 2);
    EXPECT_EQ(Run(*skel, {}).at(1).t.x, 2);
}

// Separates two outcomes: a malformed name gives no object, while a well-formed name that the file
// lacks gives an empty definition and a report.
TEST_F(SkelTest, NamesWithoutDelimiterOrObjectGiveNoDefinition) {
    EXPECT_FALSE(Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr"));
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>({"eng/posgen/std/eng_posgen_std.no_delim"}));
    EXPECT_TRUE(rec.errors[0].msg.FormatText().View().ends_with(
        "Position generation object \"s.bsr\" contains no delimiter '#'."));
    // With nothing after the delimiter, or with no name whatever, there is likewise no definition.
    EXPECT_FALSE(Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#"));
    EXPECT_FALSE(Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, ""));
    resMgr->Put("s.bsr", BytesOf(SkelFile("name \"s\" bone_name_array \"a\"")));
    const auto missing = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#t");
    ASSERT_TRUE(missing);
    // Posing the empty definition must work and give no bones.
    EXPECT_TRUE(Run(*missing, {}).empty());
    // Reads the last code because the reports of the earlier steps are still in the list.
    EXPECT_EQ(ErrorCodes().back(), "eng/posgen/std/eng_posgen_std.name_not_found");
}

}  // namespace
