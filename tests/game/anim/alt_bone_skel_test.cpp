/*
 * Creates skeleton definitions from a generator name and checks the bones, rig data and error
 * texts that come out. The tests first put skeleton and rig texts into the fixture's file store,
 * because the definitions read them from there by name. Errors gather in rec, so the table-driven
 * tests clear it before a creation and compare just what that creation reported. Two of the tests
 * also change stored files, one of them to see a live definition reload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/anim/skel_fixture.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;

// The name is the skeleton file, '#', the skeleton name, '|' and the rig file. Leaving out the rig
// part costs an error but still gives the bones; leaving out the '#' part gives no object.
TEST_F(SkelTest, GeneratorNameGivesFilesAndSkeleton) {
    // The file name holds a '#' itself, so the split has to be at the last one. Cut at the first,
    // "dir/a#b.bsr#body" would ask for a file "dir/a", which is not in the store.
    files->Put("dir/a#b.bsr", BytesOf(SkelText(kLegSkeleton)));
    files->Put("legs.rig", BytesOf(RigText(kLegRig)));
    const struct {
        const char* name;
        // False means that Create gives null. A skeleton file that is missing still gives an
        // object, with 0 bones.
        bool made;
        int bones;
        bool rigged;
        const char* error;
    } cases[] = {
        {"dir/a#b.bsr#body|legs.rig", true, 7, true, ""},
        {"dir/a#b.bsr#body", true, 7, false,
         "here: Position generation object \"dir/a#b.bsr#body\" contains no delimiter '|' for rig file."},
        {"dir/a.bsr", false, 0, false,
         "here: Position generation object \"dir/a.bsr\" contains no delimiter '#' boneskel name."},
        {"#body|legs.rig", false, 0, false, ""},
        {"", false, 0, false, ""},
        {"missing.bsr#body|legs.rig", true, 0, false, "here: Boneskel bject \"body\" not found in 'missing.bsr'."},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        const auto def = Create(c.name);
        ASSERT_EQ(def.Get() != nullptr, c.made) << c.name;
        const std::vector<std::string> errors = ErrorTexts();
        if (*c.error != 0) {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0], c.error);
        } else {
            // errors[0] is evaluated just when the expectation fails, and then the list has an
            // entry.
            EXPECT_TRUE(errors.empty()) << c.name << ": " << errors[0];
        }
        if (!def) continue;
        EXPECT_EQ(def->GetPosCount(true), c.bones) << c.name;
        const zt_CAlteredBoneSkelData* skel = def->GetSkel(true);
        // A null skel and a skel without the right leg both count as not rigged, so the row
        // without '|' does not depend on which of the two it gets.
        EXPECT_EQ(skel != nullptr && skel->GetChain(zt_IKChain::RightLeg) != nullptr, c.rigged) << c.name;
        if (c.bones > 0) {
            EXPECT_EQ(std::string(def->GetPosName(true, 2).View()), "thigh");
        }
        // The bone count is the first index past the end, 7 for the leg skeleton and 0 for an
        // empty one, and has to give an empty name.
        EXPECT_TRUE(def->GetPosName(true, c.bones).IsEmpty());
    }
}

TEST_F(SkelTest, AChangedFileReloadsAndTellsTheEngine) {
    files->Put("s.bsr", BytesOf(SkelText(kLegSkeleton)));
    files->Put("legs.rig", BytesOf(RigText(kLegRig)));
    const auto def = Create("s.bsr#body|legs.rig");
    struct Told final : v3d_CUtilNotify {
        void OnNotify() override { ++count; }
        int count = 0;
    } told;
    def->AddNotify(&told);
    files->Change("legs.rig", BytesOf(RigText("")));
    EXPECT_EQ(told.count, 1);
    // An emptied rig still leaves skeleton data to dereference; the chain alone is gone. The data
    // is fetched anew because a pointer from before the change may not outlive the reload.
    EXPECT_EQ(def->GetSkel(true)->GetChain(zt_IKChain::RightLeg), nullptr);
    // Added again before the second change. The total of 2 then means one call for that change,
    // not two.
    def->AddNotify(&told);
    // The seven numbers are a translation and a rotation with w last, so the new skeleton is a
    // single root bone at the identity.
    files->Change("s.bsr", BytesOf(SkelText("name \"body\" bone_name_array \"a\" bone_parent_idx_array -1 "
                                            "bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1.")));
    EXPECT_EQ(told.count, 2);
    EXPECT_EQ(def->GetPosCount(true), 1);
}

TEST_F(SkelTest, BadRigDefinitionsAreReportedAndDropped) {
    files->Put("s.bsr", BytesOf(SkelText(kLegSkeleton)));
    // A one-bone chain that is accepted, without the physicsmesh around it, so that the row with
    // the links can put them beside it in the same mesh.
    const char* kHair = "physicschain { physicschaintype \"hair\" physicsrigbone { bonename \"hair1\" } } ";
    // A rejected part is dropped while the definition itself is still made. An IK chain with a
    // wrong bone count is reported twice, for the count and then for the drop; an unknown bone or
    // chain type is reported for the drop alone.
    const struct {
        std::string rig;
        std::vector<std::string> errors;
        int chains;
        int meshChains;
        int constraints;
        int shapes;
    } cases[] = {
        {"ikchain { ikchaintype \"rightleg\" ikrigbone { bonename \"thigh\" } { bonename \"shin\" } }",
         {"here: Only 3-bone IK chains supported.", "here: IK Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"ikchain { ikchaintype \"tail\" ikrigbone { bonename \"thigh\" } { bonename \"shin\" } { bonename \"foot\" } "
         "}",
         {"here: IK Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"ikchain { ikchaintype \"leftleg\" ikrigbone { bonename \"thigh\" } { bonename \"knee\" } { bonename \"foot\" "
         "} }",
         {"here: IK Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"ikchain { ikrigbone { bonename \"thigh\" } { bonename \"shin\" } { bonename \"foot\" } }",
         {"here: IK Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"ikchain { ikchaintype \"rightarm\" }",
         {"here: Only 3-bone IK chains supported.", "here: IK Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"ikchain { ikchaintype \"leftleg\" ikrigbone { bonename \"thigh\" } { bonename \"shin\" } { bonename \"foot\" "
         "} }",
         {},
         1,
         0,
         0,
         0},
        {"physicsmesh { physicschain { physicschaintype \"hair\" } }",
         {"here: Physics Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"physicsmesh { physicschain { physicsrigbone { bonename \"hair1\" } } }",
         {"here: Physics Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        {"physicsmesh { physicschain { physicschaintype \"hair\" physicsrigbone { bonename \"hat\" } } }",
         {"here: Physics Chain setup is not correct, chain ignored."},
         0,
         0,
         0,
         0},
        // Links: to the root bone, to a bone that ends no chain bone, of length 0: dropped silently.
        {std::string("physicsmesh { ")
             .append(kHair)
             .append("physicslink { bone1name \"hair1\" bone2name \"root\" length 0.2 } "
                     "physicslink { bone1name \"hair1\" bone2name \"shin\" length 0.2 } "
                     "physicslink { bone1name \"hair1\" bone2name \"hair1\" length 0. } }"),
         {},
         0,
         1,
         1,
         0},
        {"physicscollision { physicscollisiontype \"cylinder\" radius 0.1 bones { bonename \"thigh\" } }",
         {"here: Physics Collision setup is not correct, collision data ignored."},
         0,
         0,
         0,
         0},
        {"physicscollision { physicscollisiontype \"triangle\" bones { bonename \"thigh\" } { bonename \"shin\" } }",
         {"here: Physics Collision setup is not correct, collision data ignored."},
         0,
         0,
         0,
         0},
        {"physicscollision { physicscollisiontype \"sphere\" bones { bonename \"thigh\" } { bonename \"shin\" } }",
         {"here: Physics Collision setup is not correct, collision data ignored."},
         0,
         0,
         0,
         0},
        {"physicscollision { physicscollisiontype \"cylinder\" bones { bonename \"thigh\" } { bonename \"shin\" } }",
         {},
         0,
         0,
         0,
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new rig file per row, r0.rig, r1.rig and so on, so that no definition has the same
        // name as an earlier row's.
        const std::string rigFile = "r" + std::to_string(n++) + ".rig";
        files->Put(rigFile, BytesOf(RigText(c.rig)));
        rec.errors.clear();
        const auto def = Create(("s.bsr#body|" + rigFile).c_str());
        ASSERT_TRUE(def);
        EXPECT_EQ(ErrorTexts(), c.errors) << c.rig;
        const zt_CAlteredBoneSkelData* skel = def->GetSkel(true);
        int chains = 0;
        // Slots without a chain are null, so the size of ikChains would not tell how many were
        // accepted.
        for (const auto& chain : skel->ikChains) chains += chain ? 1 : 0;
        EXPECT_EQ(chains, c.chains) << c.rig;
        int meshChains = 0;
        int constraints = 0;
        // Summed over the meshes, so a rejected chain gives 0 whether its mesh stays as an empty
        // one or goes too.
        for (const auto& mesh : skel->meshes) {
            meshChains += static_cast<int>(mesh->chains.size());
            constraints += static_cast<int>(mesh->constraints.size());
        }
        EXPECT_EQ(meshChains, c.meshChains) << c.rig;
        EXPECT_EQ(constraints, c.constraints) << c.rig;
        EXPECT_EQ(static_cast<int>(skel->collisions.size()), c.shapes) << c.rig;
    }
}

TEST_F(SkelTest, WrappersAndShortSkeletonArraysAreReported) {
    const struct {
        // Doubles as the rig name below, which keeps the generator names of the rows apart
        // although they share p.bsr.
        const char* what;
        std::string file;
        std::vector<std::string> errors;
        int bones;
    } cases[] = {
        {"data before format",
         "data { skel_array { name \"s\" } } format \"vorak3d_std_bone_skel_runtime_3x0\"",
         {"here: Found format \"\" instead of 'vorak3d_std_bone_skel_runtime_3x0'."},
         0},
        {"no format",
         "data { }",
         {"here: Found format \"\" instead of 'vorak3d_std_bone_skel_runtime_3x0'.",
          "here: No format \"vorak3d_std_bone_skel_runtime_3x0\" found."},
         0},
        {"five names, four parents",
         SkelText("name \"s\" bone_name_array \"a\" \"b\" \"c\" \"d\" \"e\" bone_parent_idx_array -1 0 1 2 "
                  "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1."),
         {"here: PosGen \"p.bsr\" has an illegal format concerning \"parent_idx_count\".",
          "here: PosGen \"p.bsr\" has an illegal format concerning \"rel_transf_count\"."},
         5},
    };
    for (const auto& c : cases) {
        files->Change("p.bsr", BytesOf(c.file));
        rec.errors.clear();
        // No rig is stored under these names. The last row expects its two array errors and
        // nothing more, so a rig file that is not there goes unreported.
        const auto def = Create((std::string("p.bsr#s|") + c.what).c_str());
        ASSERT_TRUE(def);
        std::vector<std::string> errors = ErrorTexts();
        // A skeleton that is not there is also reported by name; that report is tested above.
        if (c.bones == 0 && !errors.empty()) errors.pop_back();
        EXPECT_EQ(errors, c.errors) << c.what;
        // The names set the bone count: five names with four parents and one transform still make
        // 5 bones.
        EXPECT_EQ(def->GetPosCount(true), c.bones) << c.what;
    }
    // Padded: bone 4 is a root at the identity, so the pose still has all five bones.
    Controls controls(5);
    // Reads p.bsr as the last row of the table left it, so that row has to stay last.
    const auto def = Create("p.bsr#s|five names, four parents");
    const std::vector<Transform> pose = Run(*def, controls.modes, controls.inputs);
    ASSERT_EQ(pose.size(), 5u);
    EXPECT_EQ(pose[4], Transform::Identity());
    // The file's single transform, (0, 0, 1), belongs to bone 0. Bone 1 is padded with the
    // identity and has parent 0, so it lands on its parent.
    EXPECT_EQ(pose[1].t, (Vec3{0, 0, 1}));
}

}  // namespace
