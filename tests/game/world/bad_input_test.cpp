// The game object module's world actors are made by their names through the dispatcher; given broken
// configuration each reports every fault at its place in the file and goes on working: steps,
// commands in every slot with odd arguments, saving and loading damaged saves, dumps and tear-down.
#include <limits>
#include <string>
#include <string_view>

#include "app/game/modules.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/light_source.h"
#include "game/world/lighting_volume.h"
#include "game/world/save_game_manager.h"
#include "game/world/variable_init.h"
#include "support/config_reports.h"
#include "world_fixture.h"

namespace {

// Pairs a world actor's type, without its module prefix, with configuration text that parses but
// should not satisfy the actor.
struct BadInputCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
};

// Has a row for each of the seven names that EveryWorldNameMakesItsActor checks. In some rows a
// number stands in for text, as in name 3; in others text stands in for a number, as in range
// "far".
const BadInputCase kCases[] = {
    {"objectmanager", "name 3"},
    {"gamestate", "name 1.5"},
    {"variableinit", "id \"door\" variable_value 1"},
    {"levelmanager",
     "name \"lm\" target \"world\" delayed_load_cmd \"d\" instant_load_cmd \"i\" "
     "levels { name \"x\" id 1.5 param 3 locenum \"halde\" }"},
    {"savegamemanager", "name \"sgm\" version \"three\" allowed_versions \"3\" actors_paths 5"},
    {"lighting", "name \"lighting\" res 5"},
    {"lightsource", "id 100400 state 3 range \"far\""},
};

class WorldBadInputTest : public WorldTest {
protected:
    WorldBadInputTest() {
        // The module has to be admitted before any "mod_engobj_zantor." type can be created. The
        // errors are cleared last, so nothing reported during set-up counts against a test.
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        AddObject(100001, "value 4");
        rec.errors.clear();
    }

    // Drives one actor through its whole life, ending with DoneActor, so the caller must not use
    // the actor afterwards. It checks nothing itself: the caller reads the recorded errors, and a
    // crash fails the run.
    void Survive(const v3d_FrmActorPtr& actor) {
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        for (const char* cmd : {"start", "stop", "bogus", ""}) actor->call("t", nullptr, cmd);
        // Sends 6 commands with 7 arguments each, 42 calls. The arguments cover a missing
        // separator, an empty side, one separator too many, a number beyond float range (1e999)
        // and one below the 32-bit int range (-99999999999).
        for (const char* cmd : {"gamestate_select", "gamestate_set", "setstr", "setfloat", "setint", "setbool"})
            for (const char* arg : {"", "|", "a|", "|b", "a|b|c", "x|1e999", "y|-99999999999"})
                actor->callStr("t", nullptr, cmd, arg);
        actor->callInt("t", nullptr, "gamestate_set", std::numeric_limits<int>::min());
        for (const char* cmd : {"activate_level", "activate_levelid"}) actor->callInt("t", nullptr, cmd, -1);
        actor->callStr("t", nullptr, "set_desc_id", "");
        actor->callFloat("t", nullptr, "gamestate_set", std::numeric_limits<float>::quiet_NaN());
        // Asks the same state through each return kind, after the calls above have tried to set it
        // with an extreme int and a NaN.
        actor->intCall("t", nullptr, "gamestate_get");
        actor->floatCall("t", nullptr, "gamestate_get");
        actor->strCall("t", nullptr, "gamestate_get");
        actor->actorCall("t", nullptr, "gamestate_get_ptr");
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
        // Fills the save from the actor itself, so the loop below also loads a record the actor
        // wrote.
        actor->callObj("t", nullptr, "save", save.Get());
        // The records have a fractional id, no fields, a text id and, for the existing object
        // 100001, text as its value. Bare values follow where records belong, then lists whose
        // entries lack a name or a value.
        const v3d_CUtilPtr<world::SaveGame> damaged = new world::SaveGame(
            Chunk("objects { id 1.5 } { } { id \"x\" value 2 } { id 100001 value \"v\" } true 1.5 false \"x\" "
                  "idint 7 bools { name 1 } ints { value 2 } floats { name 3 value \"v\" } strings { }"),
            1);
        // The four arguments are null, the actor's own save, the damaged save and an object that
        // is no save at all. Loading comes before saving, so the damaged content is read before
        // the actor writes into it.
        for (v3d_CCompObj* arg : {static_cast<v3d_CCompObj*>(nullptr), static_cast<v3d_CCompObj*>(save.Get()),
                                  static_cast<v3d_CCompObj*>(damaged.Get()), static_cast<v3d_CCompObj*>(env.Get())}) {
            actor->callObj("t", nullptr, "load", arg);
            actor->callObj("t", nullptr, "save", arg);
        }
        v3d_FrmLines lines;
        actor->DumpInfo(lines);
        // Steps again, because a bad value taken in by a load may only do harm in a later frame.
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        actor->DoneActor();
    }
};

TEST_F(WorldBadInputTest, EveryWorldNameMakesItsActor) {
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The first two rows
        // compare with Find(), so the actor made must be the very one the rest of the world looks
        // up; the others check only the class.
        bool (*isRight)(v3d_CFrmActor*);
    } expected[] = {
        {"objectmanager", [](v3d_CFrmActor* a) { return a == world::ObjectManager::Find(); }},
        {"gamestate", [](v3d_CFrmActor* a) { return a == world::GameState::Find(); }},
        {"variableinit", [](v3d_CFrmActor* a) { return dynamic_cast<world::VariableInit*>(a) != nullptr; }},
        {"levelmanager", [](v3d_CFrmActor* a) { return dynamic_cast<world::LevelManager*>(a) != nullptr; }},
        {"savegamemanager", [](v3d_CFrmActor* a) { return dynamic_cast<world::SaveGameManager*>(a) != nullptr; }},
        {"lighting", [](v3d_CFrmActor* a) { return dynamic_cast<world::LightingActor*>(a) != nullptr; }},
        {"lightsource", [](v3d_CFrmActor* a) { return dynamic_cast<world::LightSource*>(a) != nullptr; }},
    };
    for (const auto& e : expected) {
        const v3d_CUtilStr type(std::string("mod_engobj_zantor.") + e.name);
        const v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "made", type, scope.Get(), nullptr);
        EXPECT_TRUE(actor && e.isRight(actor.Get())) << e.name;
    }
}

TEST_F(WorldBadInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    // Each type runs twice, with an empty and with a wrong configuration, which makes 14 actors.
    for (const BadInputCase& c : kCases) {
        const std::string type = std::string("mod_engobj_zantor.") + c.type;
        const struct {
            const char* what;
            const char* config;
            std::string_view code;
        } configs[] = {
            {"empty", "", "util/quilm/util_qlm_extract.field_not_found"},
            {"wrong kind", c.wrongKind, "util/quilm/util_qlm_access."},
        };
        for (const auto& config : configs) {
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(type.c_str(), config.config, c.type);
            // A failed assertion leaves the whole test, so the later types are then not tried.
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            ExpectConfigReports(rec, config.code, std::string(c.type) + " " + config.what);
            // The configuration reports have been checked by now; clearing them leaves only what
            // Survive causes.
            rec.errors.clear();
            Survive(actor);
            // Unknown commands are the one fault allowed here, since Survive sends every actor
            // commands meant for others. No report at all passes too.
            for (const auto& e : rec.errors)
                EXPECT_EQ(e.msg.m_Code, "frm/actor/frm_actor_.unknown_cmd") << c.type << ": " << e.msg.FormatText();
        }
    }
}

}  // namespace
