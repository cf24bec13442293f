/*
 * Damages a skeleton file or a rig file, loads it together with an intact partner and poses
 * whatever came out of it. Both files are tried as text and in binary form, each with changed
 * bytes and with the end cut off. Load errors are expected and thrown away; what counts is that a
 * definition comes back, that its pose has as many bones as it promises, and that the reports list
 * no failures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/anim/skel_fixture.h"
#include "support/mutation.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/load_store.h"

namespace {

// Holds a limb chain, a physics mesh with its own chain and link, and collisions over two and over
// three bones, so that damage can hit the reading of each kind.
const char* kRig = R"(
ikchain { ikchaintype "rightleg" ikrigbone { bonename "thigh" } { bonename "shin" } { bonename "foot" } offset 0.1 }
physicsmesh {
  radius 0.01 drag 1. mass 2. max_velocity 4.
  physicschain { physicschaintype "hair" lastbonelength 0.1
                 physicsrigbone { bonename "hair1" maxrot 30. } { bonename "hair2" } }
  physicslink { bone1name "hair1" bone2name "hair2" length 0.1 }
}
physicscollision { physicscollisiontype "cylinder" radius 0.05 bones { bonename "pelvis" } { bonename "thigh" } }
physicscollision { physicscollisiontype "triangle" radius 0.02
                   bones { bonename "root" } { bonename "thigh" } { bonename "shin" } }
)";

/// The binary form of a text file.
std::vector<std::uint8_t> Binary(const std::string& text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "t", "t");
    in->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the position at the end of the stream; without going back to the start the
    // loader would find nothing to read.
    in->SetPos(0);
    const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
    v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "b", "b");
    v3d_UtilQlmStoreChunkBinary(nullptr, {}, out.Get(), false, tree.Get());
    const auto bytes = out->GetData();
    return {bytes.begin(), bytes.end()};
}

class SkelMutationTest : public SkelTest {
protected:
    /// Loads the damaged file (skeleton or rig) with the other one intact and poses what loaded, with
    /// every control raised, for a few frames.
    void LoadAndPose(bool damageRig, std::span<const std::uint8_t> bytes, const std::vector<std::uint8_t>& intact) {
        // The files and the factory are made anew for each damaged image, so nothing loaded from
        // an earlier one can be reused.
        files = new SkelFiles;
        files->Put("s.bsr", damageRig ? intact : std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        files->Put("r.rig", damageRig ? std::vector<std::uint8_t>(bytes.begin(), bytes.end()) : intact);
        factory = new zt_CAlteredBoneSkelFactory;
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = files.Get();
        factory->SetEnv(env, "test");
        const auto def = Create("s.bsr#body|r.rig");
        ASSERT_TRUE(def);
        // Damage can change the number of bones, so the controls are sized by what was loaded and
        // not by the intact skeleton.
        const int bones = def->GetPosCount(true);
        Controls c(bones);
        c.modes.assign(11, 1.0f);
        c.modes[8] = 1.0f / 30;
        // Controls 0 and 4 are the right foot's goal and the hip offset, as numbered in
        // alt_bone_skel_pose_test.cpp.
        c.Control(0) = {{0.2f, 0.1f, 0.4f}, {0, 0, 0, 1}};
        c.Control(4) = {{0, 0, -0.05f}, {0, 0, 0, 1}};
        // Physics carries state from frame to frame, so a single frame would not show what a
        // damaged mesh does in later steps.
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<Transform> pose = Run(*def, c.modes, c.inputs);
            EXPECT_EQ(static_cast<int>(pose.size()), bones);
        }
        // Messages about damage are normal here and would otherwise pile up over hundreds of
        // loads.
        rec.errors.clear();
        rec.infos.clear();
    }
};

TEST_F(SkelMutationTest, DamagedSkeletonsAndRigsAreReportedAndWhatLoadsPoses) {
    const std::string skel = SkelText(kLegSkeleton);
    const std::string rig = RigText(kRig);
    for (const bool binary : {false, true}) {
        const std::vector<std::uint8_t> skelImage = binary ? Binary(skel) : BytesOf(skel);
        const std::vector<std::uint8_t> rigImage = binary ? Binary(rig) : BytesOf(rig);
        for (const bool damageRig : {false, true}) {
            const auto& image = damageRig ? rigImage : skelImage;
            const auto& intact = damageRig ? skelImage : rigImage;
            const auto read = [&](std::span<const std::uint8_t> bytes) { LoadAndPose(damageRig, bytes, intact); };
            const char* what = damageRig ? "rig" : "skeleton";
            // The added 2 and 1 give the four combinations different values: text skeleton 0, text
            // rig 1, binary skeleton 2, binary rig 3.
            const MutationReport mutated =
                RunMutations(image, 0x51e1u + (binary ? 2u : 0u) + (damageRig ? 1u : 0u), 300, read);
            EXPECT_TRUE(mutated.failures.empty()) << what << (binary ? " binary: " : " text: ") << mutated.Summary();
            // An empty list of failures proves little if no load came back, so at least one has
            // to.
            EXPECT_GT(mutated.returned, 0) << what;
            const MutationReport cut = RunTruncations(image, read);
            EXPECT_TRUE(cut.failures.empty()) << what << (binary ? " binary: " : " text: ") << cut.Summary();
        }
    }
}

}  // namespace
