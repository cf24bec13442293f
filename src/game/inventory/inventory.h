/// The inventory model: which items exist, which character's inventory lists them and which of them the
/// player owns now.
///
///     type "mod_engobj_zantor.inventoryitem"
///     param { id 100500 name_id 100501 legal_in "halde" mesh "art/items/key.tre" it_res "items/key.it" }
///
///     type "mod_engobj_zantor.inventory"
///     param { id 100600 items [ 100500 100510 ] }
///
/// Ownership is not kept here: it is the bool game variable (`GameState`, game/world/game_state.h) keyed
/// by the item's id, so it is saved and loaded with the game and scripts test and set it like any other
/// variable. An inventory creates the variable as false when it does not exist yet and keeps a value that
/// a save or a script set first. Whenever ownership changes through `SetHasItem`, the item is added to or
/// removed from the displayed ring (game/inventory/inventory_render.h); an owned item that is not legal in
/// the active world (`GameGlobals::activeWorld`) stays owned but is not shown.
///
/// An item keeps the position of the node "scene_root" of the loaded object tree named by "mesh",
/// disabled until the display shows it; without that tree or node it has none and the display shows its
/// box alone. Inventories watch their items: an id that names no item, or an item that has died, counts
/// as absent (never shown, ignored by `SetHasItem`), though its variable is still made. A character's
/// inventory is its "inventory_actor" link; `Inventory::FindOwner` walks the characters in the order
/// of the object manager's kind list. While an inventory lives it is refreshed from the variables after
/// every load (`AfterLoadHooks`, game/base/hooks.h). Nothing of either class is written to a save
/// besides the variables. Main thread only.
#pragma once

#include <map>

#include "eng/interf/eng_pos.h"
#include "game/base/hooks.h"
#include "game/focus/interaction_table.h"
#include "game/world/data_object.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace inventory {

class InventoryItem final : public world::DataObjectBase {
public:
    /// The world an item may be shown in.
    enum LegalWorld { kBothWorlds = 0, kHalde = 1, kMeridel = 2 };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    /// World number of a "legal_in" text: "halde" 1, "meridel" 2, anything else 0.
    static int ParseLegalWorld(const v3d_CUtilStr& text) noexcept;

    int GetNameId() const noexcept { return m_nameId; }
    int GetLegalWorld() const noexcept { return m_legalWorld; }
    /// True when the item may be shown while the world is active.
    bool IsLegalIn(int world) const noexcept { return m_legalWorld == kBothWorlds || m_legalWorld == world; }
    /// The mesh's position, or null.
    v3d_CEngPos* GetScenePos() const noexcept { return m_scenePos.Get(); }
    focus::InteractionTable& GetInteractions() noexcept { return m_interactions; }

private:
    int m_nameId = -1;
    int m_legalWorld = kBothWorlds;
    v3d_CUtilPtr<v3d_CEngPos> m_scenePos;
    focus::InteractionTable m_interactions;
};

class Inventory final : public world::DataObjectBase {
public:
    ~Inventory() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;

    /// The first inventory, over the characters in the object manager's kind list, that lists the item;
    /// null when none does.
    static Inventory* FindOwner(world::Identity item);

    /// Sets the item's ownership variable and shows or hides it in the display; nothing when this
    /// inventory does not list the item or the item is absent.
    void SetHasItem(world::Identity item, bool has);
    /// Applies every listed item's current variable (false when missing) through `SetHasItem`, in
    /// ascending id order.
    void Refresh();

    bool Lists(world::Identity item) const { return m_items.contains(item); }
    /// The listed item, or null when it is not listed, named no item or has died.
    InventoryItem* GetItem(world::Identity item) const;
    /// The listed ids, ascending.
    const std::map<world::Identity, v3d_CUtilEye<InventoryItem>>& GetItems() const noexcept { return m_items; }

private:
    void RemoveHook() noexcept;

    std::map<world::Identity, v3d_CUtilEye<InventoryItem>> m_items;
    base::HookKey m_afterLoad = 0;
};

}  // namespace inventory
