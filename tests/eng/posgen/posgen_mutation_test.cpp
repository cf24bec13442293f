/*
 * Damages skeleton, clip and path files, in text and in binary form, and runs whatever still
 * loads. The test hands each image to the mutation and truncation helpers with a callback into
 * LoadAndRun, which stores the bytes, creates objects from them by name, generates poses at
 * several phases and then replaces the resource manager. The object name "s" is shared by the
 * three files so that one routine serves them all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/posgen/posgen_fixture.h"
#include "support/mutation.h"

namespace {

// Two objects in one file, so damage can also hit the boundary between them. Bone "b" is turned a
// quarter about z, which gives its child a rotated parent.
const char* kSkel = R"(
format "vorak3d_std_bone_skel_runtime_3x0"
data {
  skel_array {
    name "s"
    bone_name_array "a" "b" "c"
    bone_parent_idx_array -1 0 1
    bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0.70710678 0.70710678  1. 0. 0. 0. 0. 0. 1.
  }
  { name "t" bone_name_array "x" bone_parent_idx_array -1 bone_rel_transf_array 0. 0. 0. 0. 0. 0. 1. }
}
)";

// Covers the table variants: a channel with a switch, one without, and a group with no weight
// slot. One track has three keys, another a single key whose rotation is not of unit length.
const char* kAnim = R"(
format "vorak3d_std_bone_anim_runtime_2x1x2"
data {
  anim_set_array {
    name "s"
    bone_count 3
    group_array { mode_idx 0 channel_array 0 0 1 2  1 -1 3 4 } { mode_idx -1 channel_array 0 1 5 6 }
    anim_array {
      name "walk" duration 2.
      track_array { bone 0 time_array 0. 0.5 1. transf_array 0. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  2. 0. 0. 0. 0. 1. 0. }
                  { bone 2 time_array 0.25 transf_array 0. 1. 0. 0.5 0. 0. 0.5 }
    }
    { name "run" duration 1. track_array { bone 1 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  0. 4. 0. 0. 1. 0. 0. } }
  }
}
)";

const char* kPath = R"(
format "vorak3d_std_path_3x0"
data {
  path_array { name "s" duration 4. time_array 0. 0.5 1.
               transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 2. 0. 0. 0. 1.  0. 0. 2. 0. 0. 1. 0. }
}
)";

/// The binary form of the text, as the model builder stores it.
std::vector<std::uint8_t> Binary(const char* text) {
    const std::string s(text);
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "t", "t");
    in->Write(static_cast<int>(s.size()), s.data());
    // Back to the start, as the parser reads from the current position.
    in->SetPos(0);
    const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
    return ModelBuilder_Store(tree.Get(), false);
}

// Uses the factories of the base class throughout; LoadAndRun points the factory it used at a new
// resource manager when it finishes.
class PosGenMutationTest : public PosGenTest {
protected:
    /// Loads each object of the damaged file through the factory and runs what survived with inputs
    /// that reach every slot, clip and key.
    void LoadAndRun(v3d_CEngObjFactory& factory, std::span<const std::uint8_t> bytes) {
        resMgr->Put("f", {bytes.begin(), bytes.end()});
        // "s" exists in each intact file and "t" in the skeleton file; the third name has nothing
        // after the delimiter. Missing names are thus looked up in damaged files too.
        for (const char* name : {"f#s", "f#t", "f#"}) {
            v3d_CUtilPtr<v3d_CEngObj> made;
            factory.CreateObj(made, "here", "", name, nullptr, nullptr);
            auto* def = dynamic_cast<v3d_CEngPosGenDef*>(made.Get());
            // No definition is an acceptable outcome for damaged bytes.
            if (def == nullptr) continue;
            // 0, 0.5 and 1 fall exactly on keys of the intact files, 0.3 between two of them.
            for (const float phase : {0.0f, 0.3f, 0.5f, 1.0f}) {
                GenInput in;
                // Eight values cover the slots 0 to 6 that the intact clip file uses. Damage may
                // raise a slot number beyond them.
                in.phases.assign(8, phase);
                in.switches = {0, 1, 2};
                // One more than the three bones of the larger skeleton, so a surplus input is
                // present as well.
                in.parents.assign(4, Transf{{1, 2, 3}, {0, 0, 0, 1}});
                const std::vector<Transf> out = Run(*def, in);
                // The index passed runs from -1 to the last mode, so the lookup is asked once
                // below its range, even if there are no modes.
                for (int i = 0; i < def->GetModeCount(true) + 1; ++i) def->GetModeDuration(true, i - 1);
                if (auto* anim = dynamic_cast<v3d_CEngPosGenStdBoneAnimDef*>(def)) {
                    // However the file was damaged, the output must have one transform per bone
                    // the definition claims.
                    EXPECT_EQ(static_cast<int>(out.size()), anim->GetPosCount(true));
                    // Includes the group before the first and the one after the last. A group that
                    // lost its channels is asked for channel 0 as well.
                    for (int g = -1; g <= anim->GetGroupCount(); ++g) anim->GetChannel(g, 0);
                }
            }
        }
        // Each case starts from fresh resources.
        resMgr = new MemResMgr;
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = resMgr.Get();
        // The factory still refers to the previous manager until it is given the new environment.
        factory.SetEnv(env, "test");
        // Reports would otherwise pile up over hundreds of cases.
        rec.errors.clear();
        rec.infos.clear();
    }
};

// Three files in two forms, with 600 mutations for each combination, make 3600 damaged images,
// followed by the truncations.
TEST_F(PosGenMutationTest, DamagedFilesLoadOrThrowAndWhatLoadsRuns) {
    const struct {
        const char* what;
        const char* text;
        v3d_CEngObjFactory* factory;
    } files[] = {
        {"skeleton", kSkel, skels.Get()},
        {"animation", kAnim, anims.Get()},
        {"path", kPath, paths.Get()},
    };
    for (const auto& f : files) {
        for (const bool binary : {false, true}) {
            const std::vector<std::uint8_t> image = binary ? Binary(f.text) : BytesOf(f.text);
            ASSERT_FALSE(image.empty()) << f.what;
            // Captures by reference, which suffices because the callback is used within this loop
            // pass.
            const auto read = [&](std::span<const std::uint8_t> bytes) { LoadAndRun(*f.factory, bytes); };
            const MutationReport mutated = RunMutations(image, 0x7e57u + (binary ? 1u : 0u), 600, read);
            EXPECT_TRUE(mutated.failures.empty()) << f.what << (binary ? " binary: " : " text: ") << mutated.Summary();
            // Guards against a run in which no image gets as far as generating a pose.
            EXPECT_GT(mutated.returned, 0) << f.what << ": some damaged files still load";
            const MutationReport cut = RunTruncations(image, read);
            EXPECT_TRUE(cut.failures.empty()) << f.what << (binary ? " binary: " : " text: ") << cut.Summary();
        }
    }
}

}  // namespace
