/*
 * Checks models that divide space by planes into leaves and tell which boxes a viewer in one leaf
 * can see. A file goes into the resource manager in memory, the factory makes a definition by
 * name, its instance makes a bound test for one viewer, and the boxes are put to that test. Data
 * are loaded when first asked for, not on creation, and data that are missing or do not hold
 * together count as visible. The later tests follow loads, change notices and the module entry
 * that makes the factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "comp/core/module.h"
#include "eng/model_pvs/module.h"
#include "eng/model_pvs/pvs_fixture.h"
#include "eng/model_pvs/pvs_read.h"

namespace {

// One plane x = 0: leaf 0 in front (x >= 0), leaf 1 behind. Leaf 0 sees its own side, leaf 1 its
// own; the bound is flat, so there is no slack and a box touching the plane does not cross it.
std::string HalfSpaces(const std::string& leaf0 = "1 -1 -2", const std::string& leaf1 = "1 -2 -1",
                       const std::string& bound = "0. 0. 0. 0. 0. 0.") {
    // The plane lists its front child before its back child. A child from LeafCode is a leaf, and
    // one from 0 up is a node. In a visib list, -1 means all visible, -2 none, and another link is
    // the position of a front and back pair in the same list. For "1 -1 -2" the walk starts with
    // link 1, finds the pair at positions 1 and 2, and so shows the front and hides the back.
    return PvsFileText("bound " + bound + "\nnode_array { plane 1. 0. 0. 0. child " + LeafCode(0) + " " + LeafCode(1) +
                       " }\nleaf_array { inf_visib 1 visib " + leaf0 + " } { visib " + leaf1 + " }");
}

// One viewer for each side of the plane, in leaf 0 and in leaf 1.
const Vec3 kFront{5, 0, 0};
const Vec3 kBack{-5, 0, 0};

class PvsModelTest : public PvsTest {
protected:
    /// What a viewer at the model-space point sees of the world box, the instance at identity.
    bool Sees(v3d_CEngModelInst& inst, const Vec3& viewer, const Vec3& centre, const Quat& rotation, const Vec3& half) {
        // A bound test belongs to one viewer, so each call makes a new one. With the identity
        // matrix, world and model space coincide and the box can be given in either.
        v3d_CEngBoundTest* test = inst.CreateBoundTest(mem, true, viewer, v3d_CUtilMat4x4<float>::Identity());
        EXPECT_NE(test, nullptr);
        // Without a test nothing is hidden, so true is the fitting answer; it also keeps a null
        // pointer from being dereferenced after the failure above.
        return test == nullptr || test->TestOrientedBox(0, centre, rotation, half);
    }
};

// Expected answers by hand: a 45 degree turn about z widens a unit box to 1.414 along x, a squared
// quaternion length s scales it by s.
TEST_F(PvsModelTest, BoxesBeyondThePlaneAreHiddenWhateverTheirTurnAndScale) {
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = Instance(BytesOf(HalfSpaces()));
    // The reach along x decides. Turned and doubled, the unit box reaches 2.83 and stays behind
    // from x = -3; tripled, it reaches 4.24 and crosses. The long box reaches 2 * 0.707 + 0.1 *
    // 0.707 = 1.48, which is hidden at -2.5 and across at -1.2.
    const struct {
        const char* what;
        Vec3 centre;
        Quat rotation;
        Vec3 half;
        bool fromFront;
        bool fromBack;
    } cases[] = {
        {"wholly behind", {-3, 0, 0}, Quat::Identity(), {1, 1, 1}, false, true},
        {"wholly in front", {3, 0, 0}, Quat::Identity(), {1, 1, 1}, true, false},
        {"straddling", {0.5f, 0, 0}, Quat::Identity(), {1, 1, 1}, true, true},
        {"touching from behind", {-1, 0, 0}, Quat::Identity(), {1, 1, 1}, false, true},
        {"touching from in front", {1, 0, 0}, Quat::Identity(), {1, 1, 1}, true, false},
        {"turned, behind", {-3, 0, 0}, AboutZ(45), {1, 1, 1}, false, true},
        {"turned and doubled, behind", {-3, 0, 0}, AboutZ(45, 2), {1, 1, 1}, false, true},
        {"turned and tripled, across", {-3, 0, 0}, AboutZ(45, 3), {1, 1, 1}, true, true},
        {"long, turned, behind", {-2.5f, 0, 0}, AboutZ(45), {2, 0.1f, 0.1f}, false, true},
        {"long, turned, across", {-1.2f, 0, 0}, AboutZ(45), {2, 0.1f, 0.1f}, true, true},
        {"turned upright, far off axis", {-3, 40, 7}, AboutZ(90), {2, 0.5f, 9}, false, true},
    };
    for (const auto& c : cases) {
        // Every box is asked about from both sides, so a test that gave the same answer to
        // everything would fail.
        EXPECT_EQ(Sees(*inst, kFront, c.centre, c.rotation, c.half), c.fromFront) << c.what;
        EXPECT_EQ(Sees(*inst, kBack, c.centre, c.rotation, c.half), c.fromBack) << c.what;
    }
    // The axis-aligned question must agree with the oriented one for a box that is not turned.
    v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, kFront, v3d_CUtilMat4x4<float>::Identity());
    EXPECT_FALSE(test->TestBox(0, {-3, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(test->TestBox(0, {3, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(rec.errors.empty());
}

// The instance stands at (10, 0, 0), turned 90 degrees about z and scaled by 2: its plane is the world
// plane y = 0 and its front the world's y > 0. Viewer and boxes are carried as the scene carries them.
TEST_F(PvsModelTest, AnInstanceTurnedAndScaledHidesInWorldSpace) {
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = Instance(BytesOf(HalfSpaces()));
    const TranslQuat world{{10, 0, 0}, AboutZ(90, 2)};
    const Vec3 viewer{10, 8, 0};
    // The viewer is passed in model space, while the matrix takes the world boxes there; both must
    // come from the same transform. The viewer lies 8 along y from the instance, which turned back
    // and halved is (4, 0, 0), in front of the plane.
    v3d_CEngBoundTest* test =
        inst->CreateBoundTest(mem, true, world.InverseTransformPoint(viewer), v3d_UtilMat4x4FromInvTranslQuat(world));
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->TestBox(0, {10, -6, 0}, {1, 1, 1}));
    // This box ends at y = -0.5 and stays behind; the next one ends at 0.5 and crosses.
    EXPECT_FALSE(test->TestBox(0, {10, -1.5f, 0}, {1, 1, 1}));
    EXPECT_TRUE(test->TestBox(0, {10, -0.5f, 0}, {1, 1, 1}));
    EXPECT_TRUE(test->TestBox(0, {-30, 6, 4}, {1, 1, 1}));
    // Turned by 45 degrees in the world, a box of half extent 1 reaches 1.414 towards the plane.
    EXPECT_FALSE(test->TestOrientedBox(0, {10, -1.5f, 0}, AboutZ(45), {1, 1, 1}));
    // From -1.3 the turned box reaches y = 0.114 and crosses, while from -1.5 it stops at -0.086.
    EXPECT_TRUE(test->TestOrientedBox(0, {10, -1.3f, 0}, AboutZ(45), {1, 1, 1}));
    // Points are asked in model space; leaf 0 has "inf_visib", leaf 1 not.
    EXPECT_TRUE(inst->IsPointVisible(mem, true, world.InverseTransformPoint({10, 3, 0})));
    // The point becomes (-1.5, 0, 0) in model space, which lies in leaf 1.
    EXPECT_FALSE(inst->IsPointVisible(mem, true, world.InverseTransformPoint({10, -3, 0})));
}

// The slack of a bound with half extents summing to 30000 is 3: a box within 3 of the plane from behind
// is shifted across it towards the viewer, one farther away is not.
TEST_F(PvsModelTest, TheSlackShiftsBoxesTowardsTheViewer) {
    const v3d_CUtilPtr<v3d_CEngModelInst> inst =
        Instance(BytesOf(HalfSpaces("1 -1 -2", "1 -2 -1", "0. 0. 0. 10000. 10000. 10000.")));
    // The near face is at x = -2.5, and a shift of 3 brings it to 0.5, across the plane. In the
    // next line it goes from -3.5 to -0.5 and stays hidden.
    EXPECT_TRUE(Sees(*inst, {50, 0, 0}, {-3.5f, 0, 0}, Quat::Identity(), {1, 1, 1}));
    EXPECT_FALSE(Sees(*inst, {50, 0, 0}, {-4.5f, 0, 0}, Quat::Identity(), {1, 1, 1}));
}

// Broken partitions and links answer "visible" instead of looping, reading out of range or hiding.
TEST_F(PvsModelTest, PartitionsAndLinksThatDoNotHoldTogetherAnswerVisible) {
    const std::string leaf0 = LeafCode(0);
    const std::string leaf1 = LeafCode(1);
    const auto file = [](const std::string& nodes, const std::string& leaves) {
        return PvsFileText("node_array " + nodes + "\nleaf_array " + leaves);
    };
    const std::string plane = "plane 1. 0. 0. 0. ";
    // Each case breaks one thing in the sound file listed first. In "children naming no node" the
    // sixth leaf sees nothing, so taking child 5 for a leaf number would hide the boxes. In "a
    // pair for a leaf" link 3 leads to a pair behind the plane, where the child is already a leaf
    // with nothing left to divide.
    const struct {
        const char* what;
        std::string text;
        bool behindSeen;
        // Asked for a point behind the plane. Broken links leave this false, because the point
        // still reaches leaf 1, which has no inf_visib. It turns true when the walk through the
        // nodes finds no leaf.
        bool pointVisible;
    } cases[] = {
        {"sound, for comparison", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ visib 1 -1 -2 } { }"),
         false, false},
        {"a node that is its own child", file("{ " + plane + "child 0 0 }", "{ visib 1 -1 -2 } { }"), true, true},
        {"children naming no node", file("{ " + plane + "child 5 5 }", "{ } { } { } { } { } { visib -2 }"), true, true},
        {"a link beyond the list", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ visib 7 } { }"), true,
         false},
        {"a pair cut off by the end", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ visib 1 -2 } { }"),
         true, false},
        {"a link below -2", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ visib 1 -1 -3 } { }"), true,
         false},
        {"a pair for a leaf", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ visib 1 -1 3 -2 -2 } { }"),
         true, false},
        {"a pair for a missing node", file("{ " + plane + "child " + leaf0 + " 9 }", "{ visib 1 -1 3 -2 -2 } { }"),
         true, true},
        {"links that come back to a node", file("{ " + plane + "child " + leaf0 + " 0 }", "{ visib 1 -1 1 } { }"), true,
         true},
        {"no links", file("{ " + plane + "child " + leaf0 + " " + leaf1 + " }", "{ } { }"), true, false},
        {"nodes without leaves", PvsFileText("node_array { " + plane + "child " + leaf0 + " " + leaf1 + " }"), true,
         true},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = Instance(BytesOf(c.text));
        const Vec3 viewer{5, 0, 0};
        EXPECT_EQ(Sees(*inst, viewer, {-3, 0, 0}, Quat::Identity(), {1, 1, 1}), c.behindSeen) << c.what;
        // The box in front must be seen in every case, the sound one included.
        EXPECT_TRUE(Sees(*inst, viewer, {3, 0, 0}, Quat::Identity(), {1, 1, 1})) << c.what;
        EXPECT_EQ(inst->IsPointVisible(mem, true, {-5, 0, 0}), c.pointVisible) << c.what;
    }
    // Data that do not hold together are answered for but not reported as errors.
    EXPECT_TRUE(rec.errors.empty());
}

// A first link of -1 or -2 settles the answer for the whole leaf before any plane is looked at.
TEST_F(PvsModelTest, FirstLinksOfAllAndNoneAndAModelWithoutNodes) {
    const v3d_CUtilPtr<v3d_CEngModelInst> all = Instance(BytesOf(HalfSpaces("-1")));
    EXPECT_TRUE(Sees(*all, kFront, {-3, 0, 0}, Quat::Identity(), {1, 1, 1}));
    const v3d_CUtilPtr<v3d_CEngModelInst> none = Instance(BytesOf(HalfSpaces("-2")));
    EXPECT_FALSE(Sees(*none, kFront, {3, 0, 0}, Quat::Identity(), {1, 1, 1}));
    // Hidden even though the box surrounds the viewer and crosses the plane.
    EXPECT_FALSE(Sees(*none, kFront, {0, 0, 0}, Quat::Identity(), {100, 100, 100}));
    // Without nodes every point is in leaf 0.
    const v3d_CUtilPtr<v3d_CEngModelInst> single = Instance(BytesOf(PvsFileText("leaf_array { visib -2 }")));
    EXPECT_FALSE(Sees(*single, {1, 2, 3}, {40, 0, 0}, Quat::Identity(), {1, 1, 1}));
    // The single leaf has no inf_visib, so the answer is false wherever the point lies.
    EXPECT_FALSE(single->IsPointVisible(mem, true, {7, 7, 7}));
}

TEST_F(PvsModelTest, FormatErrorsLeaveNoDataAndEverythingVisible) {
    // This leaf would hide everything if it were loaded, so a visible answer shows that the data
    // were dropped.
    const std::string data = "data { leaf_array { visib -2 } }";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> errors;
        // The tag quoted in the message; it is empty when no format was read before the data.
        std::string found;
    } cases[] = {
        {"data before format",
         data + "\nformat \"vorak3d_runtime_model_pvs_3x0\"",
         {"eng/posgen/std/eng_posgen_std_anim.format"},
         ""},
        {"no format",
         data,
         {"eng/posgen/std/eng_posgen_std_anim.format", "eng/posgen/std/eng_posgen_std_anim.no_format"},
         ""},
        {"another format",
         "format \"vorak3d_runtime_model_pvs_2x0\"\n" + data,
         {"eng/posgen/std/eng_posgen_std_anim.format"},
         "vorak3d_runtime_model_pvs_2x0"},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = Instance(BytesOf(c.text));
        // Null stands for "no test to make", which leaves everything visible.
        EXPECT_EQ(inst->CreateBoundTest(mem, true, {}, v3d_CUtilMat4x4<float>::Identity()), nullptr) << c.what;
        EXPECT_TRUE(inst->IsPointVisible(mem, true, {}));
        EXPECT_EQ(ErrorCodes(), c.errors) << c.what;
        // Fatal, because the next check reads the first error.
        ASSERT_FALSE(rec.errors.empty());
        EXPECT_EQ(rec.errors[0].msg.FormatText(),
                  "here: Found format \"" + c.found + "\" instead of 'vorak3d_runtime_model_pvs_3x0'.")
            << c.what;
    }
    // A file that does not exist is no error: the definition is made, its bound is zero and
    // nothing is reported.
    rec.errors.clear();
    const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> missing = Create("nothing.pvs");
    // Filled with ones so that the zeros checked below must have been written by GetBound.
    Vec3 centre{1, 1, 1};
    Vec3 half{1, 1, 1};
    missing->GetBound(centre, half, {}, true);
    EXPECT_EQ(centre, Vec3());
    EXPECT_EQ(half, Vec3());
    EXPECT_EQ(missing->CreateInst()->CreateBoundTest(mem, true, {}, {}), nullptr);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(PvsModelTest, LoadsWhenNeededAgainForFinalDataAndAfterAChange) {
    resMgr->Put("a/p.pvs", BytesOf(HalfSpaces("-1", "-1", "1. 2. 3. 4. 5. 6.")), false);
    const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> def = Create("p.pvs", "a/");
    // Making the definition does not touch the file; the first question about its data does.
    EXPECT_EQ(resMgr->Loads("a/p.pvs"), 0);
    // The same name gives a new definition each time. This second one is never asked for data, so
    // it adds no load.
    EXPECT_NE(def, Create("p.pvs", "a/"));
    EXPECT_EQ(def->GetMethodMask(false), v3d_EngModelMethod::VisibCell);
    Vec3 centre;
    Vec3 half;
    def->GetBound(centre, half, {}, false);
    EXPECT_EQ(centre, (Vec3{1, 2, 3}));
    EXPECT_EQ(half, (Vec3{4, 5, 6}));
    def->GetBound(centre, half, {}, false);
    // The second GetBound is answered from the data already held.
    EXPECT_EQ(resMgr->Loads("a/p.pvs"), 1);
    EXPECT_EQ(resMgr->requests.back().generosity, v3d_DrvResGenerosity::AllowPartial);
    // Asking for final data is not satisfied by a load that allowed partial data, so the file is
    // requested again with the other generosity. Once that is done, the same question costs
    // nothing more.
    def->GetBound(centre, half, {}, true);
    EXPECT_EQ(resMgr->Loads("a/p.pvs"), 2);
    EXPECT_EQ(resMgr->requests.back().generosity, v3d_DrvResGenerosity::AllowMissing);
    def->GetBound(centre, half, {}, true);
    EXPECT_EQ(resMgr->Loads("a/p.pvs"), 2);

    CountingObserver observer;
    // Registered through an instance that is not kept in a variable, and still told of the change
    // below.
    def->CreateInst()->AddNotify(observer);
    resMgr->Change("a/p.pvs", BytesOf(HalfSpaces("-2", "-2", "7. 8. 9. 1. 1. 1.")));
    // The notice comes with the change itself, before anyone asks for the new data.
    EXPECT_EQ(observer.count, 1);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    // The new leaves see nothing where the old ones saw all, so a hidden box shows that the
    // changed file is in use.
    EXPECT_FALSE(Sees(*inst, kFront, {3, 0, 0}, Quat::Identity(), {1, 1, 1}));
    def->GetBound(centre, half, {}, false);
    EXPECT_EQ(centre, (Vec3{7, 8, 9}));
    // One load after the change serves both questions: Sees asks for final data, and these also
    // answer the GetBound that would accept partial data.
    EXPECT_EQ(resMgr->Loads("a/p.pvs"), 3);
    // Observers are told once; every load is announced.
    resMgr->Change("a/p.pvs", BytesOf(HalfSpaces()));
    EXPECT_EQ(observer.count, 1);
    int loads = 0;
    for (const auto& i : rec.infos) loads += i.msg.m_Code == "eng/model/pvs/eng_model_pvs.load_info" ? 1 : 0;
    // Still three after the second change, because a change only discards data and no question
    // followed it.
    EXPECT_EQ(loads, 3);
}

TEST_F(PvsModelTest, TheModuleMakesTheFactoryAndNothingElse) {
    // The entry is handed out only for the matching build tag.
    EXPECT_EQ(v3d_EngModelPvsEntry("other"), nullptr);
    v3d_CCompModuleEntry* entry = v3d_EngModelPvsEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(dynamic_cast<v3d_CCompTableModule*>(entry), nullptr);
    EXPECT_EQ(entry->GetModuleName(), "eng_model_pvs");
    const v3d_CUtilPtr<v3d_CCompFactory> comps = entry->CreateFactory(rec.Handler(), "here", nullptr, 0);
    ASSERT_TRUE(comps);
    EXPECT_NE(dynamic_cast<v3d_CCompTableFactory*>(comps.Get()), nullptr);
    // Made by type name through the general interface, so the cast below checks which class really
    // came back.
    const v3d_CUtilPtr<v3d_CCompObj> made = comps->Create(rec.Handler(), "here", "modelfactory", v3d_CompBuildKey);
    EXPECT_NE(dynamic_cast<v3d_CEngModelPvsModelFactory*>(made.Get()), nullptr);
    // An unknown type name gives an empty pointer and a recorded message, not an exception.
    EXPECT_FALSE(comps->Create(rec.Handler(), "here", "shaderfactory", v3d_CompBuildKey));
    EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.factory.unknown_type");
}

}  // namespace
