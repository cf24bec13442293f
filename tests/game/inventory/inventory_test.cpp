// The inventory model and its ring display: ownership through the game variables, the owner search, the
// world rule, a gained item popping up, browsing, a right and a wrong combination, ownership and the ring
// across a save and load, and damaged configurations survived.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/focus/focus_fixture.h"
#include "game/gui/gui_render.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "game/world/game_state.h"
#include "game/world/save_game.h"
#include "support/mutation.h"

using inventory::Inventory;
using inventory::InventoryRender;
using inventory::InventoryState;

namespace {

/// A character as the inventory sees one: listed under the kind "Character", with its inventory link.
class InventoryCharacter final : public world::DataObjectBase, public focus::FocusCharacter {
public:
    // Registering under "Character" is what makes the holder visible to Inventory::FindOwner().
    // Holders registered earlier are asked first.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
        world::ObjectManager::Get()->RegisterKind("Character", this);
    }
    bool IsFreeToAct() const override { return true; }
    void HaltMotion() override {}
    zt_CModMetaStateEngine* GetMetaStateEngine() const override { return nullptr; }
    v3d_CFrmActor* GetMotionActor() const override { return nullptr; }
    v3d_CFrmActor* GetInventoryActor() const override { return inventory.Get(); }

    v3d_CUtilEye<v3d_CFrmActor> inventory;
};

/// The front end's table of screens, as far as the display uses it.
class TestScreens final : public base::FrontEndScreensPort {
public:
    bool IsPresent() override { return true; }
    void PutScreen(int id, v3d_CUtilPtrBase* screen) override { screens[id] = dynamic_cast<gui::Screen*>(screen); }
    bool OpenScreen(int id) override {
        gui::Screen* screen = screens[id].Get();
        // The screen may refuse to open, and its answer is both kept and returned. One flag serves
        // for the whole table, as the tests open one screen at a time.
        opened = screen != nullptr && screen->Open();
        return opened;
    }
    void CloseScreen(int id) override {
        if (gui::Screen* screen = screens[id].Get(); screen != nullptr && opened) screen->Close();
        opened = false;
    }
    std::map<int, v3d_CUtilPtr<gui::Screen>> screens;
    bool opened = false;
};

// No item is made for kNowhere; inventories list it to show what an id without an item does.
constexpr int kKey = 100501, kLamp = 100502, kOil = 100503, kMap = 100504, kNowhere = 100599;
constexpr int kOilCombine = 100710, kOilCombineScript = 100711, kLampExamine = 100712, kKeyUse = 100713;

class InventoryTest : public FocusTest {
protected:
    // Tables and scripts are put in place before the items that refer to them. The key can be
    // used, the lamp examined or combined, and the oil and the map have no table; the map alone is
    // tied to a world.
    InventoryTest() {
        gui::GuiState().inputControl = true;
        // The lamp can be filled with the oil: its combination is offered while 100710 says so.
        PutTable("lamp.it",
                 "interactiontable { criterionscript 100710 actionscript 100711 actiondesc 100900 "
                 "visualres \"\" category \"inventory_combine\" }\n"
                 "{ actionscript 100712 actiondesc 100900 visualres \"\" category \"inventory_examine\" }\n");
        PutTable("key.it",
                 "interactiontable { actionscript 100713 actiondesc 100900 visualres \"\" "
                 "category \"inventory_use\" }\n");
        for (const int id : {kOilCombine, kOilCombineScript, kLampExamine, kKeyUse}) MakeScript(id);
        story.actions = {{kOilCombineScript, true}, {kLampExamine, true}, {kKeyUse, true}};
        MakeItem(kKey, "key.it", 100801);
        MakeItem(kLamp, "lamp.it", 100802);
        MakeItem(kOil, "", 100803);
        MakeItem(kMap, "", 100804, "meridel");
        render = dynamic_cast<InventoryRender*>(Make("mod_engobj_zantor.inventoryrender", "name \"inv\"").Get());
    }

    // An empty world puts no limit on the item, whereas "meridel" keeps it out of the ring unless
    // that world is active.
    void MakeItem(int id, const char* table, int nameId, const char* world = "") {
        Make("mod_engobj_zantor.inventoryitem", "id " + std::to_string(id) + " name_id " + std::to_string(nameId) +
                                                    " legal_in \"" + world + "\" mesh \"\" it_res \"" + table + "\"");
    }
    Inventory* MakeInventory(int id, const std::string& items) {
        return dynamic_cast<Inventory*>(
            Make("mod_engobj_zantor.inventory", "id " + std::to_string(id) + " items " + items).Get());
    }
    // The order of calls decides the order in which FindOwner() asks the holders. The inventory
    // link is set after InitActor() and may be null. The returned reference stays good while the
    // list made holds the character.
    InventoryCharacter& MakeHolder(int id, Inventory* inventory) {
        v3d_CUtilPtr<InventoryCharacter> c = new InventoryCharacter;
        c->SetEnv(frm.Get());
        c->InitActor(scope.Get(), Chunk("id " + std::to_string(id)).Get());
        c->inventory = inventory;
        made.push_back(c.Get());
        return *c;
    }
    // GetBool() tells by its result whether the variable exists and puts the value in has. A
    // missing variable counts as not owned.
    static bool Owns(int id) {
        bool has = false;
        return world::GameState::Get()->vars.GetBool(id, has) && has;
    }
    /// The ring's item ids from the front, -1 for placeholders.
    static std::vector<int> Ring() {
        std::vector<int> ids;
        for (const inventory::InventoryEntry& e : InventoryState().ring)
            ids.push_back(e.IsPlaceholder() ? -1 : e.itemId);
        return ids;
    }
    void Frames(int count, float t = 0.05f) {
        for (int i = 0; i < count; ++i) render->Action(t);
    }

    InventoryRender* render = nullptr;
};

TEST_F(InventoryTest, OwnershipIsAGameVariableMadeFalseOnceAndKeptWhenSetFirst) {
    // The variable has to exist before the inventory is made, which adds a false one for each
    // listed id that has none yet.
    world::GameState::Get()->vars.SetBool(kLamp, true);
    Inventory* inv = MakeInventory(100600, "100501 100502 100599");
    ASSERT_NE(inv, nullptr);
    EXPECT_TRUE(world::GameState::Get()->vars.HasBool(kKey));
    EXPECT_FALSE(Owns(kKey));
    EXPECT_TRUE(Owns(kLamp)) << "a value set before the inventory wins";
    EXPECT_TRUE(world::GameState::Get()->vars.HasBool(kNowhere)) << "an id naming no item still gets its variable";
    EXPECT_TRUE(inv->Lists(kNowhere));
    EXPECT_EQ(inv->GetItem(kNowhere), nullptr);

    inv->SetHasItem(kNowhere, true);
    EXPECT_FALSE(Owns(kNowhere)) << "an absent item is ignored";
    // The oil is the reverse case: the item exists, but the inventory does not list it, so no
    // variable is even created.
    inv->SetHasItem(kOil, true);
    EXPECT_FALSE(world::GameState::Get()->vars.HasBool(kOil)) << "an item the inventory does not list is ignored";
    inv->SetHasItem(kKey, true);
    EXPECT_TRUE(Owns(kKey));
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(InventoryTest, TheOwnerIsTheFirstCharacterOfTheKindListThatListsTheItem) {
    Inventory* first = MakeInventory(100600, "100501 100502");
    Inventory* second = MakeInventory(100601, "100502 100503");
    // A holder without an inventory comes first and must be passed over. The lamp is in both
    // lists, and the second inventory wins because its holder was registered earlier.
    MakeHolder(100110, nullptr);
    MakeHolder(100111, second);
    MakeHolder(100112, first);
    EXPECT_EQ(Inventory::FindOwner(kLamp), second);
    EXPECT_EQ(Inventory::FindOwner(kKey), first);
    EXPECT_EQ(Inventory::FindOwner(kMap), nullptr);
}

TEST_F(InventoryTest, AGivenItemPopsUpInFrontAndAnIllegalOneStaysOwnedButHidden) {
    Inventory* inv = MakeInventory(100600, "100501 100502 100504");
    render->SetInventory(inv);
    EXPECT_EQ(Ring(), std::vector<int>{}) << "nothing owned, nothing shown";
    inv->SetHasItem(kKey, true);
    const inventory::InventoryDisplayState& s = InventoryState();
    EXPECT_EQ(s.visibleTimer, 1.5f);
    EXPECT_TRUE(s.popup);
    // One item and five placeholders: the ring is filled up to six entries. The new item starts at
    // -0.3, above the -0.9 of its neighbour, and rests at -0.65 after 20 frames, which are one
    // second.
    EXPECT_EQ(Ring(), (std::vector<int>{kKey, -1, -1, -1, -1, -1}));
    EXPECT_EQ(s.ring[0].y, -0.3f);
    EXPECT_EQ(s.ring[1].y, -0.9f);
    EXPECT_EQ(InventoryRender::GetSelectedItem(), kKey);
    Frames(20);
    EXPECT_EQ(s.ring[0].y, -0.65f) << "it sinks into its place";

    inv->SetHasItem(kLamp, true);
    // A second gift during a pop-up brings the timer back to at least 1.5 s; the 2 s of frames
    // that follow outlast it.
    EXPECT_GE(s.visibleTimer, 1.5f);
    EXPECT_EQ(Ring().front(), kLamp);
    Frames(40);
    EXPECT_FALSE(InventoryRender::IsShown()) << "a pop-up runs out";

    // The map is legal in "meridel", which is world 2 here and not world 1. The gift is stored all
    // the same, and Refresh() rebuilds the ring once the world fits.
    base::Globals().activeWorld = 1;
    inv->SetHasItem(kMap, true);
    EXPECT_TRUE(Owns(kMap)) << "owned, but not legal in this world";
    EXPECT_EQ(Ring(), (std::vector<int>{kLamp, kKey, -1, -1, -1, -1}));
    base::Globals().activeWorld = 2;
    inv->Refresh();
    EXPECT_EQ(Ring().front(), kMap) << "it shows once its world is active";
}

TEST_F(InventoryTest, RingsOfFiveAndSevenItemsNormaliseAndBrowseRound) {
    std::string all;
    for (int i = 0; i < 7; ++i) {
        MakeItem(100520 + i, "", 100820 + i);
        all += std::to_string(100520 + i) + " ";
    }
    Inventory* inv = MakeInventory(100600, all);
    render->SetInventory(inv);
    InventoryRender::SetCloseOnRemoval(false);
    for (int i = 0; i < 5; ++i) inv->SetHasItem(100520 + i, true);
    // Each gained item goes to the front, so the newest leads, and a single placeholder fills the
    // ring up to six.
    EXPECT_EQ(Ring(), (std::vector<int>{100524, 100523, 100522, 100521, 100520, -1}));
    InventoryRender::Open();
    // The placeholder takes a step like an item, so six steps go once round the six entries. One
    // step to the right then brings the last entry, the placeholder, to the front.
    for (int i = 0; i < 6; ++i) InventoryRender::BrowseLeft();
    EXPECT_EQ(Ring().front(), 100524) << "browsing passes over the placeholder and comes round";
    InventoryRender::BrowseRight();
    EXPECT_EQ(Ring().front(), -1);

    inv->SetHasItem(100525, true);
    inv->SetHasItem(100526, true);
    EXPECT_EQ(Ring().size(), 7u) << "seven items leave no placeholder and normalising ends";
    for (const int id : Ring()) EXPECT_NE(id, -1);
}

TEST_F(InventoryTest, ALongFrameLandsTheRingOnItsPlacesInsteadOfCarryingItPast) {
    Inventory* inv = MakeInventory(100600, "100501 100502 100503");
    render->SetInventory(inv);
    InventoryRender::SetCloseOnRemoval(false);
    for (const int id : {kKey, kLamp, kOil}) inv->SetHasItem(id, true);
    InventoryRender::Open();
    // Half a second of frames lets the ring settle, so that the slides below start from rest.
    Frames(10);
    // Each browse moves the shown entries one place on; a frame of half a second (six times its length
    // of the remaining way, three times over) ends every slide exactly on its place.
    for (const bool left : {true, false, false}) {
        left ? InventoryRender::BrowseLeft() : InventoryRender::BrowseRight();
        int sliding = 0;
        // Entries in state 2 are left out, as they need not lie at their targets. The count must
        // be above zero, or the frame below would have nothing to prove.
        for (const inventory::InventoryEntry& e : InventoryState().ring)
            sliding += e.state != 2 && !e.AtTarget() ? 1 : 0;
        ASSERT_GT(sliding, 0);
        Frames(1, 0.5f);
        for (const inventory::InventoryEntry& e : InventoryState().ring) {
            if (e.state == 2) continue;
            // Compared without tolerance. Unlimited, a step of three times the remaining way would
            // carry an entry 0.3 from its place to 0.6 beyond it.
            EXPECT_EQ(e.x, e.targetX) << e.itemId;
            EXPECT_EQ(e.y, e.targetY) << e.itemId;
        }
    }
}

TEST_F(InventoryTest, ARightCombinationRunsItsScriptAndTakesBothItemsAWrongOneIsRefused) {
    Inventory* inv = MakeInventory(100600, "100501 100502 100503");
    render->SetInventory(inv);
    for (const int id : {kKey, kOil, kLamp}) inv->SetHasItem(id, true);
    ASSERT_EQ(Ring().front(), kLamp);
    InventoryRender::Open();
    // Opening the menu also fills held with the front entry; the test skips the menu and sets it
    // before StartCombine() needs it.
    InventoryState().held = InventoryState().ring.front();
    InventoryRender::StartCombine();
    EXPECT_EQ(InventoryState().combineSource, kLamp);
    Frames(20);

    // The key is the wrong partner: the criterion hides the combination.
    story.criteria[kOilCombine] = {true, true, false};
    while (Ring().front() != kKey) InventoryRender::BrowseLeft();
    Frames(20);
    InventoryRender::Confirm();
    // A refusal leaves no partner, starts the refusal timer at one second and runs no script; the
    // lamp remains the source, so another partner can be tried.
    EXPECT_EQ(InventoryState().combinePartner, -1);
    EXPECT_EQ(InventoryState().refusalTimer, 1.0f);
    EXPECT_TRUE(story.started.empty());

    story.criteria[kOilCombine] = {true, true, true};
    while (Ring().front() != kOil) InventoryRender::BrowseLeft();
    Frames(20);
    InventoryRender::Confirm();
    EXPECT_EQ(InventoryState().combinePartner, kOil);
    // Confirm() sets the partner at once; the script and the loss of both items are checked after
    // these three seconds of frames.
    Frames(60);
    EXPECT_EQ(story.started, std::vector<int>{kOilCombineScript});
    EXPECT_FALSE(Owns(kLamp));
    EXPECT_FALSE(Owns(kOil));
    EXPECT_TRUE(Owns(kKey));
    EXPECT_EQ(InventoryState().combineSource, -1);
    EXPECT_TRUE(InventoryRender::IsShown()) << "taking the combined items does not close the display";
}

TEST_F(InventoryTest, TheMenuOpensOnAnItemOffersWhatItsTableShowsAndUseClosesTheRing) {
    TestScreens screens;
    // The display reaches the front end through this port, so the table has to be set before the
    // frame that places the menu. It points at a local object and is cleared again at the end of
    // the test.
    base::GamePort<base::FrontEndScreensPort>::Set(&screens);
    Inventory* inv = MakeInventory(100600, "100501 100502");
    render->SetInventory(inv);
    InventoryRender::Open();
    Frames(1);
    ASSERT_EQ(screens.screens.count(InventoryRender::kMenuScreen), 1u) << "the menu is placed as screen 9";
    render->call("t", nullptr, "inv_open_menu");
    EXPECT_FALSE(screens.opened) << "the menu refuses a placeholder";

    // The key is given while the display is open, with closing on removal off for that step; it is
    // on again for the checks on closing further down.
    InventoryRender::SetCloseOnRemoval(false);
    inv->SetHasItem(kKey, true);
    InventoryRender::SetCloseOnRemoval(true);
    render->call("t", nullptr, "inv_open_menu");
    ASSERT_TRUE(screens.opened);
    const inventory::InventoryDisplayState& s = InventoryState();
    EXPECT_TRUE(s.menuOpen);
    EXPECT_EQ(s.held.itemId, kKey);
    EXPECT_TRUE(s.ring.front().dimmed);
    EXPECT_EQ(s.visibleTimer, 60.0f);
    Frames(30);
    EXPECT_EQ(s.held.y, -0.4f) << "the selected item rises above the lowered ring";
    // key.it has a use line and no examine line, so the use id is filled and the examine id stays
    // -1.
    EXPECT_NE(s.held.useId, -1);
    EXPECT_EQ(s.held.examineId, -1);
    // Pad up picks the use action: its script starts, and menu and ring close together.
    render->call("t", nullptr, "inv_pad_up");
    EXPECT_EQ(story.started, std::vector<int>{kKeyUse});
    EXPECT_FALSE(InventoryRender::IsShown());
    EXPECT_FALSE(screens.opened);

    // Taken by a refresh of the variables, the item closes the display.
    InventoryRender::Open();
    // The variable is written directly, past SetHasItem(), so Refresh() has to find the loss by
    // itself.
    world::GameState::Get()->vars.SetBool(kKey, false);
    inv->Refresh();
    EXPECT_FALSE(InventoryRender::IsShown());
    base::GamePort<base::FrontEndScreensPort>::Clear(&screens);
}

TEST_F(InventoryTest, OwnershipSurvivesASaveAndLoadWithTheSameRingAfterBothRuns) {
    Inventory* inv = MakeInventory(100600, "100501 100502 100503");
    render->SetInventory(inv);
    inv->SetHasItem(kOil, true);
    inv->SetHasItem(kKey, true);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    world::GameState::Get()->callObj("mgr", nullptr, "save", save.Get());
    const std::vector<int> before = Ring();

    // After the save one owned item is lost and a new one gained, so the load has to set a
    // variable back in each direction.
    inv->SetHasItem(kOil, false);
    inv->SetHasItem(kLamp, true);
    world::GameState::Get()->callObj("mgr", nullptr, "load", save.Get());
    EXPECT_TRUE(Owns(kOil));
    EXPECT_TRUE(Owns(kKey));
    EXPECT_FALSE(Owns(kLamp));
    const std::vector<int> first = Ring();
    base::AfterLoadHooks().Run();  // the second run, after all actors loaded
    EXPECT_EQ(Ring(), first);
    // The order of the ring after a load is left open: the placeholders are dropped and the two
    // saved items just have to be there.
    std::vector<int> owned;
    for (const int id : first)
        if (id != -1) owned.push_back(id);
    EXPECT_EQ(owned.size(), 2u);
    EXPECT_NE(std::find(owned.begin(), owned.end(), kOil), owned.end());
    EXPECT_NE(std::find(owned.begin(), owned.end(), kKey), owned.end());
    (void)before;
}

TEST_F(InventoryTest, ADeadItemCountsAsAbsentAndAGoneInventoryLeavesNoHook) {
    Inventory* inv = MakeInventory(100600, "100501 100502");
    render->SetInventory(inv);
    inv->SetHasItem(kKey, true);
    inv->SetHasItem(kLamp, true);
    // Counted while the inventory lives, as its hook is included; its end must lower the count by
    // exactly one.
    const int hooks = base::AfterLoadHooks().GetCount();
    for (v3d_FrmActorPtr& actor : made)
        if (auto* item = dynamic_cast<inventory::InventoryItem*>(actor.Get());
            item != nullptr && item->GetIdentity() == kKey) {
            item->DoneActor();
            actor = nullptr;
        }
    // Pointers are nulled in the loop and erased after it, because erasing inside would invalidate
    // the loop's iterators. The item ended above now counts as absent.
    std::erase(made, nullptr);
    EXPECT_EQ(inv->GetItem(kKey), nullptr);
    EXPECT_EQ(InventoryRender::GetSelectedItem(), kLamp);
    InventoryRender::BrowseLeft();
    EXPECT_EQ(InventoryRender::GetSelectedItem(), -1) << "the dead key's entry is a placeholder";
    Frames(3);
    for (v3d_FrmActorPtr& actor : made)
        if (actor.Get() == inv) {
            actor->DoneActor();
            actor = nullptr;
        }
    std::erase(made, nullptr);
    EXPECT_EQ(base::AfterLoadHooks().GetCount(), hooks - 1);
    Frames(3);  // without its inventory the display closes
    EXPECT_FALSE(InventoryRender::IsShown());
}

TEST_F(InventoryTest, DamagedConfigurationsAreReportedAndSurvived) {
    struct Case {
        const char* type;
        const char* config;
    };
    // The cases cover missing fields, values of the wrong kind, a missing resource and a list that
    // holds no number. Each still has to yield an actor and report at least one error.
    const Case cases[] = {
        {"mod_engobj_zantor.inventoryitem", "id 100530"},
        {"mod_engobj_zantor.inventoryitem", "id 100531 name_id \"x\" legal_in 4 mesh 5 it_res \"missing.it\""},
        {"mod_engobj_zantor.inventory", "id 100610"},
        {"mod_engobj_zantor.inventory", "id 100611 items \"abc\""},
        {"mod_engobj_zantor.inventoryrender", ""},
        {"mod_engobj_zantor.hacking", "name 5 field_width 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const v3d_FrmActorPtr actor = Make(c.type, c.config);
        EXPECT_NE(actor, nullptr);
        EXPECT_FALSE(TakeCodes().empty());
        if (auto* inv = dynamic_cast<Inventory*>(actor.Get())) {
            inv->SetHasItem(100530, true);
            inv->Refresh();
        }
    }
}

TEST_F(InventoryTest, DamagedItemAndInventoryConfigurationsAreSurvived) {
    Inventory* inv = MakeInventory(100600, "100501 100502");
    render->SetInventory(inv);
    const struct {
        const char* type;
        std::string_view text;
    } images[] = {
        {"mod_engobj_zantor.inventoryitem",
         "id 100540 name_id 100801 legal_in \"meridel\" mesh \"art/items/key.tre\" it_res \"lamp.it\""},
        {"mod_engobj_zantor.inventory", "id 100620 items 100501 100502 100503 100599"},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.type);
        const std::vector<std::uint8_t> bytes(image.text.begin(), image.text.end());
        // Builds one actor from a damaged text, uses it if it is an inventory, and ends it. The
        // actor is made directly and not added to the fixture's list, so the many runs do not pile
        // up.
        const auto read = [&](std::span<const std::uint8_t> damaged) {
            const std::string text(damaged.begin(), damaged.end());
            const v3d_CUtilQlmChunkPtr chunk = Chunk(text);
            // A text that no longer parses gives no chunk, which is a valid outcome.
            if (!chunk) return;
            const v3d_FrmActorPtr actor = v3d_FrmCreateActor(frm.Get(), "made", image.type, scope.Get(), chunk.Get());
            if (auto* made = dynamic_cast<Inventory*>(actor.Get())) {
                made->SetHasItem(100501, true);
                made->Refresh();
            }
            // Ends the actor before the next text, which may carry the same id.
            if (actor) actor->DoneActor();
        };
        const MutationReport mutations = RunMutations(bytes, 100700, 300, read);
        EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
        const MutationReport truncations = RunTruncations(bytes, read);
        EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
    }
    rec.errors.clear();
}

}  // namespace
