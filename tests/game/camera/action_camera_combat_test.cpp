// The action camera beside a real fight: it is in combat only while the main character's combat
// control fights an opponent that stands on a position actor, and then it swings toward that opponent.
#include <gtest/gtest.h>

#include "game/base/ports.h"
#include "game/camera/action_camera.h"
#include "game/character/combat_fixture.h"
#include "game/world/save_game.h"

namespace {

class TestMainCharacter final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    v3d_CFrmActor* character = nullptr;
};

class ActionCameraCombatTest : public CombatTest {
protected:
    ActionCameraCombatTest() { base::GamePort<base::MainCharacterPort>::Set(&main); }
    ~ActionCameraCombatTest() override { base::GamePort<base::MainCharacterPort>::Clear(&main); }

    /// The character standing on the first fighter's position with its combat control.
    void MakeHero() {
        std::string config = CharacterConfig(100400, "pos1");
        const std::string from = "combat_actor \"combat\"";
        config.replace(config.find(from), from.size(), "combat_actor \"combat1\"");
        hero = MakeCharacter(config);
        main.character = hero.Get();
    }
    /// Whether the saved camera reports combat.
    static bool InCombat(camera::ActionCamera& camera) {
        world::SaveGame save(1);
        camera.Save(save);
        int value = -1;
        EXPECT_TRUE(save.ReadInt("IsInCombat", value));
        return value == 1;
    }

    TestMainCharacter main;
    v3d_CUtilPtr<character::Character> hero;
};

TEST_F(ActionCameraCombatTest, FightingAnOpponentPutsTheCameraInCombatAndTurnsItTowardTheOpponent) {
    Fighter& player = AddFighter("friend", false, 0, 0);
    // The opponent stands off to the player's right.
    Fighter& foe = AddFighter("foe", false, 1.5f, 0.5f, 3.14159265f / 2);
    MakeHero();
    const v3d_CUtilPtr<camera::ActionCamera> camera = MakeAs<camera::ActionCamera>(
        "mod_engobj_zantor.action_camera", "name \"actioncamera\" state \"world\"", "camera");
    made.push_back(camera.Get());
    ASSERT_EQ(rec.ErrorCount(), 0);
    camera->Action(0.1f);
    camera->Action(0.1f);
    EXPECT_FALSE(InCombat(*camera)) << "no fight yet";

    player.combat->call("t", nullptr, "start_combat");
    foe.combat->call("t", nullptr, "start_combat");
    ASSERT_TRUE(StepUntil(player, character::CombatState::Idle));
    Step();
    ASSERT_EQ(player.combat->GetTarget(), foe.combat.Get());
    const v3d_CUtilVec3<float> before = camera->GetOptimalTransf().t;
    for (int i = 0; i < 30; ++i) camera->Action(0.1f);
    EXPECT_TRUE(InCombat(*camera));
    // Turned toward the opponent on the right: the eye went left of where it stood.
    EXPECT_LT(camera->GetOptimalTransf().t.x, before.x - 0.5f);

    // Without the opponent's position actor there is no combat for the camera.
    player.combat->SetTarget(nullptr);
    camera->Action(0.1f);
    EXPECT_FALSE(InCombat(*camera)) << "no target";
    main.character = nullptr;
}

}  // namespace
