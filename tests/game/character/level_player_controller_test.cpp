// The player's controller: switching the main character, its save record, the skip request, the
// notice icons' timing, moving the player and quitting.
#include "game/character/level_player_controller.h"

#include "game/base/globals.h"
#include "game/character/character_fixture.h"
#include "platform/key_state.h"

namespace {

/// The input delegate: keeps the target it is given and answers it, logging what it is sent.
class Deleg final : public v3d_CFrmActor {
public:
    // Each command is logged with the name of its parameter, but set_deleg_target alone changes
    // the target. The leading "deleg " is the prefix that Delegation() filters on, so a changed
    // log format would drop these lines from the expected lists.
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "set_deleg_target") target = param;
        CallLog().push_back("deleg callActor " + std::string(cmd.GetChars()) + " " +
                            std::string(v3d_FrmGetActorName(param).View()));
    }
    // Answers the stored target to get_deleg_target and null to other commands. Queries are not
    // logged, so the expected call lists hold the controller's orders to the delegate and not its
    // questions.
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        return cmd == "get_deleg_target" ? target.Get() : nullptr;
    }
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CFrmAdminEntry entry;
};

/// The story as the notices ask it.
class UnreadStory final : public base::StoryPort {
public:
    bool HasUnreadMessage() override { return message; }
    bool HasUnreadJournalEntry() override { return journal; }
    bool message = false;
    bool journal = false;
};

/// The inventory display as the controller feeds it.
class ShownInventory final : public base::InventoryDisplayPort {
public:
    void SetInventory(v3d_CFrmActor* inventory) override { shown.push_back(inventory); }
    // Gains one entry per SetInventory call, null included, so a test checks both which actor was
    // shown and how often.
    std::vector<v3d_CFrmActor*> shown;
};

// The controller is declared last, so the fixture lets go of it first, while the story, the
// inventory display and the delegate still exist. The two ports are already cleared by then, in
// the destructor's body.
class ControllerTest : public CharacterTest {
protected:
    ControllerTest() {
        deleg = new Deleg;
        deleg->SetEnv(env.Get());
        deleg->SetName("the_deleg");
        // Registered under the same name that the controller's configuration gives as
        // character_deleg, and before the controller is made.
        scope->Register("fixture", deleg->entry, "the_deleg", deleg.Get());
        // The ports are given the addresses of fixture members, so the destructor has to take the
        // same pointers out again before those members die.
        base::GamePort<base::StoryPort>::Set(&story);
        base::GamePort<base::InventoryDisplayPort>::Set(&inventory);
        controller = MakeController("new_main_char");
    }
    ~ControllerTest() override {
        base::GamePort<base::StoryPort>::Clear(&story);
        base::GamePort<base::InventoryDisplayPort>::Clear(&inventory);
        // Key state lives outside the fixture; without the reset, a key noted as down in one test
        // could still be down in the next.
        platform::ResetKeyState();
    }
    // The notice becomes new_main_char_notify_cmd in the configuration. With "new_main_char", a
    // switch ends in the log line "local callActor lpc new_main_char ptr".
    v3d_CUtilPtr<character::LevelPlayerController> MakeController(const char* notice) {
        return MakeAs<character::LevelPlayerController>(
            "mod_engobj_zantor.levelplayercontroller",
            std::string("name \"lpc\" local_deleg_name \"local\" character_deleg "
                        "\"the_deleg\" new_main_char_notify_cmd \"") +
                notice + "\"",
            "lpc");
    }
    /// The calls of the delegate, the capsule, the combat actor and the local delegate, in order.
    std::vector<std::string> Delegation() {
        std::vector<std::string> out;
        for (const std::string& line : CallLog()) {
            // The trailing space makes each prefix match a whole word, and no line can start with
            // two of them, so a line is copied at most once.
            for (const char* who : {"deleg ", "capsule ", "combat ", "local "}) {
                if (line.starts_with(who)) out.push_back(line);
            }
        }
        // Emptying the log makes the next call return just what was logged after this one.
        CallLog().clear();
        return out;
    }

    v3d_CUtilPtr<Deleg> deleg;
    UnreadStory story;
    ShownInventory inventory;
    v3d_CUtilPtr<character::LevelPlayerController> controller;
};

// Checks the order of the hand-over as well as its result: the delegate gets its target, the
// capsule learns its delegate, the character stops being an NPC, and the local delegate is told
// last.
TEST_F(ControllerTest, SettingTheMainCharacterRepointsTheInputAndMakesItThePlayer) {
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(character::LevelPlayerController::GetCurrent(), controller.Get());
    const auto hero = FullCharacter(100401, "inventory_actor \"criteria\"");
    // Drops what building the character logged, so the list below starts at the switch.
    CallLog().clear();
    controller->callActor("t", nullptr, "set_main_char", hero.Get());
    EXPECT_EQ(Delegation(), (std::vector<std::string>{
                                "deleg callActor set_deleg_target capsule",
                                "capsule callActor lpc set_levelplayer_deleg_target ptr",
                                "combat call lpc set_npc_off",
                                "local callActor lpc new_main_char ptr",
                            }));
    EXPECT_EQ(controller->GetMainChar(), hero.Get());
    EXPECT_EQ(deleg->target.Get(), scope->FindActor("capsule"));
    EXPECT_EQ(base::MainCharacter().GetMainCharacter(), hero.Get());
    EXPECT_FALSE(hero->GetMotionServer()->IsNpc());
    EXPECT_TRUE(hero->GetMotionServer()->IsLookAtNear());
    EXPECT_EQ(inventory.shown, std::vector<v3d_CFrmActor*>{scope->FindActor("criteria")});

    // The same character again: released, then the player once more.
    controller->callActor("t", nullptr, "set_main_char", hero.Get());
    // The release shows as the capsule's null and set_npc_on. Since set_npc_off comes after
    // set_npc_on, the character ends as the player; the other way round it would be left an NPC.
    EXPECT_EQ(Delegation(), (std::vector<std::string>{
                                "capsule callActor lpc set_levelplayer_deleg_target null",
                                "deleg callActor set_deleg_target capsule",
                                "capsule callActor lpc set_levelplayer_deleg_target ptr",
                                "combat call lpc set_npc_on",
                                "combat call lpc set_npc_off",
                                "local callActor lpc new_main_char ptr",
                            }));
    EXPECT_FALSE(hero->GetMotionServer()->IsNpc());
}

TEST_F(ControllerTest, TheOldMainCharacterBecomesAnNpcAndAnActorThatIsNoCharacterChangesNothing) {
    const auto hero = FullCharacter(100401);
    const auto other = FullCharacter(100402);
    controller->SetMainChar(hero.Get());
    controller->SetMainChar(other.Get());
    EXPECT_TRUE(hero->GetMotionServer()->IsNpc());
    EXPECT_FALSE(hero->GetMotionServer()->IsLookAtNear());
    EXPECT_FALSE(other->GetMotionServer()->IsNpc());
    rec.errors.clear();
    CallLog().clear();
    // "criteria" is a registered actor but no character: the switch reports one error and keeps
    // the old main character, yet the local delegate still gets its notice.
    controller->callActor("t", nullptr, "set_main_char", scope->FindActor("criteria"));
    EXPECT_EQ(Codes(), std::vector<std::string>{"LevelPlayerController::SetMainChar"});
    EXPECT_EQ(controller->GetMainChar(), other.Get());
    EXPECT_EQ(Delegation(), std::vector<std::string>{"local callActor lpc new_main_char ptr"})
        << "the notice still names the main character";
    controller->callActor("t", nullptr, "set_main_char", nullptr);
    EXPECT_EQ(controller->GetMainChar(), other.Get());
}

TEST_F(ControllerTest, TheMainCharacterIsFreeOnlyWithItsWalkArrivedAndOffPathsAndExtraActions) {
    EXPECT_FALSE(base::MainCharacter().IsMainCharacterFree()) << "no main character";
    HeldPos("bare_pos", "bare");
    // This character has a position but no motion manager, so there is no walk that could keep it
    // busy.
    const auto bare = MakeCharacter(CharacterConfig(100405, "bare_pos"));
    controller->SetMainChar(bare.Get());
    EXPECT_TRUE(base::MainCharacter().IsMainCharacterFree()) << "no motion manager";
    const auto hero = FullCharacter(100401);
    controller->SetMainChar(hero.Get());
    // With a motion manager the movement type decides: 1 and 3 mean busy, while 0, 2 and 5 leave
    // the character free.
    const struct {
        int type;
        bool free;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {5, true}};
    for (const auto& c : cases) {
        hero->GetMotionServer()->SetMovementType(c.type);
        EXPECT_EQ(base::MainCharacter().IsMainCharacterFree(), c.free) << c.type;
    }
}

TEST_F(ControllerTest, TheSaveNamesTheMainCharacterAndALoadSwitchesOnlyToAnotherRegisteredOne) {
    v3d_CUtilPtr<world::SaveGame> empty = new world::SaveGame(1);
    controller->Save(*empty);
    // A preset that the save cannot hold: reading back the empty text then proves that the field
    // was written, not that the read left the variable alone.
    v3d_CUtilStr name("unset");
    EXPECT_TRUE(empty->ReadStr("mainchar", name));
    EXPECT_EQ(name, "") << "no main character: the empty text";
    EXPECT_NE(empty->ReadChunk("guirender"), nullptr);

    const auto hero = FullCharacter(100401);
    const auto other = FullCharacter(100402);
    controller->SetMainChar(hero.Get());
    v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    controller->Save(*saved);
    EXPECT_TRUE(saved->ReadStr("mainchar", name));
    EXPECT_EQ(name, "100401");

    CallLog().clear();
    // The saved id 100401 is still the main character, so the load must not go through the release
    // and hand-over that set_main_char performs for the same character.
    controller->Load(*saved);
    EXPECT_EQ(Delegation(), std::vector<std::string>{}) << "the current one: nothing happens";
    controller->SetMainChar(other.Get());
    controller->Load(*saved);
    EXPECT_EQ(controller->GetMainChar(), hero.Get());
    rec.errors.clear();
    controller->Load(*Saved("mainchar \"100777\""));
    controller->Load(*empty);
    EXPECT_EQ(controller->GetMainChar(), hero.Get());
    EXPECT_EQ(rec.ErrorCount(), 0) << "an id that names nothing changes nothing, silently";
    controller->Load(*Saved("mainchar 5"));
    EXPECT_EQ(controller->GetMainChar(), hero.Get()) << "a field of the wrong kind counts as absent";
}

TEST_F(ControllerTest, SkipRequestsLastOneFrameAndKeysCountOnlyInTheMenuLevel) {
    controller->call("t", nullptr, "skip_command");
    EXPECT_TRUE(controller->IsSkipRequested());
    // The frame step itself ends the request, so whoever wants to see it has to ask before the
    // next Action.
    controller->Action(0.02f);
    EXPECT_FALSE(controller->IsSkipRequested()) << "until the next frame step";

    platform::NoteKeyState(27, true);
    controller->Action(0.02f);
    EXPECT_FALSE(controller->IsSkipRequested()) << "Escape outside the menu level";
    // The key is still down from before; just the level flag changes between the two steps, so the
    // flag alone makes Escape count.
    base::Globals().menuLevel = true;
    controller->Action(0.02f);
    EXPECT_TRUE(controller->IsSkipRequested());
    platform::NoteKeyState(27, false);
    controller->Action(0.02f);
    EXPECT_FALSE(controller->IsSkipRequested());

    // The count falls by one per step and stops at 1, not 0: from 3 it reads 2, 1, 1, 1.
    controller->SetSkipPromptFrames(3);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        controller->Action(0.02f);
        frames.push_back(controller->GetSkipPromptFrames());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 1, 1, 1}));
}

TEST_F(ControllerTest, TheIconsBlinkWhileTheirNoticeRunsForEightSecondsOfFreePlay) {
    const auto hero = FullCharacter(550869452);
    controller->SetMainChar(hero.Get());
    base::Globals().activeWorld = 1;
    story.message = true;
    story.journal = true;
    // Blink values at 0.6, 1.2 and 1.8: 0.6, then mirrored 0.8 and 0.2.
    const float blinks[] = {0.6f, 0.8f, 0.2f};
    // Each step of 0.3 moves the blink value by twice that, 0.6. Above 1 the alpha is 2 minus the
    // value, so 1.2 gives 0.8 and 1.8 gives 0.2.
    for (const float blink : blinks) {
        controller->Action(0.3f);
        EXPECT_NEAR(controller->GetMessageIcon()->GetAlpha(), blink, 1e-5f);
        EXPECT_NEAR(controller->GetJournalIcon()->GetAlpha(), blink, 1e-5f);
    }
    EXPECT_NEAR(controller->GetMessageIconTime(), 0.9f, 1e-5f);
    // Forty steps add 12 to the 0.9 already run. The journal time stops at the first step past 8:
    // 26 steps make 7.8, the 27th makes 8.1. The wider tolerance allows for rounding summed over
    // the steps.
    for (int i = 0; i < 40; ++i) controller->Action(0.3f);
    EXPECT_NEAR(controller->GetMessageIconTime(), 12.9f, 1e-3f) << "the message time runs on";
    EXPECT_NEAR(controller->GetJournalIconTime(), 8.1f, 1e-3f) << "the journal time stops with its icon";
    controller->RestartJournalNotice();
    controller->RestartMessageNotice();
    EXPECT_EQ(controller->GetJournalIconTime(), 0.0f);
    EXPECT_EQ(controller->GetMessageIconTime(), 0.0f);

    base::Globals().pause.PlayerPause = true;
    const float blinkTime = controller->GetBlinkTime();
    controller->Action(0.3f);
    EXPECT_EQ(controller->GetBlinkTime(), blinkTime) << "paused, the blink stands";
}

TEST_F(ControllerTest, LevelChangeReadyClearsTheTimeAdjustmentAndTheLevelChange) {
    // Both values start away from zero, so the zeros below can come only from the command.
    base::Globals().timeAdjustment = 0.5f;
    base::Globals().frontEnd.levelChange = 2.0f;
    controller->call("t", nullptr, "changelevel_ready");
    EXPECT_EQ(base::Globals().timeAdjustment, 0.0f);
    EXPECT_EQ(base::Globals().frontEnd.levelChange, 0.0f);
}

TEST_F(ControllerTest, ThePlayerIsMovedToANamedActorsPlaceAsAJump) {
    const auto hero = FullCharacter(100401);
    HeldPos("gate", "gate_pos", 0.0f)->SetTransf({{4, 5, 6}, {0, 0, 0, 1}});
    controller->callStr("t", nullptr, "move_player_char", "gate");
    EXPECT_EQ(hero->GetEngPos()->GetTransf().t, (v3d_CUtilVec3<float>{0, 0, 0})) << "no main character: nothing";
    controller->SetMainChar(hero.Get());
    // Taken as a baseline because the position may already have jumped during set-up; the move
    // must add exactly one.
    const int jumps = hero->GetEngPos()->GetJumpCount();
    controller->callStr("t", nullptr, "move_player_char", "gate");
    EXPECT_EQ(hero->GetEngPos()->GetTransf().t, (v3d_CUtilVec3<float>{4, 5, 6}));
    EXPECT_EQ(hero->GetEngPos()->GetJumpCount(), jumps + 1);
    rec.errors.clear();
    controller->callStr("t", nullptr, "move_player_char", "nowhere");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
}

TEST_F(ControllerTest, TheNewestControllerServesUntilItGoes) {
    v3d_CUtilPtr<character::LevelPlayerController> second = MakeController("");
    EXPECT_EQ(character::LevelPlayerController::GetCurrent(), second.Get());
    // Releasing the newest controller leaves none current, although the fixture's first one still
    // exists: an earlier controller does not step back in.
    second = nullptr;
    EXPECT_EQ(character::LevelPlayerController::GetCurrent(), nullptr);
    EXPECT_EQ(base::MainCharacter().GetMainCharacter(), nullptr) << "the port answers its default";
}

using ControllerDeathTest = ControllerTest;

// The suite name ends in DeathTest, which makes googletest run it ahead of the ordinary suites.
TEST_F(ControllerDeathTest, QuitEndsTheProcessAtOnceWithCodeZero) {
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, fixture included, instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The command runs in the child, so the test process survives. ExitedWithCode(0) accepts a
    // normal exit with that code and not an end by a signal.
    EXPECT_EXIT(controller->call("t", nullptr, "quit"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
