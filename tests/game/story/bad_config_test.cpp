// Every actor of the story, given damaged configuration, reports what is wrong at its position in the
// configuration and then goes through steps, commands, saving, loading and tear-down unharmed.
#include "game/story/sensor_volume.h"
#include "story_fixture.h"

namespace {

// One actor type with a configuration whose keys are present but hold values of the wrong kind.
// The test pairs each type with an empty configuration as well, which covers keys that are absent.
struct BadCase {
    const char* type;
    /// Keys of the wrong type.
    const char* wrongType;
};

// clang-format off
constexpr BadCase kCases[] = {
    {"scriptobject",       "id 1.5 res 5 runflag 3"},
    {"scriptexecutor",     "name 5 objectmanager 2"},
    {"conversationlog",    "name 5"},
    {"journal",            "name { }"},
    {"messagelog",         "name 1.5"},
    {"activator",          "name 5 entries { mode 5 actors 3 } default_mode 1"},
    {"oninformswitch",     "name 5 deleg_name 3 target 2"},
    {"delayed_action",     "name 5 evtmgr 3 mode_actor 2 cmd 1 targets 1.5 start_phase \"a\" target_phase { }"},
    {"sensorvolume",       "id 1.5 selectpos_actor 2"},
    {"conversation",       "id 1.5 choicelists 5"},
    {"menumanager",        "name 5 dispatcher 3"},
    {"speech",             "id 1.5 dispatcher 2 can_skip 7 subtitles 3"},
};
// clang-format on

using BadConfigTest = StoryTest;

TEST_F(BadConfigTest, EveryActorReportsWithThePositionAndSurvives) {
    for (const BadCase& c : kCases) {
        for (const char* config : {"", c.wrongType}) {
            // The recorder collects across cases, so it is emptied to make the count belong to
            // this type and configuration alone.
            rec.errors.clear();
            v3d_FrmActorPtr actor = Make(c.type, config, "bad");
            // Damaged configuration is reported but does not stop creation: the actor must exist
            // for the calls below.
            ASSERT_TRUE(actor) << c.type << " " << config;
            EXPECT_GT(rec.ErrorCount(), 0) << c.type << " \"" << config << "\": nothing reported";
            for (const auto& e : rec.errors)
                EXPECT_EQ(e.msg.GetArg(0).View().substr(0, 7), "cfg.qlm")
                    << c.type << " \"" << config << "\": " << e.msg.FormatText().View();
            // Save and load get an object of the right class, one of a wrong class and null, so
            // the command's check of its argument is exercised in all three ways.
            const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(10);
            for (v3d_CCompObj* object :
                 {static_cast<v3d_CCompObj*>(save.Get()), static_cast<v3d_CCompObj*>(manager.Get()),
                  static_cast<v3d_CCompObj*>(nullptr)}) {
                actor->callObj("t", manager.Get(), "save", object);
                actor->callObj("t", manager.Get(), "load", object);
            }
            // Each command goes to every type, including those that do not know it, and an unknown
            // command must be harmless too.
            for (const char* cmd :
                 {"set_mode", "clear_mode", "add_entry", "set_actor", "start_script", "switchto_camera"})
                actor->callStr("t", manager.Get(), cmd, "100100");
            for (const char* cmd : {"activate", "volume_enter", "volume_leave", "$switchto_camera|x"})
                actor->call("t", manager.Get(), cmd);
            for (const char* cmd : {"set_target", "assign_inform", "set_inform"})
                actor->callActor("t", manager.Get(), cmd, nullptr);
            actor->callInt("t", manager.Get(), "start_script", 100100);
            actor->Action(0.1f);
            // Types that are not data objects skip the direct update, save and load.
            if (auto* object = dynamic_cast<world::DataObjectBase*>(actor.Get())) {
                object->Update(0.1f);
                object->Save(*save);
                object->Load(*save);
            }
            actor->DoneActor();
            // The fixture's list holds a second reference. It is removed while the pointer can
            // still be compared, so clearing the local one afterwards lets go of the actor before
            // the next case begins.
            std::erase_if(actors, [&](const v3d_FrmActorPtr& held) { return held.Get() == actor.Get(); });
            actor = nullptr;
        }
    }
}

}  // namespace
