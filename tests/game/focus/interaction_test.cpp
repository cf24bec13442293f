// Interaction tables, the interaction manager and the menu: what a table file gives, criteria that hide
// a choice, "interaction_1" starting its script through the story port, the menu's slots, and damaged
// table files survived (broken configuration of every actor is in tests/game/character/bad_data_test.cpp).
#include <gtest/gtest.h>

#include "game/focus/focus_fixture.h"
#include "game/focus/focus_point.h"
#include "game/focus/interaction_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/focus/interaction_table.h"
#include "game/gui/gui_render.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

using focus::FocusBase;
using focus::InteractionTable;

namespace {

/// Logs every command it receives as "cmd" or "cmd param".
class CommandLog final : public v3d_CFrmActor {
public:
    // Everything from here on writes into one vector, so commands with and without a parameter
    // stay in the order they were sent, and a test can compare a whole sequence at once.
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        log.emplace_back(cmd.View());
    }
    // The number is appended in decimal after one space, so "imenu_new" with 7 is logged as
    // "imenu_new 7".
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        log.push_back(std::string(cmd.View()) + " " + std::to_string(param));
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        v3d_FrmUnused(info, sender);
        log.push_back(std::string(cmd.View()) + " " + std::string(param.View()));
    }
    // Hands the log over and leaves it empty, so each check sees just what was sent since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    v3d_CFrmAdminEntry entry;
};

/// Passes the menu commands on to a target set after both ends exist, as the configuration's
/// dispatchers do.
class Relay final : public v3d_CFrmActor {
public:
    // A command that arrives while no target is set is dropped. Otherwise info and sender are
    // passed on unchanged, so the target sees the first sender and not the relay.
    void call(V3D_FRM_SLOT_PARAMS()) override {
        if (target) target->call(info, sender, cmd);
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        if (target) target->callInt(info, sender, cmd, param);
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        if (target) target->callStr(info, sender, cmd, param);
    }
    // Stays empty until MakeMenu sets it, which is why each forwarding method tests it first.
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CFrmAdminEntry entry;
};

constexpr const char* kOpen = "art/gui/textures/actionicons/icon_open.png";
constexpr const char* kTalk = "art/gui/textures/actionicons/icon_talk.png";

/// Talk is always offered; opening only while the criterion 100410 says so.
constexpr const char* kDoorTable = R"(near_radius_override "2.5"
interactiontable { actionscript 100401 actiondesc 100901 visualres "art/gui/textures/actionicons/icon_talk.png"
                   category "talk" priority 3 }
                 { criterionscript 100410 actionscript 100402 actiondesc 100902
                   visualres "art/gui/textures/actionicons/icon_open.png" category "use" }
)";

// Sets up a door table, its three script objects, the focus field and the character. The manager
// and the menu are left to the tests, since some need one without the other or a log in place of
// the menu.
class InteractionTest : public FocusTest {
protected:
    InteractionTest() {
        PutTable("door.it", kDoorTable);
        for (const int id : {100401, 100402, 100410}) MakeScript(id);
        // TestStory refuses an action script whose id is not in this map, so both of the door's
        // actions have to be listed for a start to succeed.
        story.actions = {{100401, true}, {100402, true}};
        // The three flags are, in order, script object found, script finished and outcome, as the
        // cases of the criterion test show. All true means the door can be opened.
        story.criteria[100410] = {true, true, true};
        // The field has to exist before the character, because MakeCharacter announces the main
        // character to the field only if there is one.
        MakeField();
        MakeCharacter();
    }

    /// The manager and the menu as configuration makes them, with the manager sending to dispatcher.
    void MakeManagerAndMenu(const char* dispatcher = "relay") {
        // Manager and menu each name the other as receiver, so one of them must be created first.
        // The relay breaks the circle: it is registered under the name the manager is given, and
        // MakeMenu points it at the menu later. With another dispatcher it is made all the same
        // but gets nothing from the manager.
        relay = new Relay;
        relay->SetEnv(frm.Get());
        scope->Register("fixture", relay->entry, "relay", relay.Get());
        manager = dynamic_cast<focus::InteractionManager*>(
            Make("mod_engobj_zantor.interactionmanager",
                 std::string("name \"interactions\" dispatcher \"") + dispatcher + "\" focusfield \"focusfield\"")
                .Get());
        // A failed ASSERT leaves just this helper and not the calling test, which carries on with
        // a null manager.
        ASSERT_NE(manager, nullptr);
    }
    focus::InteractionMenu& MakeMenu(std::string_view slots = R"({ categories "use" } { categories "talk" })") {
        menu = dynamic_cast<focus::InteractionMenu*>(Make("mod_engobj_zantor.interactionmenu",
                                                          "name \"imenu\" dispatcher \"interactions\" categorylist "
                                                          "\"talk\" \"use\" \"look\" slots " +
                                                              std::string(slots))
                                                         .Get());
        // ASSERT_NE needs a function returning void, and this one returns a reference, so the
        // check is an EXPECT.
        EXPECT_NE(menu, nullptr);
        // Without a manager there is no relay, and the test then sends its commands to the menu
        // directly. When both are wanted, MakeManagerAndMenu has to run first, or the relay never
        // gets its target.
        if (relay) relay->target = menu;
        return *menu;
    }
    CommandLog& MakeLog() {
        log = new CommandLog;
        log->SetEnv(frm.Get());
        scope->Register("fixture", log->entry, "log", log.Get());
        return *log;
    }
    /// One frame: focus, then manager, then menu.
    void Frame() {
        // The order lets a change pass through in one frame: the field settles the focus, the
        // manager turns it into menu commands, and the menu then acts on them. The manager must
        // exist by now, while the menu may be missing.
        Update();
        manager->Action(0.1f);
        if (menu != nullptr) menu->Action(0.1f);
    }

    focus::InteractionManager* manager = nullptr;
    focus::InteractionMenu* menu = nullptr;
    v3d_CUtilPtr<CommandLog> log;
    v3d_CUtilPtr<Relay> relay;
};

TEST_F(InteractionTest, ATableGivesEachLoadedEntryTheNextIdAndReadsItsFields) {
    // Ids are compared relative to the counter's present value, so the test does not depend on how
    // many entries were loaded before. If it stands at 7, the first item gets 7 and 8 and the
    // second starts at 9, though both read the same file.
    const int first = InteractionTable::PeekNextId();
    FocusBase* a = MakeItem(100301, {0, 2, 1}, "door.it");
    FocusBase* b = MakeItem(100302, {0, 5, 1}, "door.it");
    // The first entry has no criterionscript and the second no priority, so an empty report list
    // also shows that these two fields may be left out.
    ASSERT_EQ(TakeCodes(), std::vector<std::string>{});
    const std::vector<focus::InteractionEntry>& entries = a->GetInteractions().GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, first);
    EXPECT_EQ(entries[1].id, first + 1);
    EXPECT_EQ(b->GetInteractions().GetEntries()[0].id, first + 2);
    // An absent criterion script reads as identity -1.
    EXPECT_EQ(entries[0].criterionScript, world::Identity(-1));
    EXPECT_EQ(entries[0].actionScript, world::Identity(100401));
    EXPECT_EQ(entries[0].actionDesc, world::Identity(100901));
    EXPECT_EQ(entries[0].priority, 3);
    EXPECT_EQ(entries[1].criterionScript, world::Identity(100410));
    EXPECT_EQ(entries[1].category, "use");
    EXPECT_EQ(a->GetInteractions().GetNearRadiusOverride(), 2.5f);
    focus::InteractionDisplayInfo info;
    ASSERT_TRUE(InteractionTable::GetDisplayInfo(a->GetInteractions(), first + 1, info));
    EXPECT_EQ(info.icon, kOpen);
    EXPECT_EQ(info.desc, world::Identity(100902));
    // This id exists, but it belongs to the second item's table, and a lookup does not reach
    // beyond the table it is given.
    EXPECT_FALSE(InteractionTable::GetDisplayInfo(a->GetInteractions(), first + 2, info));
}

TEST_F(InteractionTest, MissingAndUnknownFieldsAndAMissingResourceAreReportedAtTheirPlace) {
    PutTable("broken.it", "near_radius_override \"0\"\ninteractiontable { actionscript 100401 colour 3 }\n");
    FocusBase* item = MakeItem(100301, {0, 3, 1}, "broken.it");
    const std::vector<std::string> codes = TakeCodes();
    // The three are actiondesc, visualres and category. The optional criterionscript and priority
    // are missing as well but are not counted; the one unknown field is colour.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "util/quilm/util_qlm_extract.field_not_found"), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "util/quilm/util_qlm_extract.field_unknown"), 1);
    // The incomplete entry is kept, with -1 for the description it lacks, and not thrown away.
    ASSERT_EQ(item->GetInteractions().GetEntries().size(), 1u);
    EXPECT_EQ(item->GetInteractions().GetEntries()[0].actionDesc, world::Identity(-1));
    EXPECT_EQ(item->GetInteractions().GetNearRadiusOverride(), 0.0f);

    // The codes were taken above, so the list compared next holds just what this item reported. A
    // lost table costs the item its interactions but not its place in the focus field.
    FocusBase* lost = MakeItem(100302, {0, 4, 1}, "nowhere.it");
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"InteractionTable::LoadTable"});
    EXPECT_TRUE(lost->GetInteractions().IsEmpty());
    EXPECT_TRUE(field->IsRegistered(lost));
}

TEST_F(InteractionTest, ACriterionHidesItsChoiceAndAnUnfinishedOneHidesItWithAReport) {
    FocusBase* door = MakeItem(100301, {0, 2, 1}, "door.it");
    InteractionTable& table = door->GetInteractions();
    const int talk = table.GetEntries()[0].id;
    const int open = table.GetEntries()[1].id;
    const struct {
        const char* what;
        base::StoryPort::CriterionRun run;
        std::vector<int> shown;
        int reports;
    } cases[] = {
        {"true", {true, true, true}, {talk, open}, 0},
        {"false", {true, true, false}, {talk}, 0},
        {"unfinished", {true, false, true}, {talk}, 1},
        {"no script object", {false, false, false}, {talk, open}, 0},
    };
    // The cases run on the same table, so the last one also shows that a hidden choice comes back.
    // VerifyShow returns true in all four; the difference is in the shown ids. A criterion without
    // a script object does not hide its choice, while an unfinished one does, even with a true
    // outcome.
    for (const auto& c : cases) {
        story.criteria[100410] = c.run;
        EXPECT_TRUE(InteractionTable::VerifyShow(*world::ObjectManager::Get(), table, *door)) << c.what;
        EXPECT_EQ(InteractionTable::GetShownIds(table), c.shown) << c.what;
        EXPECT_EQ(static_cast<int>(TakeCodes().size()), c.reports) << c.what;
    }
    // A hidden interaction is refused although its id is known; the character is halted either way.
    story.criteria[100410] = {true, true, false};
    // The last case left the opening choice shown, so the table is verified again to hide it
    // before it is tried.
    InteractionTable::VerifyShow(*world::ObjectManager::Get(), table, *door);
    EXPECT_FALSE(InteractionTable::DoInteraction(open, table, *world::ObjectManager::Get()));
    EXPECT_TRUE(InteractionTable::DoInteraction(talk, table, *world::ObjectManager::Get()));
    EXPECT_EQ(story.started, std::vector<int>{100401});
    // Two calls of DoInteraction give two halts, one of them from the refused choice.
    EXPECT_EQ(character->halts, 2);
}

TEST_F(InteractionTest, TheManagerRebuildsTheMenuOnlyWhenTheShownSetChanges) {
    // The log takes the menu's place as the manager's receiver. No menu is made here, so Frame
    // skips that step.
    MakeLog();
    MakeManagerAndMenu("log");
    manager->call("test", nullptr, "enable");
    FocusBase* door = MakeItem(100301, {0, 2, 1}, "door.it");
    const int talk = door->GetInteractions().GetEntries()[0].id;
    const int open = talk + 1;
    Frame();
    EXPECT_EQ(manager->GetState(), focus::InteractionManager::State::Focused);
    // A rebuild is one clear, four commands for each choice in table order, and one enable: 1 + 2
    // * 4 + 1 = 10 commands.
    const std::vector<std::string> full = {"imenu_clear",
                                           "imenu_new " + std::to_string(talk),
                                           "imenu_category talk",
                                           "imenu_desc 100901",
                                           std::string("imenu_icon ") + kTalk,
                                           "imenu_new " + std::to_string(open),
                                           "imenu_category use",
                                           "imenu_desc 100902",
                                           std::string("imenu_icon ") + kOpen,
                                           "imenu_enable"};
    EXPECT_EQ(log->Take(), full);
    Frame();
    // The same focus with the same shown ids sends nothing at all.
    EXPECT_EQ(log->Take(), std::vector<std::string>{});
    // The criterion turns: the menu follows each time.
    story.criteria[100410] = {true, true, false};
    Frame();
    // With the opening choice hidden there is one choice left: 1 + 4 + 1 = 6 commands.
    EXPECT_EQ(log->Take().size(), 6u);
    story.criteria[100410] = {true, true, true};
    Frame();
    EXPECT_EQ(log->Take(), full);
    // "enable" forces a rebuild; losing the focus sends only the clear.
    manager->call("test", nullptr, "enable");
    Frame();
    EXPECT_EQ(log->Take(), full);
    // An alpha of 0 takes the door out of focus. The clear that follows comes without
    // "imenu_enable", as there is nothing left to offer.
    door->SetAlpha(0);
    Frame();
    EXPECT_EQ(log->Take(), std::vector<std::string>{"imenu_clear"});
    EXPECT_EQ(manager->GetState(), focus::InteractionManager::State::NoFocus);
    manager->call("test", nullptr, "disable");
    // "disable" sends its clear at once, without waiting for a frame, and does so although the
    // menu was already cleared.
    EXPECT_EQ(log->Take(), std::vector<std::string>{"imenu_clear"});
}

TEST_F(InteractionTest, InteractionOneStartsItsScriptThroughTheStoryPort) {
    MakeManagerAndMenu();
    MakeMenu();
    FocusBase* door = MakeItem(100301, {0, 2, 1}, "door.it");
    (void)door;
    // Before "enable" the manager is disabled (state 0): nothing reaches the menu, a choice does nothing.
    EXPECT_EQ(manager->GetState(), focus::InteractionManager::State::Disabled);
    Frame();
    EXPECT_TRUE(menu->GetChoices().empty());
    manager->call("test", nullptr, "enable");
    Frame();
    ASSERT_EQ(menu->GetChoices().size(), 2u);
    // Slot 0 takes "use", slot 1 "talk".
    ASSERT_NE(menu->GetSlotChoice(0), nullptr);
    EXPECT_EQ(menu->GetSlotChoice(0)->icon, kOpen);
    EXPECT_EQ(menu->GetSlotChoice(1)->icon, kTalk);
    // The command's number counts from one, so "interaction_1" means slot 0. The choice travels
    // from the menu to its dispatcher, the manager, and from there to the story port, which starts
    // 100402, the action of the "use" entry.
    menu->call("test", nullptr, "interaction_1");
    EXPECT_EQ(story.started, std::vector<int>{100402});
    EXPECT_EQ(character->halts, 1);
    menu->call("test", nullptr, "interaction_2");
    EXPECT_EQ(story.started, (std::vector<int>{100402, 100401}));
    // Empty and missing slots do nothing.
    menu->call("test", nullptr, "interaction_3");
    menu->call("test", nullptr, "interaction_4");
    EXPECT_EQ(story.started.size(), 2u);

    // A busy character, and a disabled manager, start nothing.
    character->free = false;
    menu->call("test", nullptr, "interaction_1");
    // The character is freed again before the manager is disabled, so the second refusal cannot be
    // put down to a busy character.
    character->free = true;
    manager->call("test", nullptr, "disable");
    menu->call("test", nullptr, "interaction_1");
    EXPECT_EQ(story.started.size(), 2u);
    // Refused choices are ordinary events and leave no report.
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(InteractionTest, TheMenuPlacesChoicesByCategoryOrderAndIgnoresWhatFindsNoSlot) {
    // Two slots: the first takes only "use", the second only "talk". A "use" choice that arrives
    // first still waits for "talk", which comes first in the category list.
    MakeMenu(R"({ categories "use" } { categories "talk" } { categories "look" } { categories "use" }
                { categories "talk" })");
    // Five slots are configured and four are kept. The dropped fifth would have taken "talk",
    // which is why choice 3 below finds no second slot of its own category.
    EXPECT_EQ(menu->GetSlots().size(), 4u);
    // No "imenu_new" has come yet, so there is no choice for the description to belong to, and
    // none is created.
    menu->callStr("test", nullptr, "imenu_desc", "ignored");
    EXPECT_TRUE(menu->GetChoices().empty());
    const struct {
        int id;
        const char* category;
    } choices[] = {{1, "use"}, {2, "talk"}, {3, "talk"}, {4, "talk"}, {5, "look"}, {6, "unknown"}};
    for (const auto& c : choices) {
        // "imenu_new" opens a choice, and the category that follows applies to the one opened
        // last.
        menu->callInt("test", nullptr, "imenu_new", c.id);
        menu->callStr("test", nullptr, "imenu_category", c.category);
    }
    // Placing waits for this command because the category order can be applied only when all
    // choices are known. The list is talk, use, look, so the three talk choices are placed before
    // use 1, although that came first.
    menu->call("test", nullptr, "imenu_enable");
    // talk 2 -> slot 1, talk 3 -> the first free: slot 0, talk 4 -> slot 2, use 1 -> slot 3; look 5 and
    // the unknown category find none.
    const int expected[] = {3, 2, 4, 1};
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_NE(menu->GetSlotChoice(slot), nullptr) << slot;
        EXPECT_EQ(menu->GetSlotChoice(slot)->id, expected[slot]) << slot;
    }
    menu->call("test", nullptr, "imenu_clear");
    EXPECT_EQ(menu->GetSlotChoice(0), nullptr);
    EXPECT_TRUE(menu->GetChoices().empty());
}

TEST_F(InteractionTest, ThePadMenuLaysOutACrossOfIconsPointingAtItsButton) {
    MakeManagerAndMenu();
    MakeMenu();
    manager->call("test", nullptr, "enable");
    MakeItem(100301, {0, 2, 1}, "door.it");
    Frame();
    // Slot 0 below, slot 1 left, pointing in at the centre: arrows are quarters of the arrow sheet.
    focus::ActionIcon& down = menu->GetActionIcon(0);
    focus::ActionIcon& left = menu->GetActionIcon(1);
    EXPECT_EQ(down.GetPos(), (gui::Vec2{0, 30}));
    EXPECT_EQ(left.GetPos(), (gui::Vec2{-30, 0}));
    EXPECT_TRUE(down.IsVisible() && left.IsVisible());
    // Two slots are configured, yet a third icon can be asked for; it stays hidden.
    EXPECT_FALSE(menu->GetActionIcon(2).IsVisible());
    // The arrow covers 0.5 to 0.75 of the sheet, a width of 0.25, which is the third of its four
    // quarters.
    EXPECT_EQ(down.GetArrow().GetTexRect()[0], 0.5f);
    EXPECT_EQ(down.GetArrow().GetTexRect()[2], 0.75f);
    EXPECT_EQ(down.GetGlow().GetSize(), (gui::Vec2{45, 45}));
    EXPECT_EQ(down.GetIcon().GetSize(), (gui::Vec2{25, 25}));
    // The second coordinate works out as 25 - 16.5 = 8.5.
    EXPECT_EQ(down.GetArrow().GetPos(), (gui::Vec2{25, 25 - 0.33f * 50}));
    EXPECT_EQ(menu->GetWindow().GetPos(), (gui::Vec2{0.96f * 640, 460.8f}));
    EXPECT_EQ(gui::GuiState().drawPriority, 39002);
}

// Turns a chunk into its binary form, giving the damage test a well-formed image to start from.
std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(InteractionTest, ADamagedTableFileIsSurvivedAndGivesEntriesInRisingIdOrder) {
    FocusBase* door = MakeItem(100301, {0, 2, 1}, "door.it");
    // The temporary chunk lives until the end of this statement, so the plain pointer stays valid
    // while Stored reads it.
    const std::vector<std::uint8_t> image = Stored(Chunk(kDoorTable).Get());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        // The reader runs once per damaged image, so old reports are dropped to keep them from
        // piling up.
        rec.errors.clear();
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(rec.Handler(), "door.it", in.Get(), false);
        InteractionTable table;
        // An image that cannot be read gives no root. The table then stays empty, and the steps
        // below run on it all the same.
        if (root) InteractionTable::ReadTable(*door, table, root.Get());
        // Starting at 1 and comparing with the entry before covers tables of no or one entry, for
        // which the loop does not run.
        for (std::size_t i = 1; i < table.GetEntries().size(); ++i)
            EXPECT_LT(table.GetEntries()[i - 1].id, table.GetEntries()[i].id);
        InteractionTable::VerifyShow(*world::ObjectManager::Get(), table, *door);
        // The shown choices are also carried out, so values that came through damaged reach the
        // script start too. The results are ignored, since a refusal is as good an outcome as a
        // start.
        for (const int id : InteractionTable::GetShownIds(table))
            InteractionTable::DoInteraction(id, table, *world::ObjectManager::Get());
    };
    const MutationReport mutated = RunMutations(image, 29, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // Truncation is tried separately from altered bytes, with the same reader and the same
    // demands.
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST_F(InteractionTest, AFocusPointAnswersItsPositionOnlyWithThreeFloats) {
    const v3d_FrmActorPtr good = Make("mod_engobj_zantor.focuspoint", "state \"world\" name \"fp\" transl 1.0 2.0 3.0");
    const v3d_FrmActorPtr two = Make("mod_engobj_zantor.focuspoint", "state \"world\" name \"fp2\" transl 1.0 2.0");
    auto* pos = dynamic_cast<v3d_CEngPos*>(good->objCall("t", nullptr, "get_posobj").Get());
    ASSERT_NE(pos, nullptr);
    EXPECT_TRUE(pos->GetEnable());
    EXPECT_EQ(pos->GetTransf().t, (Vec3{1, 2, 3}));
    // Selecting a named position has no effect on a focus point: it goes on answering the same
    // object.
    good->callStr("t", nullptr, "select_pos", "head");
    EXPECT_EQ(good->objCall("t", nullptr, "get_posobj").Get(), pos);
    // With two floats the actor is still created, but it has no position to give.
    EXPECT_EQ(two->objCall("t", nullptr, "get_posobj").Get(), nullptr);
    EXPECT_EQ(scope->FindActor("fp"), good.Get());
}

}  // namespace
