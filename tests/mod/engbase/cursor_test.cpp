// The cursor: picks the nearer instance through a partial view port, tells its targets touch end,
// touch begin and click, chooses its sprite by ilk, paints it, and never traces a ray that is not
// finite nor divides by a target size of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/space/space_scene.h"
#include "eng/support/still_tex.h"
#include "mod/engbase/cursor.h"
#include "mod/engbase/view_fixture.h"

namespace {

/// A view port stand-in with a settable camera, projection and target rectangle.
class FakeViewPort final : public v3d_CFrmActor {
public:
    // Only the commands named in these overrides are answered; others fall through to the base
    // actor, which reports them, so the checks for an empty error list also catch an unexpected
    // request.
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_totaltransf") return camera;
        return v3d_CFrmActor::translquatfCall(info, sender, cmd);
    }
    v3d_FrmMat4x4f mat4x4fCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_proj") return proj;
        return v3d_CFrmActor::mat4x4fCall(info, sender, cmd);
    }
    float floatCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_target_neg_x") return rect[0];
        if (cmd == "get_target_pos_x") return rect[1];
        if (cmd == "get_target_neg_y") return rect[2];
        if (cmd == "get_target_pos_y") return rect[3];
        return v3d_CFrmActor::floatCall(info, sender, cmd);
    }

    v3d_FrmTranslQuatf camera{{0, 0, 0}, {0, 0, 0, 1}};
    v3d_FrmMat4x4f proj = v3d_FrmMat4x4f::Identity();
    // Fractions of the target in the order neg x, pos x, neg y, pos y; the default covers all of
    // it.
    float rect[4] = {0, 1, 0, 1};
    v3d_CFrmAdminEntry entry;
};

class SpriteTexFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                      const v3d_CUtilStr& name) override {
        // The sprites of the test configuration, hand and arrow, both get texture 7, the number
        // the paint test looks for; only the name none gives 0.
        result = new StillTexDef(name == "none" ? 0 : 7);
    }
};

// The order of the shapes matters: a door ilk fits both patterns and must get index 0, while the
// catch-all at index 1 takes the rest, the empty ilk included. Only the door shape is clickable,
// and a click without a clickable hit is sent as missed.
constexpr const char* kCursor = R"(name "cursor" gfxenv "gfxenv" texfactory "tex" extconfig_actor "cfg"
    extconfig_entry_info "cursor.info" click_none_target "game" click_none_cmd "missed"
    layers { viewport "vp" min_z 0.0 max_z 0.0 clientimage_cmd "set_cursorimageobj" cmd_target "game"
             cmd_click "click" cmd_touch_begin "touch" cmd_touch_end "untouch" extconfig_entry_hitpix "cursor.hitpix" }
    shapes { ilk_exp "door*" sprite_tex "hand" sprite_ext_x 0.1 sprite_ext_y 0.2 sprite_offs_x 0.0
             sprite_offs_y 0.0 clickable 1 }
           { ilk_exp "*" sprite_tex "arrow" sprite_ext_x 0.05 sprite_ext_y 0.05 sprite_offs_x 0.0
             sprite_offs_y 0.0 clickable 0 })";

class CursorTest : public EngViewTest {
protected:
    CursorTest() {
        AddGfxEnv();
        Answerer& tex = AddAnswerer("tex");
        tex.objCmd = "get_texfactoryobj";
        tex.obj = v3d_CUtilPtr<v3d_CCompObj>(new SpriteTexFactory);
        AddConfig(R"(cursor { info 1 hitpix 0.0 })");
        vp = new FakeViewPort;
        vp->SetEnv(env.Get());
        vp->SetName("vp");
        // The cursor's configuration refers to the view port by this name, so it is registered
        // before a test makes a cursor.
        scope->Register("test", vp->entry, "vp", vp.Get());
        // The right half of the target only.
        vp->rect[0] = 0.5F;
        game = AddProbe("game");
        collect = new v3d_CFrmInfoCollect;
        Answerer& info = AddAnswerer("info");
        info.objCmd = "get_infocollectobj";
        info.obj = collect.Get();
        MakeImage();
    }

    // The extra text is appended to the common parameters. The client image is handed over here
    // because picking needs it, so a cursor from this helper is ready for update.
    v3d_CUtilPtr<v3d_CModEngBaseCursor> MakeCursor(const std::string& extra = "") {
        auto cursor = MakeAs<v3d_CModEngBaseCursor>("mod_engbase.cursor", std::string(kCursor) + " " + extra);
        cursor->callObj("test", nullptr, "set_cursorimageobj", image.Get());
        return cursor;
    }
    /// An instance of a box model two units wide around the point, with the ilk.
    v3d_CUtilPtr<v3d_CEngPos> AddBox(const v3d_EngVec3f& at, const char* ilk) {
        auto p = state->NewPos("test", ilk);
        p->SetEnable(true);
        p->SetTransf({at, {0, 0, 0, 1}});
        // The box reaches 0.1 from its centre on each axis, so one placed at z 0.5 has its near
        // face at 0.4. The hit depths expected below follow from this.
        auto model = state->NewModelFromDef(
            "test",
            v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-0.1F, -0.1F, -0.1F}, {0.1F, 0.1F, 0.1F})))
                .Get());
        auto i = state->NewInst("test", ilk);
        i->SetPos(p.Get());
        i->SetModel(model.Get());
        i->SetIlkStr(ilk);
        // The fixture keeps references to the instance and the model, as the local pointers end
        // with this function.
        insts.push_back(i);
        models.push_back(model);
        return p;
    }
    std::vector<std::string> GameCalls() const {
        std::vector<std::string> out;
        // A find at position 0 only is a prefix test. The log is cleared between steps, so each
        // comparison sees just the calls of the last step.
        for (const std::string& line : CallLog())
            if (line.rfind("game ", 0) == 0) out.push_back(line);
        return out;
    }

    v3d_CUtilPtr<FakeViewPort> vp;
    Probe* game = nullptr;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> insts;
    std::vector<v3d_CUtilPtr<v3d_CEngModel>> models;
};

TEST_F(CursorTest, PicksTheNearerInstanceTellsTouchesAndClicksAndChangesTheSpriteByIlk) {
    // The ray runs along +z from z = -1 (the clip space keeps 0 to 1); the door is nearer than the
    // crate behind it.
    const auto crate = AddBox({0, 0, 0.7F}, "crate");
    const auto door = AddBox({0, 0, 0.3F}, "door_front");
    const auto cursor = MakeCursor();
    // The text after the stream operator is evaluated only if the check fails, so errors[0] is not
    // read from an empty list.
    EXPECT_TRUE(rec.errors.empty()) << rec.errors[0].msg.m_Code.View();
    EXPECT_EQ(cursor->GetShapeIndex(), 1);  // the empty ilk matches only "*"

    // The left half of the screen is outside the view port.
    cursor->callFloat("test", nullptr, "set_cursor_x", -0.5F);
    // Cursor x runs from -1 to 1, so -0.5 lies at 0.25 of the target's width, left of the view
    // port's start at 0.5.
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(cursor->GetHitLayer(), -1);
    EXPECT_TRUE(GameCalls().empty());

    // Here the cursor is at 0.75 of the width, the middle of the view port's 0.5 to 1, so the ray
    // passes through x 0 and meets both boxes.
    cursor->callFloat("test", nullptr, "set_cursor_x", 0.5F);
    cursor->call("test", nullptr, "update");
    ASSERT_EQ(cursor->GetHitLayer(), 0);
    EXPECT_EQ(cursor->intCall("test", nullptr, "get_hit_posid"), door->GetId());
    EXPECT_EQ(cursor->GetShapeIndex(), 0);
    // The door's centre at 0.3 less its half size of 0.1.
    EXPECT_NEAR(cursor->GetHitPoint().z, 0.2F, 1e-4F);
    const std::string doorArgs =
        std::to_string(door->GetId()) + " " + std::to_string(image->GetPosIncarn(door->GetId()));
    // Comparing the whole list also shows that no touch end was sent, as nothing was hit before.
    EXPECT_EQ(GameCalls(), std::vector<std::string>{"game callIntInt cfg.qlm|3,85 touch " + doorArgs});

    // The same hit again says nothing; a click on the clickable shape goes to the layer's target.
    CallLog().clear();
    cursor->call("test", nullptr, "update");
    cursor->call("test", nullptr, "click");
    EXPECT_EQ(GameCalls(), std::vector<std::string>{"game callIntInt cfg.qlm|3,85 click " + doorArgs});

    // Moving the door away uncovers the crate: touch end for the door, touch begin for the crate.
    CallLog().clear();
    // At x and y 5 the door is out of the ray's way, though it still exists and keeps its id for
    // the touch end message.
    door->SetTransf({{5, 5, 0.3F}, {0, 0, 0, 1}});
    cursor->call("test", nullptr, "update");
    const std::string crateArgs =
        std::to_string(crate->GetId()) + " " + std::to_string(image->GetPosIncarn(crate->GetId()));
    // The order is part of the check: the old target is released before the new one is touched.
    EXPECT_EQ(GameCalls(), (std::vector<std::string>{"game callIntInt cfg.qlm|3,85 untouch " + doorArgs,
                                                     "game callIntInt cfg.qlm|3,85 touch " + crateArgs}));
    EXPECT_EQ(cursor->GetShapeIndex(), 1);
    // The arrow is not clickable: the click goes to the no-hit target.
    CallLog().clear();
    cursor->call("test", nullptr, "click");
    EXPECT_EQ(GameCalls(), std::vector<std::string>{"game call cfg.qlm|3,85 missed"});
}

TEST_F(CursorTest, PaintDrawsTheCurrentSpriteAroundTheCursor) {
    const auto cursor = MakeCursor();
    cursor->callFloat("test", nullptr, "set_cursor_x", 0.25F);
    // Drops the calls made during set-up, so that only those of paint are counted. No update has
    // run, so the sprite is the one for the empty ilk.
    driver->calls.clear();
    cursor->call("test", nullptr, "paint");
    EXPECT_EQ(driver->CallsStartingWith("SetTex("), std::vector<std::string>{"SetTex(0, 7)"});
    EXPECT_EQ(driver->CallsStartingWith("Paint(").size(), 1U);
    driver->calls.clear();
    cursor->call("test", nullptr, "set_enable_off");
    cursor->call("test", nullptr, "paint");
    EXPECT_TRUE(driver->calls.empty());
}

TEST_F(CursorTest, MovesAreLimitedSetsAreNotAndInformationListsTheHit) {
    Answerer& info = *answerers.back();
    (void)info;
    // The scale applies to moves: 0.3 times 2 gives 0.6, and the next move would far exceed the
    // limit and stops at 1. A set value is stored as given, even 5.
    const auto cursor = MakeCursor(R"(infocollect "info" cursor_scale_x 2.0)");
    cursor->callFloat("test", nullptr, "move_cursor_x", 0.3F);
    EXPECT_FLOAT_EQ(cursor->floatCall("test", nullptr, "get_cursor_x"), 0.6F);
    cursor->callFloat("test", nullptr, "move_cursor_x", 100.0F);
    EXPECT_FLOAT_EQ(cursor->floatCall("test", nullptr, "get_cursor_x"), 1.0F);
    cursor->callFloat("test", nullptr, "set_cursor_y", 5.0F);
    EXPECT_FLOAT_EQ(cursor->floatCall("test", nullptr, "get_cursor_y"), 5.0F);
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(std::string(collect->m_Text.View()), "<none>\n");
}

TEST_F(CursorTest, NoRayIsTracedThroughAnEmptyRectangleOrASingularProjectionAndSizeZeroIsSafe) {
    AddBox({0, 0, 0.5F}, "door");
    const auto cursor = MakeCursor();
    cursor->callFloat("test", nullptr, "set_cursor_x", 0.5F);
    cursor->call("test", nullptr, "update");
    // The hit has to exist first; otherwise the -1 expected further down would prove nothing.
    ASSERT_EQ(cursor->GetHitLayer(), 0);

    // After the frame's target has ended its size is 0: the back buffer's size stands in.
    driver->EndTarget();
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(cursor->GetHitLayer(), 0);
    driver->screenWidth = 0;
    driver->screenHeight = 0;
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(cursor->GetHitLayer(), 0);

    // With equal edges the view port has no width, and mapping the cursor into it would divide by
    // 0.
    vp->rect[0] = vp->rect[1] = 0.5F;
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(cursor->GetHitLayer(), -1);
    // The rectangle is made valid again so that the projection alone can be the cause of the next
    // miss.
    vp->rect[0] = 0.5F;
    vp->rect[1] = 1.0F;
    vp->proj = v3d_FrmMat4x4f{};
    cursor->call("test", nullptr, "update");
    EXPECT_EQ(cursor->GetHitLayer(), -1);
    // Refusing a ray is an ordinary miss and must not report an error.
    EXPECT_TRUE(rec.errors.empty()) << rec.errors[0].msg.m_Code.View();
}

}  // namespace

namespace {

TEST_F(CursorTest, InformationNamesTheHitPointModelInstanceAndId) {
    AddBox({0, 0, 0.5F}, "door");
    const auto cursor = MakeCursor(R"(infocollect "info")");
    cursor->callFloat("test", nullptr, "set_cursor_x", 0.5F);
    cursor->call("test", nullptr, "update");
    ASSERT_EQ(cursor->GetHitLayer(), 0);
    const int inst = cursor->GetHitInst();
    const std::string model(image->GetModelName(image->GetInstModel(inst)).View());
    // The first line is the hit point, with z 0.4 from the box's near face. The second holds the
    // model's name, the instance's name, which AddBox takes from the ilk, and the instance's index
    // in the image.
    const std::string expected = "#y0.000000/0.000000/0.400000\n#y" + model + " door " + std::to_string(inst) + "\n";
    EXPECT_EQ(std::string(collect->m_Text.View()), expected);
    // Switched off, the next update adds nothing.
    cursor->call("test", nullptr, "set_info_off");
    cursor->call("test", nullptr, "update");
    // The collector is not emptied in between, so equal text means that nothing was appended.
    EXPECT_EQ(std::string(collect->m_Text.View()), expected);
}

}  // namespace
