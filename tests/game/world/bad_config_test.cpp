// Every actor of the positioned world, given damaged configuration, reports what is wrong with the
// position in the configuration file and then goes through steps, commands, saving, loading and
// tear-down unharmed.

#include <string>

#include "game/world/positions_fixture.h"

namespace {

// One row per actor type. Exercise runs it with an empty chunk, with wrongType and, if refs is
// set, with two different names in place of the marker.
struct BadCase {
    const char* type;
    /// A configuration with a key of the wrong type.
    const char* wrongType;
    /// A configuration in which "$A" stands for the referenced actor, or null.
    const char* refs;
    /// An empty chunk is a valid configuration of the actor.
    bool emptyIsValid = false;
};

// clang-format off
constexpr BadCase kCases[] = {
    {"mod_engobj_zantor.positionregister",  "name 5",                              nullptr},
    {"mod_engobj_zantor.deltatimemodifier", "name 1.5",                            nullptr},
    {"mod_engobj_zantor.windmanager",       "name { }",                            nullptr},
    {"mod_action_zantor.modemanager",       "name 5 extra 1",                      nullptr},
    {"mod_engobj_zantor.modebase",          "id \"door\" mode_actor 3",            "id 100500 mode_actor \"$A\""},
    {"gametest.positioned",                 "id 1.5 selectpos_actor 2",            "id 100501 selectpos_actor \"$A\""},
    {"mod_engobj_zantor.ambient_sound",     "id 100600 wave 5 volume \"loud\"",     nullptr},
    {"mod_engobj_zantor.sound",             "id 100601 wave 5 min_distance \"a\"",  "id 100602 wave \"w.wav\" selectpos_actor \"$A\""},
    {"mod_engobj_zantor.soundmufflervolume", "id 100603 state 5 xsize \"big\"",     "id 100604 state \"$A\""},
    {"mod_engobj_zantor.bookmark",          "id 1.5 selectpos_actor 2",            "id 100502 selectpos_actor \"$A\""},
    {"mod_engobj_zantor.group",             "children 5 activate_now \"yes\"",
     "children { type \"mod_engobj_zantor.initposition\" param { target \"$A\" } special_delta 1 }"},
    {"mod_engobj_zantor.extern",            "res 5 ignore_no_target 2.5",          "res \"a.qlm\" notify_target \"$A\" watch_target \"$A\" watch_cmd \"w\""},
    {"mod_engobj_zantor.createposition",    "name \"cp\" enable 1.5 posrot 1 state 2",
     "name \"cp\" enable 1 posrot 0.0 0.0 0.0 0.0 0.0 0.0 1.0 state \"$A\""},
    {"mod_engobj_zantor.initposition",      "target 5 xpos \"far\"",               "target \"$A\" zrot 1.0"},
    {"mod_engobj_zantor.nullactor",         "name 5",                              nullptr, true},
    {"mod_engobj_zantor.multitexchange",    "entries { actor 5 inst 1.5 tex { } new_tex 2 }", nullptr},
};
// clang-format on

std::string With(const char* text, const char* actor) {
    std::string out(text);
    // The search starts again from the beginning after each replacement, so several markers in one
    // text are all filled in. The name put in must not contain "$A" itself, or the loop would not
    // end.
    for (std::size_t at = out.find("$A"); at != std::string::npos; at = out.find("$A")) out.replace(at, 2, actor);
    return out;
}

class BadConfigTest : public PositionsTest {
protected:
    // Adds the second module on top of what the base fixture provides, because the mode manager's
    // type string begins with "mod_action_zantor".
    BadConfigTest() { disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr); }

    // With reports false an error is allowed but not required. Errors that do occur must still
    // name the configuration file.
    void Exercise(const BadCase& c, const std::string& config, const char* what, bool reports) {
        rec.errors.clear();
        v3d_FrmActorPtr actor = Make(c.type, config, "bad");
        // The actor must exist even when its configuration is damaged. A failure here leaves only
        // this call, and the remaining cases still run.
        ASSERT_TRUE(actor) << c.type << " " << what;
        EXPECT_TRUE(!reports || rec.ErrorCount() > 0) << c.type << " " << what << ": nothing reported";
        for (const auto& e : rec.errors) {
            // The first argument of an error is its position, and its first 7 characters must be
            // the file name "cfg.qlm". An error without that position fails the case even if the
            // actor survives.
            EXPECT_EQ(e.msg.GetArg(0).View().substr(0, 7), "cfg.qlm")
                << c.type << " " << what << ": " << e.msg.m_Code.View() << " at " << e.msg.GetArg(0).View();
        }
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
        // Sends save and load three times: with a real save game, with an object of the wrong type
        // and with null. The actor has to cope with each.
        for (v3d_CCompObj* object : {static_cast<v3d_CCompObj*>(save.Get()), static_cast<v3d_CCompObj*>(pos.Get()),
                                     static_cast<v3d_CCompObj*>(nullptr)}) {
            actor->callObj("t", world.Get(), "save", object);
            actor->callObj("t", world.Get(), "load", object);
        }
        // Every actor gets the same commands whether it knows them or not, so ignoring an unknown
        // command is tested too.
        for (const char* cmd : {"start", "increase_time", "huge_skip", "update"}) actor->call("t", world.Get(), cmd);
        (void)actor->floatCall("t", world.Get(), "get_adjustment");
        (void)actor->objCall("t", world.Get(), "get_modemgr");
        // Actors that are data objects also go through the direct methods, loading from the same
        // save they have just written.
        if (auto* object = dynamic_cast<world::DataObjectBase*>(actor.Get())) {
            object->Update(0.1f);
            object->Save(*save);
            object->Load(*save);
        }
        if (auto* positioned = dynamic_cast<world::PositionBase*>(actor.Get())) {
            positioned->SetTransf(Moved(1, 2, 3));
            v3d_EngTranslQuatf total;
            positioned->GetTotalTransf(total);
        }
        ExerciseActor(*actor);
        // Gives up this reference here, so the tear-down of the actor falls within the case being
        // tested.
        actor = nullptr;
    }
};

TEST_F(BadConfigTest, EveryActorReportsWithThePositionAndSurvives) {
    for (const BadCase& c : kCases) {
        // An empty chunk must be reported unless the row marks it as valid, as the null actor's
        // does.
        Exercise(c, "", "empty chunk", !c.emptyIsValid);
        Exercise(c, c.wrongType, "wrong type", true);
        if (c.refs == nullptr) continue;
        // A name that finds no actor has to be reported. For "liar" below, only survival and the
        // position in any error are required.
        Exercise(c, With(c.refs, "ghost"), "missing actor", true);
        Exercise(c, With(c.refs, "liar"), "wrong actor", false);
    }
}

}  // namespace
