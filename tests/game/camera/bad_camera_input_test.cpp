// The camera actors are made by their names through the dispatcher; given broken configuration each
// reports every fault at its place in the file and goes on working: steps, commands in every slot
// with odd arguments, saves and loads of damaged records, and tear-down.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "game/camera/camera_fixture.h"
#include "game/world/save_game.h"

namespace {

struct BadCameraCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

const BadCameraCase kCases[] = {
    {"mod_engobj_zantor.camera", "name \"c\" state \"world\" max_velocity \"fast\" path 1 2 3",
     "name \"c\" state \"ghost\" eye_actor \"nobody\""},
    {"mod_engobj_zantor.action_camera", "name \"a\" state 5", "name \"a\" state \"ghost\""},
    {"mod_engobj_zantor.camera_input", "name 4", nullptr},
    {"mod_engobj_zantor.cameracontrol", "name \"cc\" cmd_target 3 set_camera_cmd \"set_camera_pos\"",
     "name \"cc\" cmd_target \"ghost\" set_camera_cmd \"set_camera_pos\""},
    {"mod_engobj_zantor.camerainterface", "id \"first\" selectpos_actor \"view\"",
     "id 100500 selectpos_actor \"ghost\""},
    {"mod_engobj_zantor.camerashaker", "name 7", nullptr},
};

class BadCameraInputTest : public CameraTest {
protected:
    void Survive(v3d_CFrmActor& actor) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        PlaceFigure({{nan, 0, 0}, {0, 0, 0, 1}});
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        PlaceFigure({{1, 2, 0}, {0, 0, 0, 1}});
        for (const char* cmd : {"reset", "update", "update_camera_transf", "activate_mouse_camera",
                                "deactivate_mouse_camera", "jump_transf", ""})
            actor.call("t", nullptr, cmd);
        for (const char* cmd : {"rot_cam_x", "rot_cam_y", "rot_cam_reset", "motion_cursor_x", "motion_cursor_y"})
            for (const float v : {0.5f, -1e30f, nan, inf}) actor.callFloat("t", nullptr, cmd, v);
        for (const char* cmd : {"set_camera_target", "set_second_camera_target"}) {
            actor.callActor("t", nullptr, cmd, nullptr);
            actor.callActor("t", nullptr, cmd, view);
            actor.callActor("t", nullptr, cmd, figure.Get());
        }
        actor.callTranslquatf("t", nullptr, "update_transf", {{nan, 1, 0}, {0, 0, 0, 1}});
        for (const char* record : {"", "type 1 pos 1.0 speed \"x\" cameraid 5 storedid \"y\"",
                                   "lock \"yes\" eye 1.0 focus 1.0 2.0 3.0 4.0 fov -0.00001",
                                   "previouscameratransf 1.0 2.0 3.0 0.0 0.0 0.0 0.0 mindist -1.0 maxvel 1e30",
                                   "curpathpos 1e30 realtarpos -7 currfoltime 0.0 active 1"}) {
            SaveGame load(Chunk(record), 1);
            actor.callObj("t", nullptr, "load", &load);
            for (int step = 0; step < 2; ++step) actor.Action(0.25f);
        }
        actor.callObj("t", nullptr, "load", nullptr);
        actor.callObj("t", nullptr, "save", view);
        SaveGame save(1);
        actor.callObj("t", nullptr, "save", &save);
        if (auto* object = dynamic_cast<DataObjectBase*>(&actor)) {
            object->Save(save);
            object->Load(save);
        }
        if (auto* camera = dynamic_cast<CameraBase*>(&actor)) {
            camera->Activate();
            camera->RunPath();
            camera->SetDistance(nan, true);
            camera->UpdateOrientation();
            camera->Deactivate();
        }
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        actor.DoneActor();
    }
};

TEST_F(BadCameraInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadCameraCase& c : kCases) {
        const struct {
            const char* what;
            const char* config;
            std::string_view code;
        } configs[] = {
            {"empty", "", "util/quilm/util_qlm_extract.field_not_found"},
            {"wrong kind", c.wrongKind, "util/quilm/util_qlm_access."},
            {"missing actor", c.missingActor, "frm/actor/frm_admin.name_not_found"},
        };
        for (const auto& config : configs) {
            if (config.config == nullptr) continue;
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(c.type, config.config, "made");
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            bool found = false;
            for (const auto& e : rec.errors) {
                const std::string code(e.msg.m_Code.View());
                found = found || code.starts_with(config.code);
                EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
                    << c.type << " " << config.what << ": " << code << " at " << e.msg.GetArg(0).View();
            }
            EXPECT_TRUE(found) << c.type << " " << config.what << " gives no " << config.code << "\n" << ErrorList();
            if (auto* camera = dynamic_cast<CameraInterface*>(actor.Get())) Control().SwitchCamera(*camera, 1);
            Survive(*actor);
        }
    }
}

}  // namespace
