// The motion manager made by its name through the dispatcher: given broken configuration it reports
// every fault at its place in the file and goes on working through steps, commands in every slot with
// odd arguments, saves and loads, and tear-down. A damaged saved record is survived.
#include <limits>
#include <string>
#include <string_view>

#include "game/character/motion_fixture.h"
#include "game/world/save_game.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

struct BadDataCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have.
    const char* missingActor;
};

const BadDataCase kCases[] = {
    {"mod_action_zantor.motionmanager",
     "name \"m\" state \"state\" pos_actor \"hero\" navigationpath_actor 3 meta_state_actor \"avatar_metastate\" "
     "retargetsegments { state \"walk\" speed_min 0.0 speed_max 1.0 trigger_up \"fast\" } lookvertical_mode \"look_v\" "
     "lookhorizontal_mode \"look_h\" extraaction_mode \"extra\" move_turn_cap \"quick\"",
     "name \"m\" state \"state\" pos_actor \"ghost\" navigationpath_actor \"nograph\" box_actor \"nobox\" "
     "meta_state_actor \"avatar_metastate\" retargetsegments { state \"walk\" speed_min 0.0 speed_max 1.0 } "
     "modemgr_actor \"nomodes\" lookvertical_mode \"look_v\" lookhorizontal_mode \"look_h\" extraaction_mode \"x\""},
};

class MotionBadDataTest : public MotionTest {
protected:
    MotionBadDataTest() {
        Floor();
        hero = Body("hero", {2, 2, 0});
    }
    void Survive(v3d_CFrmActor& actor) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int step = 0; step < 3; ++step) {
            actor.Action(0.25f);
            actor.call("t", nullptr, "update");
        }
        for (const char* cmd :
             {"update", "enable_turning", "targettype_combat_on", "stop", "drop_target", "set_coll_enable_off",
              "set_coll_enable_on", "set_lookat_near_on", "targettype_combat_off", "", "nosuch"})
            actor.call("t", nullptr, cmd);
        for (const char* arg : {"", "combat", "nosuch"}) actor.callStr("t", nullptr, "set_retarget_mode", arg);
        for (const char* cmd : {"add_motion", "add_direct_motion", "add_raw_motion"}) {
            for (const v3d_FrmTranslQuatf& t :
                 {v3d_FrmTranslQuatf{{nan, 1, 0}, {0, 0, 0, 1}}, v3d_FrmTranslQuatf{{inf, 0, 0}, {0, 0, 0, 0}},
                  v3d_FrmTranslQuatf{{0, 1e30f, 0}, {0, 0, 1, 0}}, v3d_FrmTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}}}) {
                actor.callTranslquatf("t", nullptr, cmd, t);
                actor.Action(0.1f);
                actor.call("t", nullptr, "update");
            }
        }
        for (const char* cmd : {"set_target", "turn_to"}) {
            actor.callActor("t", nullptr, cmd, nullptr);
            actor.callActor("t", nullptr, cmd, stateActor.Get());
            actor.callActor("t", nullptr, cmd, hero.Get());
            actor.Action(0.1f);
            actor.call("t", nullptr, "update");
        }
        actor.vec3fCall("t", nullptr, "get_current_speed");
        actor.floatCall("t", nullptr, "get_lookatangle");
        actor.intCall("t", nullptr, "is_turning");
        actor.objCall("t", nullptr, "get_posobj");
        if (auto* m = dynamic_cast<character::NewMotionManager*>(&actor)) {
            m->WalkTo(hero.Get(), character::FindPathMode::Static, true, true, 1, 2, true, nan, true);
            m->Patrol({nullptr, hero->pos}, nullptr, inf, false, true);
            m->TurnTowards({nan, 0, 0});
            m->Teleport({{nan, 0, 0}, {0, 0, 0, 1}});
            for (int step = 0; step < 5; ++step) {
                m->Action(0.05f);
                m->Update();
            }
            world::SaveGame save(0);
            m->Save(save);
            m->Load(save);
            m->Die();
            m->Revive();
            m->GetRadius();
        }
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        actor.DoneActor();
    }
    v3d_CUtilPtr<HandleActor> hero;
};

TEST_F(MotionBadDataTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadDataCase& c : kCases) {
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
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(c.type, config.config);
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            bool found = false;
            for (const auto& e : rec.errors) {
                const std::string code(e.msg.m_Code.View());
                found = found || code.starts_with(config.code);
                EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
                    << c.type << " " << config.what << ": " << code << " at " << e.msg.GetArg(0).View();
            }
            EXPECT_TRUE(found) << c.type << " " << config.what << " gives no " << config.code;
            Survive(*actor);
        }
    }
}

std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(MotionBadDataTest, ADamagedSavedRecordIsSurvivedAndLoadsOnlyKnownValues) {
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 8, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false));
    for (int i = 0; i < 10; ++i) Frame(*m);
    world::SaveGame saved(0);
    m->Save(saved);
    const std::vector<std::uint8_t> image = Stored(saved.GetChunk());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
        m->Load(world::SaveGame(chunk, 0));
        const int type = m->GetMovementType();
        EXPECT_TRUE(type != 1 && type != 3) << type;
        for (int i = 0; i < 3; ++i) Frame(*m);
        EXPECT_TRUE(hero->pos->GetTransf().IsFinite());
    };
    const MutationReport mutated = RunMutations(image, 31, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
