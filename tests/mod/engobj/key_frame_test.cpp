// The scene's road from configuration to moving vertices: a tree loader places a key-framed model of
// the standard model module, a mode actor plays, and a binder plugs the mode into the instance's
// animation slot; the instance's geometry then follows the clock.

#include <string>

#include "eng/interf/model_mesh.h"
#include "eng/model/model_factory.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"
#include "util/math/mat4x4.h"

namespace {

// Vertex 1 moves along x from 0 to 10 between the keys 0 and 1.
constexpr const char* kModels = R"(
format "vorak3d_std_model_runtime_3x2x1"
data { model_array {
  name "box" bound 0. 0. 0. 10. 1. 1.
  variant_array { usage_mask 1 vertex_count 2 family_vertex_count_array 2 key_array 0. 1.
    point_array 0. 0. 0. 0. 0. 0.  0. 0. 0. 10. 0. 0. }
} }
)";

class KeyFrameTest : public EngObjTest {
protected:
    KeyFrameTest() {
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = rec.Handler();
        fenv.resMgr = files.Get();
        models->SetEnv(fenv, "models");
        v3d_CEngDefFactories f;
        f.model = models.Get();
        f.posGen = SharedEngFactories().objs.Get();
        f.shader = SharedEngFactories().shaders.Get();
        f.tex = SharedEngFactories().texs.Get();
        real = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), nullptr, f);
        world->state = real.Get();
        files->files["s/a.smr"] = ResText(kModels);
        AddTree("s/a.tre", R"(name "root" child_array { name "box" model "box" shader "plain" })");
    }
    ~KeyFrameTest() override { world->state = nullptr; }

    /// The x of vertex 1 in the instance's painted geometry now.
    float VertexX(int instId) {
        v3d_CUtilMemStack* stack = real->GetMemStack();
        stack->BeginFrame();
        const v3d_EngMat4x4f identity = v3d_EngMat4x4f::Identity();
        const v3d_CEngModelMesh* mesh = real->QueryInstGeom(instId, true, static_cast<int>(v3d_EngModelPurpose::Paint),
                                                            identity, {1000, 1000, 1000}, {1, 1, 1});
        const float x = mesh != nullptr && mesh->points.data != nullptr ? mesh->points.data[1].x : -1.0F;
        stack->EndFrame();
        return x;
    }

    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> models = new v3d_CEngModelStdModelFactory;
    v3d_CUtilPtr<v3d_CEngImpState> real;
};

TEST_F(KeyFrameTest, AModeBoundByABinderMovesTheKeyFramedVertices) {
    const auto scene = MakeAs<v3d_CModEngObjLoadTree>(
        "mod_engobj.loadtree", R"(name "scene" state "world" tree "s/a.tre" model_prefix "$.smr#")", "scene");
    const auto mode = Make("mod_engobj.mode", R"(name "m" state "world" vel 0.5 auto_play_forw 1)", "m");
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    scene->callStr("t", nullptr, "select_inst", "box");
    const int id = scene->intCall("t", nullptr, "get_instid");
    ASSERT_NE(id, 0);
    EXPECT_FLOAT_EQ(VertexX(id), 0.0F) << "without a mode the first key is shown";

    Make("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "box" anim_slot 0 mode_actor "m")");
    real->AdvanceTime(0.5F);
    EXPECT_NEAR(VertexX(id), 2.5F, 1e-4) << "phase 0.25 lies a quarter of the way to the second key";
    real->AdvanceTime(1.0F);
    EXPECT_NEAR(VertexX(id), 7.5F, 1e-4);
    mode->call("t", nullptr, "stop");
    real->AdvanceTime(1.0F);
    EXPECT_NEAR(VertexX(id), 7.5F, 1e-4) << "a stopped mode holds the pose";
    EXPECT_EQ(rec.ErrorCount(), 0) << Reports()[0];
}

}  // namespace
