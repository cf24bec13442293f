// The character: its links, the kind set and the look-up by id, the jump notice, the point it is
// looked at, its clothes, the lip-sync table's names, and saving all of its parts as one record.
#include "game/character/character.h"

#include "game/character/character_fixture.h"
#include "game/focus/focus_field_manager.h"
#include "game/world/load_tree.h"

using focus::AsFocusCharacter;

namespace {

// Each link is set up from a name, either a fixed one such as combat or one ending in the id such
// as meta100401. The links are therefore checked against the scope's own look-up of the same name,
// not merely for being set.
TEST_F(CharacterTest, SetUpWiresTheLinksAndRegistersTheCharacterUnderItsIdAndKind) {
    const auto hero = FullCharacter(100401, "camera_lookat_actor \"\" right_palm_actor \"criteria\"");
    // The text after << is evaluated only when the check fails. By then there is at least one
    // error, so Codes()[0] has an element to read; on success it is not touched.
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(hero->GetCombat(), scope->FindActor("combat"));
    EXPECT_EQ(hero->GetDispatch(), scope->FindActor("dispatch"));
    EXPECT_EQ(hero->GetCapsuleDeleg(), scope->FindActor("capsule"));
    EXPECT_EQ(hero->GetRightPalm(), scope->FindActor("criteria"));
    EXPECT_EQ(hero->GetMetaStates(), scope->FindActor("meta100401"));
    EXPECT_EQ(hero->GetMotionServer(), scope->FindActor("motion100401"));
    EXPECT_EQ(hero->GetNameId(), 100900);
    // Set-up leaves this value at 1. The save tests further down find 2 after a Load, so the two
    // numbers together show that loading asks for a rebuild of its own.
    EXPECT_EQ(hero->GetLipSyncRebuild(), 1);
    EXPECT_EQ(world::ObjectManager::Get()->GetObjectsOfKind("Character").GetCount(), 1);
    // Looking the character up by its id and asking it through the slot call must both give the
    // very object that was made, so the pointers are compared.
    EXPECT_EQ(character::Character::FindCharacter(nullptr, 100401), hero.Get());
    EXPECT_EQ(hero->objCall("t", nullptr, "get_character_obj").Get(), hero.Get());

    // Another kind of object under an id is no character, silently; an unknown id is reported.
    Positioned(100402, "");
    // Positioned may have reported something while making its object. Clearing the list here
    // leaves only what the two look-ups below report.
    rec.errors.clear();
    EXPECT_EQ(character::Character::FindCharacter(nullptr, 100402), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // The code list is compared whole, so the unknown id must add exactly one report, and the
    // silent look-up before it must have added none.
    EXPECT_EQ(character::Character::FindCharacter(nullptr, 100499), nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"ObjectManager::GetObjectReportError"});
}

// IsFreeToAct depends on two things, the movement type and whether a walk is under way. Each is
// varied while the other is held in a state that counts as free, so a false answer can be put down
// to one cause.
TEST_F(CharacterTest, TheFocusFindsTheCharacterFreeOnlyWithItsWalkArrivedAndOffPathsAndExtraActions) {
    const auto hero = FullCharacter(100401);
    focus::FocusCharacter* focus = AsFocusCharacter(hero.Get());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(AsFocusCharacter(scope->FindActor("combat")), nullptr);
    EXPECT_EQ(focus->GetMetaStateEngine(), hero->GetMetaStates());
    EXPECT_EQ(focus->GetMotionActor(), hero->GetMotionServer());
    character::NewMotionManager& motion = *hero->GetMotionServer();
    const struct {
        int type;
        // The answer expected from IsFreeToAct while the motion manager has that movement type and
        // no walk is running.
        bool free;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {5, true}};
    // The manager is reused from row to row, so each row must set its own type. Types 1 and 3 are
    // the ones here that bind the character; 0, 2 and 5 leave it free.
    for (const auto& c : cases) {
        motion.SetMovementType(c.type);
        EXPECT_EQ(focus->IsFreeToAct(), c.free) << c.type;
    }
    // Type 0 was free in the table, so the false answer below can only come from the walk that is
    // started next.
    motion.SetMovementType(0);
    motion.GetMoveTo().Start(hero->GetEngPos().Get(), {{5, 0, 0}, {0, 0, 0, 1}}, 0, character::FindPathMode::None);
    EXPECT_FALSE(focus->IsFreeToAct()) << "walking to a goal";
    // Stopping the walk is enough to be free again, without arriving at the goal 5 units away.
    motion.GetMoveTo().Stop();
    EXPECT_TRUE(focus->IsFreeToAct());

    // Each value is first moved off its resting value. Otherwise the checks after HaltMotion would
    // hold even if it did nothing.
    motion.SetTurningEnabled(true);
    motion.SetPendingTurn(1.0f);
    motion.SetLookAngleH(0.5f);
    motion.SetMotion({{1, 2, 3}, {0, 0, 0, 1}});
    motion.SetDirectMotion({{1, 0, 0}, {0, 0, 1, 0}});
    focus->HaltMotion();
    // The rotation here is four zeros, not the identity {0, 0, 0, 1}. HaltMotion clears both
    // motions to this value, and a comparison with an identity transform would fail.
    const v3d_EngTranslQuatf zero{{0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_FALSE(motion.IsTurningEnabled());
    EXPECT_EQ(motion.GetPendingTurn(), 0.0f);
    EXPECT_EQ(motion.GetLookAngleH(), 0.0f);
    EXPECT_EQ(motion.GetMotion(), zero);
    EXPECT_EQ(motion.GetDirectMotion(), zero);

    HeldPos("bare_pos", "bare");
    // This character is built from the plain configuration and has no motion manager. Both calls
    // must cope with the missing link: it counts as free to act, and halting it does nothing.
    const auto bare = MakeCharacter(CharacterConfig(100405, "bare_pos"));
    EXPECT_TRUE(AsFocusCharacter(bare.Get())->IsFreeToAct()) << "without a motion manager";
    AsFocusCharacter(bare.Get())->HaltMotion();
    EXPECT_EQ(AsFocusCharacter(bare.Get())->GetMotionActor(), nullptr);
}

TEST_F(CharacterTest, ACharacterIsAFocusableObjectOfTheFocusField) {
    // The focus field manager is made before the character, whose configuration names it. Keeping
    // it in made holds it for the whole test.
    made.push_back(Make("mod_engobj_zantor.focusfieldmanager",
                        R"(name "focusfield" focusmesh "" state "world" viewportname "" near_focus 10.0 near_angle 2.0
                           near_field_over 2.0 near_field_under 1.0 far_focus 20.0 far_angle 2.0
                           far_field_over 2.0 far_field_under 1.0 lookat_delay 2.0 lookat_delay_rand 0.0
                           lookat_ignore_time 5.0)",
                        "focusfield"));
    // From here the error list covers only the making of the character, which is what the check on
    // the count below is about.
    rec.errors.clear();
    std::string config = CharacterConfig(100401, "pos_hero");
    // The 20 is the length of the text being replaced: 17 letters, a space and two quotes. If the
    // configuration stops containing that text, find gives npos and replace throws, so the test
    // cannot go on with an unchanged configuration.
    config.replace(config.find("focusfieldmanager \"\""), 20, "focusfieldmanager \"focusfield\"");
    HeldPos("pos_hero", "hero");
    const auto hero = MakeCharacter(config);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    EXPECT_TRUE(focus::FocusFieldManager::GetInstance()->IsRegistered(hero.Get()));
    // The call goes through the base pointer, as the focus field would make it, and must still
    // reach the character's override.
    focus::FocusBase* focusable = hero.Get();
    EXPECT_EQ(focusable->GetFocusPos().Get(), hero->GetEngPos().Get()) << "the character's own answer";
    // The character is ended while the focus field manager held in made still exists.
    hero->DoneActor();
}

// Three cases are taken in turn: no controller, a controller without a main character, and one
// that has been given the hero. Only the middle one is an error.
TEST_F(CharacterTest, ANegativeIdIsTheMainCharacterAndItsAbsenceIsReported) {
    const auto hero = FullCharacter(100401);
    rec.errors.clear();
    // The hero exists under its own id but is not found here: a negative id asks the controller,
    // and there is none yet.
    EXPECT_EQ(character::Character::FindCharacter(nullptr, -1), nullptr) << "no controller: none, silently";
    EXPECT_EQ(rec.ErrorCount(), 0);
    const auto controller = MakeAs<character::LevelPlayerController>(
        "mod_engobj_zantor.levelplayercontroller",
        "name \"lpc\" local_deleg_name \"local\" character_deleg \"deleg\" new_main_char_notify_cmd \"\"", "lpc");
    // Using -5 here and -1 elsewhere shows that the sign decides, not one special number.
    EXPECT_EQ(character::Character::FindCharacter(nullptr, -5), nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"LevelPlayerController::GetMainCharacterReportError"});
    // From now on the negative id resolves to the hero, although the hero is registered under
    // 100401.
    controller->SetMainChar(hero.Get());
    EXPECT_EQ(character::Character::FindCharacter(nullptr, -1), hero.Get());
    controller->DoneActor();
}

// The character compares the jump count of its position with what it last saw. The first frame
// counts as a change, so one message goes out before any jump has happened.
TEST_F(CharacterTest, TheFirstFrameAndEachJumpSendTheJumpMessageOnce) {
    const auto hero = FullCharacter(100401);
    // Making the character may already have called the dispatch probe, so the log is emptied
    // before the frames are counted.
    CallLog().clear();
    for (int frame = 0; frame < 3; ++frame) hero->Action(0.02f);
    EXPECT_EQ(CallsOf("dispatch"), std::vector<std::string>{"call jumped"}) << "although it never jumped";
    hero->GetEngPos()->IncJumpCount();
    // Two frames follow a single jump, so a message sent on both would show up as a second entry.
    hero->Action(0.02f);
    hero->Action(0.02f);
    // The list holds one call again although the check above had already seen one: CallsOf takes
    // the calls it returns out of the log, so each check sees only what came since the last.
    EXPECT_EQ(CallsOf("dispatch"), std::vector<std::string>{"call jumped"});
}

TEST_F(CharacterTest, WithoutLookAtActorOrSkeletonTheCharacterIsLookedAtAtItsOwnPosition) {
    const auto hero = FullCharacter(100401);
    ASSERT_TRUE(hero->GetEngPos());
    // GetFocusPos always has to give some position here, so it falls back to the character's own
    // when nothing better is configured.
    EXPECT_EQ(hero->GetFocusPos().Get(), hero->GetEngPos().Get());
    EXPECT_EQ(hero->GetFocusPoint(), hero->GetEngPos().Get()) << "a skeleton without position gives its own";

    v3d_CEngPos* eyes = HeldPos("eyes_pos", "eyes", 1.7f);
    // The configuration names the actor, eyes_pos, while the result compared is the position that
    // actor holds.
    const auto other = FullCharacter(100403, "camera_lookat_actor \"eyes_pos\"");
    EXPECT_EQ(other->GetFocusPos().Get(), eyes) << "a position actor to look at wins";
    // The actor called criteria does exist, so this is not a failed look-up. It simply holds no
    // position, and the character's own is used instead.
    const auto plain = FullCharacter(100404, "camera_lookat_actor \"criteria\"");
    EXPECT_EQ(plain->GetFocusPos().Get(), plain->GetEngPos().Get()) << "an actor that is no position actor counts not";
}

// Meshes are switched through slot calls to the actor of that name. The probes record those calls,
// which shows both the switching and its order.
TEST_F(CharacterTest, ShowingAMeshHidesTheOldOneAndAnUnknownMeshIsReportedAndLeavesItHidden) {
    AddProbe("coat");
    AddProbe("cloak");
    const auto hero = FullCharacter(100401, "");
    CallLog().clear();
    hero->ShowMesh(v3d_CUtilStr("coat"));
    // The position has to be selected before it is switched, because the second call names no
    // target and acts on the selection.
    EXPECT_EQ(CallsOf("coat"), (std::vector<std::string>{"callStr select_pos scene_root", "call set_pos_enable_on"}));
    hero->ShowMesh(v3d_CUtilStr("cloak"));
    // The selection is made afresh before hiding, so hiding does not rely on what was selected
    // when the coat was shown.
    EXPECT_EQ(CallsOf("coat"), (std::vector<std::string>{"callStr select_pos scene_root", "call set_pos_enable_off"}));
    EXPECT_EQ(CallsOf("cloak"), (std::vector<std::string>{"callStr select_pos scene_root", "call set_pos_enable_on"}));
    rec.errors.clear();
    hero->ShowMesh(v3d_CUtilStr("ghost"));
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    // The old mesh is switched off even though the new name leads nowhere, so after a failed
    // change no mesh is showing.
    EXPECT_EQ(CallsOf("cloak"), (std::vector<std::string>{"callStr select_pos scene_root", "call set_pos_enable_off"}));
    // The name still says cloak while the cloak is hidden. Code that reads GetShownMesh gets the
    // last mesh that was found, not proof that it is visible.
    EXPECT_EQ(hero->GetShownMesh(), "cloak") << "the shown name stays";
}

TEST_F(CharacterTest, ASoundVolumeReachesTheCharacterSoundThroughTheCharacter) {
    HeldPos("sound_pos", "sound_at");
    made.push_back(
        Make("mod_engobj_zantor.character_sound", "name \"hero_sound\" selectpos_actor \"sound_pos\"", "hero_sound"));
    HeldPos("cave_pos", "cave_at");
    // The slot number 2 is what the hero's sound must report once the hero has entered this
    // volume.
    const v3d_FrmActorPtr cave =
        Make("mod_engobj_zantor.sound_volume", "id 100420 selectpos_actor \"cave_pos\" env_slot 2", "cave");
    made.push_back(cave);
    const auto hero = FullCharacter(100401, "character_sound \"hero_sound\"");
    // This character has no sound actor, so the volume's messages find nothing to act on and must
    // be let through quietly.
    const auto mute = FullCharacter(100402);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    ASSERT_NE(hero->GetCharacterSound(), nullptr);
    // The volume learns who entered from the sender, so the hero is passed as the second argument.
    cave->call("t", hero.Get(), "volume_enter");
    EXPECT_EQ(hero->GetCharacterSound()->GetEnvironmentSlot(), 2);
    // The hero is still inside while the other one enters and leaves, so the two visits overlap
    // and the hero's own leaving comes last.
    cave->call("t", mute.Get(), "volume_enter");
    cave->call("t", mute.Get(), "volume_leave");
    cave->call("t", hero.Get(), "volume_leave");
    EXPECT_EQ(hero->GetCharacterSound()->GetSoundVolumes().GetVolumes().size(), 0u);

    // The character's record of the sound is its event players; a load starts the sound afresh.
    cave->call("t", hero.Get(), "volume_enter");
    // The hero is inside the volume again at this point, so the list that is empty after loading
    // was not empty before it.
    v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    hero->Save(*saved);
    ASSERT_NE(saved->ReadChunk("character_sound"), nullptr);
    hero->Load(*saved);
    EXPECT_EQ(hero->GetCharacterSound()->GetSoundVolumes().GetVolumes().size(), 0u) << "reset before loading";
}

// The skeleton is shown on an instance, and the instance's id must lead back to the character.
// Something that only knows the instance can find its owner that way.
TEST_F(CharacterTest, TheCharacterOwnsTheInstancesItsSkeletonIsShownOn) {
    const v3d_FrmActorPtr skel =
        Make("mod_action_zantor.boneskel_extended",
             "name \"hero_skel\" state \"world\" box_actor \"\" ik_offset 0.02 ik_actor \"\" posgen \"gskel\" "
             "avatar_dispatch \"\" inst { inst_actor \"liar\" inst_names \"body\" }",
             "hero_skel");
    made.push_back(skel);
    // Anything reported while the skeleton was made is dropped, so the count below speaks for the
    // character alone.
    rec.errors.clear();
    const auto hero = FullCharacter(100401, "boneskel_actor \"hero_skel\"");
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    EXPECT_EQ(hero->GetSkeleton(), skel.Get());
    EXPECT_EQ(world::PositionBase::FromInstanceId(inst->GetId()), hero.Get());
    // With a real skeleton the focus point depends on its bones, so it can be null. GetFocusPos
    // hides this by falling back to the character's position, as the next line shows.
    EXPECT_EQ(hero->GetFocusPoint(), nullptr) << "a skeleton without a \"_head\" bone gives no focus point";
    EXPECT_EQ(hero->GetFocusPos().Get(), hero->GetEngPos().Get());
}

// The rows show the rules by their differences. Text before lipsync_ is ignored, the marker must
// be in lower case, and extra text after a known group is tolerated, so m-b-p-x still gives 8. A
// second marker after w turns the 12 of a_lipsync_w into -1.
TEST_F(CharacterTest, LipSyncPackagesMapToTheirVisemeIndices) {
    const struct {
        const char* package;
        int index;
    } cases[] = {
        {"hero_lipsync_mouth closed", 1},
        {"lipsync_aa-ao-ow", 2},
        {"lipsync_m-b-p", 8},
        {"lipsync_m-b-p-x", 8},
        {"lipsync_closed", 13},
        {"lipsync_x", -1},
        {"lipsync_", -1},
        {"lipsync_nothing", -1},
        {"aa-ao-ow", -1},
        {"a_lipsync_w", 12},
        {"a_lipsync_w_lipsync_x", -1},
        {"lipsync_uw-uh-oy", 11},
        {"LIPSYNC_w", -1},
    };
    // The package is added to the message because a failing row would otherwise show only two
    // numbers.
    for (const auto& c : cases) EXPECT_EQ(character::Character::LipSyncIndex(c.package), c.index) << c.package;
}

TEST_F(CharacterTest, SavingWritesEachPartAndLoadingPutsItBack) {
    AddProbe("coat");
    AddProbe("cloak");
    const auto hero = FullCharacter(100401, "");
    hero->ShowMesh(v3d_CUtilStr("coat"));
    hero->GetMetaStates()->SetStateActiveByName("kneeling");
    hero->GetMotionServer()->SetMovementType(2);
    // The record is held by a counted pointer, so it lasts through both the saving and the loading
    // further down.
    v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    hero->Save(*saved);
    v3d_CUtilStr clothes;
    EXPECT_TRUE(saved->ReadStr("clothes", clothes));
    EXPECT_EQ(clothes, "coat");
    // A part that has something to save gets a chunk of its own, unlike the clothes, which are a
    // plain string field.
    ASSERT_NE(saved->ReadChunk("metastates"), nullptr);
    ASSERT_NE(saved->ReadChunk("motionredif"), nullptr);
    EXPECT_EQ(saved->ReadChunk("combat"), nullptr) << "a combat actor that writes nothing leaves the record out";
    EXPECT_EQ(saved->ReadChunk("animsystem"), nullptr);
    EXPECT_EQ(saved->ReadChunk("character_sound"), nullptr);

    // All three saved values are changed before loading. If one were left alone, its check below
    // would pass without Load having restored it.
    hero->ShowMesh(v3d_CUtilStr("cloak"));
    hero->GetMetaStates()->SetStateActiveByName("standing");
    hero->GetMotionServer()->SetMovementType(0);
    hero->Load(*saved);
    EXPECT_EQ(hero->GetShownMesh(), "coat");
    EXPECT_TRUE(hero->GetMetaStates()->IsStateActive("kneeling"));
    EXPECT_EQ(hero->GetMotionServer()->GetMovementType(), 2);
    // The first test finds 1 after set-up, so the 2 here comes from the load.
    EXPECT_EQ(hero->GetLipSyncRebuild(), 2);

    // An empty record leaves every part as it is.
    hero->ShowMesh(v3d_CUtilStr("cloak"));
    // The temporary pointer lives until the end of the full statement, so the record it owns is
    // still there while Load reads it.
    hero->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
    EXPECT_EQ(hero->GetShownMesh(), "cloak");
    EXPECT_TRUE(hero->GetMetaStates()->IsStateActive("kneeling"));
}

/// A combat actor that keeps its health in the record it is handed.
class CombatRecord final : public v3d_CFrmActor {
public:
    // The slot receives any kind of object, so a parameter that is not a save record is ignored.
    // The command then decides the direction, and health is written or read under the same field
    // name both ways.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override {
        v3d_FrmUnused(info, sender);
        world::SaveGame* save = world::AsSaveGame(param);
        if (save == nullptr) return;
        if (cmd == "save") save->SetFloat("health", health);
        if (cmd == "load") save->ReadFloat("health", health);
    }
    // This starting value is the one the test expects to find in the record and to get back after
    // loading.
    float health = 40.0f;
    // The scope's registration is tied to this entry. As a member it lives exactly as long as the
    // actor it stands for.
    v3d_CFrmAdminEntry entry;
};

TEST_F(CharacterTest, TheCombatActorWritesAndReadsItsOwnRecord) {
    v3d_CUtilPtr<CombatRecord> combat = new CombatRecord;
    // This actor is not made by a module, so its environment, name and registration are set by
    // hand. The registration must come before the character is made, as that is when the name is
    // looked up.
    combat->SetEnv(env.Get());
    combat->SetName("fighter");
    scope->Register("fixture", combat->entry, "fighter", combat.Get());
    std::string config = CharacterConfig(100401, "pos_hero");
    // The 21 is the length of the replaced text: combat_actor, a space and the quoted name of 8
    // characters.
    config.replace(config.find("combat_actor \"combat\""), 21, "combat_actor \"fighter\"");
    HeldPos("pos_hero", "hero");
    const auto hero = MakeCharacter(config);
    ASSERT_EQ(hero->GetCombat(), combat.Get());
    v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    hero->Save(*saved);
    float health = 0;
    // The health is read from inside the combat chunk, not from the top of the record, so the
    // field names of one part cannot clash with those of another.
    EXPECT_TRUE(world::QlmReadFloat(saved->ReadChunk("combat"), "health", health));
    EXPECT_EQ(health, 40.0f);
    // Without this change the last check would hold even if Load did not reach the combat actor.
    combat->health = 5.0f;
    hero->Load(*saved);
    EXPECT_EQ(combat->health, 40.0f);
}

TEST_F(CharacterTest, ACharacterWithoutPartsSavesOnlyItsPositionAndClothes) {
    HeldPos("bare_pos", "bare");
    const auto bare = MakeCharacter(CharacterConfig(100405, "bare_pos"));
    v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    bare->Save(*saved);
    std::vector<std::string> fields;
    // The names are collected in order and compared as a whole, so any record written for a
    // missing part would show up as an extra entry.
    for (const v3d_CUtilQlmFieldPtr& field : saved->GetChunk()->m_Fields) fields.emplace_back(field->m_Name.View());
    EXPECT_EQ(fields, std::vector<std::string>{"clothes"});
    bare->Load(*saved);
    EXPECT_EQ(bare->GetLipSyncRebuild(), 2);
}

}  // namespace

namespace {

/// A skeleton whose bones are named: "root", "spine", "npc_head", "head_top".
class NamedBones final : public v3d_CEngPosGenDef {
public:
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    // All four bones get the same place: the local transform carried through each parent in turn.
    // The tests tell bones apart by index and name, not by position. The number pushed must agree
    // with GetPosCount.
    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>&) override {
        v3d_CUtilTranslQuat<float> t = input.local;
        for (const auto& parent : input.parents) t = parent.Concat(t);
        for (int i = 0; i < 4; ++i) out.PushBack(stack, t);
    }
    int GetPosCount(bool) override { return 4; }
    v3d_CUtilStr GetPosName(bool, int index) override {
        // The order matters. The bone at index 2 is the first whose name contains "_head";
        // head_top after it has no underscore before the word and does not match.
        static const char* const names[] = {"root", "spine", "npc_head", "head_top"};
        // An index outside 0 to 3 gives an empty name instead of reading past the table.
        return index >= 0 && index < 4 ? names[index] : "";
    }
    int GetModeCount(bool) override { return 0; }
    v3d_CUtilStr GetModeName(bool, int) override { return {}; }
    float GetModeDuration(bool, int) override { return 0; }
    v3d_CUtilNotifyMgr changes;
};

/// Makes a named skeleton for names beginning with "skel", nothing else.
class BonesFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& name, v3d_CCompObj*, v3d_CCompObj*) override {
        // Any other name gives a null result, so only a generator asked for as skel_hero or the
        // like exists in this state.
        result = name.View().starts_with("skel") ? new NamedBones : nullptr;
    }
};

/// The world's state is one whose position generators have named bones; a skeleton and a character
/// position stand in it.
class HeadTest : public CharacterTest {
protected:
    // The shared factories are used for everything but the position generators, which come from
    // the factory with named bones. The positions are then made in that state and put behind
    // actors, so that a configuration can name them.
    HeadTest() {
        v3d_CEngDefFactories factories;
        factories.model = SharedEngFactories().objs.Get();
        factories.posGen = bones.Get();
        factories.shader = SharedEngFactories().shaders.Get();
        factories.tex = SharedEngFactories().texs.Get();
        factories.wave = SharedEngFactories().waves.Get();
        own = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), factories);
        // The world has to point at this state before any character or tree is made, because they
        // are configured with the state of the world actor.
        world->state = own.Get();
        env->SetResMgr(files.Get());
        skelPos = own->NewPos("skel", "skeleton");
        skelPos->SetPosGen(own->GetPosGen("skel", "skel_hero").Get());
        skelPos->SetEnable(true);
        heroPos = own->NewPos("hero", "hero_pos");
        heroPos->SetEnable(true);
        Holder("skel_pos", skelPos.Get());
        Holder("own_pos", heroPos.Get());
    }
    // The actors are ended and released first, while the state their positions belong to still
    // exists. This body runs before the members are destroyed, so the world and the environment
    // drop their pointers in time.
    ~HeadTest() override {
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        world->state = nullptr;
        env->SetResMgr(nullptr);
    }
    /// A tree actor of that name over the root text.
    void MeshTree(const char* name, std::string_view root) {
        const std::string file = std::string(name) + ".tre";
        // The file must be in memory before the actor is made, since its configuration names the
        // file as its tree.
        files->files[file] = ResText(Tree(root));
        made.push_back(Make("mod_engobj_zantor.loadtree",
                            std::string("name \"") + name + "\" state \"world\" tree \"" + file + "\"", name));
    }

    // Members are destroyed in reverse order: the two positions first, then the state, and the
    // bone factory last.
    v3d_CUtilPtr<BonesFactory> bones = new BonesFactory;
    v3d_CUtilPtr<v3d_CEngImpState> own;
    v3d_CUtilPtr<v3d_CEngPos> skelPos;
    v3d_CUtilPtr<v3d_CEngPos> heroPos;
};

TEST_F(HeadTest, TheFocusPointFollowsTheFirstHeadBoneAndTheCharacter) {
    MetaStates("meta");
    Motion("motion", "own_pos", "meta");
    const auto hero = MakeCharacter(CharacterConfig(100401, "own_pos", "boneskel_actor \"skel_pos\""));
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];

    v3d_CEngPos* focus = hero->GetFocusPoint();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(hero->GetFocusPos().Get(), focus);
    EXPECT_EQ(focus->GetName(), "focus_point");
    EXPECT_EQ(focus->GetSource(), "hero");
    EXPECT_TRUE(focus->GetEnable());
    // The focus point has no offset of its own; where it is follows from its two parents, the head
    // bone and the character's position.
    EXPECT_EQ(focus->GetTransf(), v3d_EngTranslQuatf::Identity());
    EXPECT_EQ(focus->GetParentAt(1), heroPos.Get());
    v3d_CEngPos* head = focus->GetParentAt(0);
    ASSERT_NE(head, nullptr);
    // The number after the bar is the bone's index, so 2 stands for npc_head in the table of
    // NamedBones.
    EXPECT_EQ(head->GetName(), "eng_posgen_std.posgenfactory_select|2") << "the first bone with \"_head\"";
    EXPECT_EQ(head->GetParentAt(0), skelPos.Get());
    EXPECT_TRUE(head->GetEnable());
}

TEST_F(HeadTest, ShowingAMeshMakesTheFocusPointStandInForItsHairOrRootAndLastTheMotionManager) {
    // The hair is a child of the root, so its total place is (1, 2, 3) plus (0, 0, 1), which is
    // (1, 2, 4). The cape has no child called hair and offers only its root at (5, 0, 0).
    MeshTree("coat_xx", R"(name "scene_root" transl 1. 2. 3. child_array { name "hair" transl 0. 0. 1. })");
    MeshTree("cape_xx", R"(name "scene_root" transl 5. 0. 0.)");
    const auto hero = MakeCharacter(CharacterConfig(100401, "own_pos", "boneskel_actor \"skel_pos\""));
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    v3d_CEngPos* focus = hero->GetFocusPoint();
    ASSERT_NE(focus, nullptr);
    hero->ShowMesh(v3d_CUtilStr("coat_xx"));
    const world::LoadTree::Instance* hairNode = world::LoadTree::FindNodeInScope("coat_xx", scope.Get(), "hair");
    ASSERT_NE(hairNode, nullptr);
    ASSERT_TRUE(hairNode->pos);
    EXPECT_EQ(hairNode->pos->GetTotalTransf().t, (v3d_CUtilVec3<float>{1, 2, 4}));
    EXPECT_EQ(hairNode->pos->GetState(), focus->GetState());
    // The alias transform is read here, not the focus point's own, because showing a mesh makes
    // the focus point stand in for another position.
    EXPECT_EQ(focus->GetAliasTotalTransf().t, (v3d_CUtilVec3<float>{1, 2, 4})) << "the hair";
    hero->ShowMesh(v3d_CUtilStr("cape_xx"));
    EXPECT_EQ(focus->GetAliasTotalTransf().t, (v3d_CUtilVec3<float>{5, 0, 0})) << "no hair: the root";

    // The place is chosen to differ from the coat's (1, 2, 4), so the check at the end can tell
    // which of the two was set last.
    heroPos->SetTransf({{7, 8, 0}, {0, 0, 0, 1}});
    MetaStates("meta");
    Motion("motion", "own_pos", "meta");
    std::string config = CharacterConfig(100402, "own_pos", "boneskel_actor \"skel_pos\"");
    // The 21 covers motionserver_actor, a space and the two quotes. Only this second character
    // gets a motion manager; the first had none, which is why the mesh decided there.
    config.replace(config.find("motionserver_actor \"\""), 21, "motionserver_actor \"motion\"");
    const auto walker = MakeCharacter(config);
    ASSERT_NE(walker->GetMotionServer(), nullptr);
    ASSERT_NE(walker->GetFocusPoint(), nullptr);
    walker->ShowMesh(v3d_CUtilStr("coat_xx"));
    EXPECT_EQ(walker->GetFocusPoint()->GetAliasTotalTransf().t, (v3d_CUtilVec3<float>{7, 8, 0}))
        << "the motion manager's position is set last";
}

}  // namespace
