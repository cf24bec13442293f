/// The inventory display: the main character's owned items as a ring of boxes along the bottom of the
/// screen, each with the item's mesh turning inside it; browsing, a small menu of actions for the
/// selected item (front-end screen 9, `MouseInventoryMenu`), examining and using items, and combining
/// two of them.
///
///     type "mod_engobj_zantor.inventoryrender"
///     param { name "inventoryrender" }
///
/// Commands (`call`): "open_inventory", "close_inventory", "browse_left", "browse_right",
/// "inv_default_action", "inv_cancel_combine", "inv_open_menu", "inv_screen_lmb_release",
/// "inv_screen_lmb_press", "inv_pad_up", "inv_pad_down", "inv_pad_left", "inv_pad_right".
///
/// The ring's front entry is the selected item; with fewer than six displayed items the ring is filled
/// with grey placeholder boxes. A gained item pops the ring up for 1.5 s with the item in front. A
/// combination is chosen by marking a source, browsing to a partner and confirming: the source item's
/// first shown interaction of category "inventory_combine" (its criterion script decides which partner
/// is right) runs, and both items are taken; when none is shown the refusal icon shows for a second.
/// What an item offers is its interaction table: categories "inventory_use", "inventory_examine",
/// "inventory_combine", "inventory_visible" (shown at the bottom centre while the ring is hidden) and,
/// of the world's interaction menu, "use_inv_item_on_world".
///
/// There is one display per process; its state (`InventoryDisplayState`) is a game singleton shared
/// with the menu, and the first actor set up serves `InventoryDisplay()` (game/base/ports.h). Entries
/// watch their items and meshes: an item that died counts as a placeholder. Easing towards targets is
/// capped, so a long frame lands on the target instead of overshooting. Main thread only.
#pragma once

#include <deque>
#include <memory>

#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/ports.h"
#include "game/gui/button.h"
#include "game/gui/window.h"
#include "game/inventory/inventory.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace sound {
class AmbientSound;
}  // namespace sound
namespace inventory {

class InventoryRender;
class MouseInventoryMenu;

/// One ring slot, or the held entry.
struct InventoryEntry {
    /// -1 marks a placeholder.
    int itemId = -1;
    v3d_CUtilEye<InventoryItem> item;
    v3d_CUtilEye<v3d_CEngPos> mesh;
    float angle = 0.0f;
    v3d_CUtilStr name;
    float x = 0.0f, y = 0.0f, size = 0.0f;
    float targetX = 0.0f, targetY = 0.0f, targetSize = 0.0f;
    int useId = -1, examineId = -1, combineId = -1;
    /// 0 at rest, 1 sliding in, 2 hidden.
    int state = 2;
    bool highlight = false;
    bool dimmed = false;

    /// No item, or an item that has died.
    bool IsPlaceholder() const noexcept { return itemId == -1 || !item; }
    /// The item's interaction table, or null.
    focus::InteractionTable* GetTable() const noexcept { return item ? &item->GetInteractions() : nullptr; }
    bool AtTargetX() const noexcept { return x == targetX; }
    bool AtTarget() const noexcept { return x == targetX && y == targetY; }
};

/// The display's process-wide state.
class InventoryDisplayState final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    v3d_CUtilEye<Inventory> inventory;
    std::deque<InventoryEntry> ring;
    InventoryEntry held;
    int rememberedSelection = -1;
    int combineSource = -1;
    int combinePartner = -1;
    float visibleTimer = 0.0f;
    float elapsed = 0.0f;
    float combineTimeout = 0.0f;
    float refusalTimer = 0.0f;
    int combinePhase = 0;
    bool popup = false;
    bool menuOpen = false;
    bool closeOnRemoval = true;
    int nameToken = 0;
    v3d_CUtilEye<InventoryRender> actor;
    v3d_CUtilPtr<MouseInventoryMenu> menu;
    bool menuPlaced = false;
    v3d_CUtilPtr<v3d_CEngTex> boxTexture;
    v3d_CUtilPtr<v3d_CEngTex> plusTexture;
    v3d_CUtilPtr<v3d_CEngTex> refusalTexture;
    std::unique_ptr<sound::AmbientSound> invalidCombineSound;
    std::unique_ptr<sound::AmbientSound> validCombineSound;

    InventoryDisplayState();
    ~InventoryDisplayState() override;
};

InventoryDisplayState& InventoryState();

class InventoryRender final : public v3d_CFrmActor, public base::InventoryDisplayPort {
public:
    /// The front end's id of the menu screen.
    static constexpr int kMenuScreen = 9;
    /// Layout modes.
    static constexpr int kAfterBrowseLeft = 0, kAfterBrowseRight = 1, kAnimate = 2, kJump = 3;

    ~InventoryRender() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    /// The port: the inventory actor of a new main character.
    void SetInventory(v3d_CFrmActor* inventory) override;

    /// The operations; plain functions over the process-wide state, callable without the actor.
    static void ShowInventory(Inventory* inventory);
    static void AddItem(Inventory* inventory, world::Identity item);
    static void RemoveItem(Inventory* inventory, world::Identity item);
    /// The front entry's item id, -1 when the ring is empty or holds no item in front.
    static int GetSelectedItem();
    static bool IsShown() { return InventoryState().visibleTimer > 0.0f; }
    static void SetCloseOnRemoval(bool on) { InventoryState().closeOnRemoval = on; }
    static bool IsCloseOnRemoval() { return InventoryState().closeOnRemoval; }

    static void Open();
    static void Close();
    static void BrowseLeft();
    static void BrowseRight();
    static void PadLeft();
    static void PadRight();
    static void Examine();
    static void Use();
    static void StartCombine();
    static void Confirm();
    static void Back();
    static void Layout(int mode);
    /// One frame of the display, as `Action` runs it.
    static void Step(float frameTime);

    /// Removes placeholders while any is left beyond six entries, then fills up to six.
    static void NormaliseRing();
    static void ResetHeld();
    /// Opens the menu screen through the front end; false when it refused.
    static bool OpenMenu();

private:
    static void HideName();
    /// The stages of `Step`, in order.
    static void StepHousekeeping(float frameTime);
    static void StepCombine(Inventory& inventory);
    /// Runs the chosen combination and takes both items, keeping the display open.
    static void FinishCombine(Inventory& inventory);
    static void DrawCombineIcon(float frameTime);
    /// While the ring is hidden: the front item's box at the bottom centre, if it asks to be visible.
    static void DrawHiddenRing();
    /// Counts the display's timers down; false when the display closed.
    static bool StepTimers(float frameTime);
    /// How far the ring is slid down while it opens or closes, 0 at rest.
    static float SlideOffset();
    static void StepRing(float frameTime, float offset);
    static void StepHeld(float frameTime, float offset);
    static void StepEntry(InventoryEntry& entry, float frameTime);
    static void DrawEntry(InventoryEntry& entry, bool indicator, float yOffset);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

/// The menu of actions for the selected item: examine, use, combine and use on the object in focus.
class MouseInventoryMenu final : public gui::Screen {
public:
    enum Button { kExamine = 0, kUse = 1, kCombine = 2, kUseOnWorld = 3 };

    MouseInventoryMenu();

    void Arrange();
    bool Open() override;
    void Close() override;
    void Show(bool shown) override;
    void Tick(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;

    int GetUseOnWorldId() const noexcept { return m_useOnWorld; }

private:
    v3d_CUtilPtr<gui::GfxButton> m_buttons[4];
    int m_useOnWorld = -1;
};

}  // namespace inventory
