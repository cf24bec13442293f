// The spatial stages as the state assembles them: instances made through handles reach the kinds,
// the instance registry and the scene queries of the state's query interface.
#include <vector>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/enum_job_std.h"
#include "eng/space/space_scene.h"
#include "eng/state/state_fixture.h"
#include "util/mem/mem_stack.h"

namespace {

/// A shader that places its instances in a unit box and remembers with which final-data flag each of
/// its questions came.
class FlagShaderDef final : public v3d_CEngShaderDef {
public:
    void AddNotify(v3d_CUtilNotify* notice) override { m_notify.Attach(notice); }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*,
                  bool finalData) override {
        boundFlags.push_back(finalData);
        centre = {};
        halfExtents = {1, 1, 1};
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool finalData) override {
        maskFlags.push_back(finalData);
        return 2;
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}

    std::vector<bool> boundFlags;
    std::vector<bool> maskFlags;

private:
    v3d_CUtilNotifyMgr m_notify;
};

class StateSpaceTest : public StateFixture {
protected:
    /// A closed box of half size 0.2 around the origin, seen by traces and collisions.
    void PlaceBox() {
        v3d_CUtilPtr<v3d_CEngModelDef> def(new TestModelDef(TestMesh::Box({-0.2F, -0.2F, -0.2F}, {0.2F, 0.2F, 0.2F})));
        model = state->NewModelFromDef("src", def.Get());
        pos = state->NewPos("src", "p");
        pos->SetEnable(true);
        pos->SetTransf(Moved(0, 0, 0));
        inst = state->NewInst("src", "box");
        inst->SetKindBase(3);
        inst->SetModel(model.Get());
        inst->SetPos(pos.Get());
    }

    v3d_CUtilPtr<v3d_CEngModel> model;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngInst> inst;
};

TEST_F(StateSpaceTest, PickScreenPointIsBlockedByAMesh) {
    const v3d_EngMat4x4f identity = v3d_EngMat4x4f::Identity();
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, 0.9F}, 0, 0)) << "an empty scene";
    PlaceBox();
    // With the identity as view-projection the line of sight runs from z = -1 along +z to the point.
    EXPECT_FALSE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, 0.9F}, 0, 0));
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, -0.5F}, 0, 0)) << "the point is before the box";
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0.5F, 0, 0.9F}, 0, 0)) << "beside the box";
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, 0.9F}, pos->GetId(), 0)) << "its position excluded";

    pos->SetTransf(Moved(0.5F, 0, 0));
    EXPECT_FALSE(state->PickScreenPoint(identity, {0, 0, 0}, {0.5F, 0, 0.9F}, 0, 0)) << "found at its new place";
    EXPECT_TRUE(state->PickScreenPoint(identity, {0, 0, 0}, {0, 0, 0.9F}, 0, 0));
}

TEST_F(StateSpaceTest, InstancesReachTheKindsRegistryAndPointQueries) {
    PlaceBox();
    EXPECT_NE(state->GetInstKind(inst->GetId()) & 3, 0);
    v3d_EngVec3f center{};
    v3d_EngVec3f half{};
    ASSERT_TRUE(state->GetInstBound(inst->GetId(), center, half));
    EXPECT_FLOAT_EQ(half.x, 0.2F);
    {
        v3d_CUtilMemStackFrame frame(*stack);
        v3d_CUtilMemStackArray<int> ids;
        EXPECT_EQ(state->FindInstsAtPoint(ids, {0, 0, 0}, 0, -1), 1);
        ASSERT_EQ(ids.GetCount(), 1);
        EXPECT_EQ(ids.GetData()[0], inst->GetId());
    }
    inst.Reset();
    EXPECT_FALSE(state->GetInstBound(1, center, half)) << "a destroyed instance leaves the registry";
    state->FreeSpareNodes();
}

}  // namespace

namespace {

// The state places instances by the final data of their definitions but works out their kinds
// without it, as its stages are built.
TEST_F(StateSpaceTest, KindsAreAskedWithoutFinalDataAndBoundsWithIt) {
    v3d_CUtilPtr<FlagShaderDef> def(new FlagShaderDef);
    v3d_CUtilPtr<v3d_CEngShader> shader = state->NewShaderFromDef("src", def.Get());
    pos = state->NewPos("src", "p");
    pos->SetEnable(true);
    pos->SetTransf(Moved(0, 0, 0));
    inst = state->NewInst("src", "i");
    inst->SetShader(shader.Get());
    inst->SetPos(pos.Get());
    v3d_EngVec3f center{};
    v3d_EngVec3f half{};
    ASSERT_TRUE(state->GetInstBound(inst->GetId(), center, half));
    EXPECT_EQ(state->GetInstKind(inst->GetId()), 2);
    ASSERT_FALSE(def->maskFlags.empty());
    ASSERT_FALSE(def->boundFlags.empty());
    for (const bool flag : def->maskFlags) EXPECT_FALSE(flag) << "kinds";
    for (const bool flag : def->boundFlags) EXPECT_TRUE(flag) << "bounds";
}

}  // namespace

namespace {

// The ids that the state's instance enumeration finds in a box of half size 0.5 around a point.
std::vector<int> FoundNear(v3d_CEngImpState& state, v3d_CUtilMemStack& stack, const v3d_EngVec3f& point) {
    v3d_CEngUtilBoundTestBox test;
    test.centre = point;
    test.halfExtents = {0.5F, 0.5F, 0.5F};
    v3d_CEngBoundTest* tests[] = {&test};
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(stack, tests, &ids);
    state.EnumInsts(job, -1);
    return {ids.begin(), ids.end()};
}

// Nothing is said to the instances or their position: the position's parent runs a generator driven by
// a mode, and the registry learns of the move through the simulation alone.
TEST_F(StateSpaceTest, AnInstanceMovedByItsParentsModeIsFoundThereWithItsChildren) {
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "slide");
    mode->SetEnable(true);
    mode->SetVel(2);
    mode->SetTarget(6);
    // The fake generator shifts its position along x by the phase of its first mode.
    v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen("src", "gen");
    v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("src", "parent");
    parent->SetEnable(true);
    parent->SetTransf(Moved(0, 0, 0));
    parent->SetPosGen(gen.Get());
    parent->SetModeAt(0, mode.Get());
    PlaceBox();
    pos->SetTransf(Moved(0, 0, 1));
    pos->SetParentAt(0, parent.Get());
    v3d_CUtilPtr<v3d_CEngInst> child = state->NewInst("src", "child");
    child->SetKindBase(3);
    child->SetModel(model.Get());
    child->SetPos(pos.Get());
    child->SetParent(inst.Get());
    const std::vector<int> both{inst->GetId(), child->GetId()};

    EXPECT_EQ(FoundNear(*state, *stack, {0, 0, 1}), both) << "the child right after its parent";
    Record();
    const struct {
        float step;
        float x;
    } steps[] = {{0.5F, 1}, {1.0F, 3}, {0.75F, 4.5F}, {2.0F, 6}, {1.0F, 6}};
    float previous = 0;
    for (const auto& s : steps) {
        state->AdvanceTime(s.step);
        EXPECT_EQ(FoundNear(*state, *stack, {s.x, 0, 1}), both) << "at " << s.x;
        if (s.x != previous) {
            EXPECT_EQ(FoundNear(*state, *stack, {previous, 0, 1}), std::vector<int>{}) << "left " << previous;
        }
        ExpectTransf(pos->GetTotalTransf(), Moved(s.x, 0, 1));
        previous = s.x;
    }
    // A view that squeezes x tenfold keeps the new place inside its clip volume.
    v3d_EngMat4x4f view = v3d_EngMat4x4f::Identity();
    view.At(0, 0) = 0.1F;
    EXPECT_FALSE(state->PickScreenPoint(view, {0, 0, 0}, {6, 0, 2}, 0, 0)) << "a trace meets it at its new place";
    EXPECT_TRUE(state->PickScreenPoint(view, {0, 0, 0}, {0, 0, 2}, 0, 0)) << "and no more at its old one";
    for (const std::string& line : rec.lines)
        EXPECT_TRUE(line.starts_with("AdvanceSimTime") || line.starts_with("AdvanceLocalTime")) << line;
}

}  // namespace
