/*
 * Keeps track of which listed items are owned and what the inventory display shows. Ownership
 * lives in the game state's boolean variables, keyed by item id; m_items only maps the ids to item
 * objects. SetHasItem writes the variable and updates the display, and Refresh replays this for
 * the listed items after a load, through a hook that InitActor adds. The item objects must be
 * known to the object manager before the inventory that lists them is set up.
 */
#include "game/inventory/inventory.h"

#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/focus/focus_character.h"
#include "game/inventory/inventory_render.h"
#include "game/world/game_state.h"
#include "game/world/load_tree.h"
#include "game/world/object_manager.h"
#include "util/cont/array.h"

namespace inventory {

namespace {

constexpr const char* kCharacterKind = "Character";
constexpr const char* kSceneRoot = "scene_root";

}  // namespace

int InventoryItem::ParseLegalWorld(const v3d_CUtilStr& text) noexcept {
    if (text == "halde") return kHalde;
    if (text == "meridel") return kMeridel;
    // Any other text, an empty one included, allows both worlds.
    return kBothWorlds;
}

void InventoryItem::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    v3d_CUtilStr info;
    cfg.ExtractInt(m_nameId, info, "name_id", true, -1);
    m_legalWorld = ParseLegalWorld(cfg.ExtractStr("legal_in", true, {}));
    const v3d_CUtilStr mesh = cfg.ExtractStr("mesh", true, {});
    // m_scenePos stays null if the load tree has no such node; a node that is found starts
    // disabled.
    m_scenePos = nullptr;
    if (const world::LoadTree::Instance* node = world::LoadTree::FindNode(mesh.View(), kSceneRoot);
        node != nullptr && node->pos) {
        m_scenePos = node->pos;
        m_scenePos->SetEnable(false);
    }
    const v3d_CUtilStr table = cfg.ExtractStr("it_res", true, {});
    focus::InteractionTable::LoadTable(*this, m_interactions, table);
    cfg.Finish();
}

Inventory::~Inventory() {
    RemoveHook();
}

void Inventory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    v3d_CUtilArray<int> ids;
    cfg.ExtractIntArray(ids, "items", true);
    cfg.Finish();
    world::ObjectManager* objects = world::ObjectManager::Get();
    world::VariableSet& vars = world::GameState::Get()->vars;
    for (int i = 0; i < ids.GetCount(); ++i) {
        const world::Identity id = ids[i];
        // An id without an object, or with one that is no InventoryItem, is entered with null, and
        // GetItem then returns null for it.
        m_items[id] = dynamic_cast<InventoryItem*>(objects->GetObject(id));
        // Only a missing variable is set, so ownership already recorded survives.
        if (!vars.HasBool(id)) vars.SetBool(id, false);
    }
    if (m_afterLoad == 0) {
        // The eye keeps a hook of a dead inventory harmless until its destructor removes it.
        v3d_CUtilEye<Inventory> self(this);
        m_afterLoad = base::AfterLoadHooks().Add([self] {
            if (Inventory* inventory = self.Get()) inventory->Refresh();
        });
    }
}

void Inventory::DoneActor() {
    RemoveHook();
    world::DataObjectBase::DoneActor();
}

void Inventory::RemoveHook() noexcept {
    // Id 0 means no hook, so DoneActor and the destructor can both call this.
    if (m_afterLoad == 0) return;
    base::AfterLoadHooks().Remove(m_afterLoad);
    m_afterLoad = 0;
}

Inventory* Inventory::FindOwner(world::Identity item) {
    world::ObjectManager* objects = world::ObjectManager::Find();
    if (objects == nullptr) return nullptr;
    Inventory* owner = nullptr;
    objects->ForEachOfKind(kCharacterKind, [&](world::DataObjectBase& object) {
        // The walk is not cut short, so later objects are passed over here and the first match
        // wins.
        if (owner != nullptr) return;
        const focus::FocusCharacter* character = dynamic_cast<focus::FocusCharacter*>(&object);
        if (character == nullptr) return;
        auto* inventory = dynamic_cast<Inventory*>(character->GetInventoryActor());
        if (inventory != nullptr && inventory->Lists(item)) owner = inventory;
    });
    return owner;
}

InventoryItem* Inventory::GetItem(world::Identity item) const {
    const auto found = m_items.find(item);
    // Null stands both for an id not listed and for an item whose object is gone.
    return found != m_items.end() ? found->second.Get() : nullptr;
}

void Inventory::SetHasItem(world::Identity item, bool has) {
    InventoryItem* entry = GetItem(item);
    if (entry == nullptr) return;
    const v3d_CFrmActorHold hold(entry);
    // The variable records ownership in either world, while the display shows the item only where
    // it is legal. A kHalde item gained in the other world is stored as true but taken off the
    // display; a Refresh in its own world adds it.
    world::GameState::Get()->vars.SetBool(item, has);
    if (has && entry->IsLegalIn(base::Globals().activeWorld))
        InventoryRender::AddItem(this, item);
    else
        InventoryRender::RemoveItem(this, item);
}

void Inventory::Refresh() {
    const v3d_CFrmActorHold hold(this);
    // The walk copies the ids first: the display's calls may not change the map, but a script run
    // from them could end this inventory.
    std::vector<world::Identity> ids;
    ids.reserve(m_items.size());
    for (const auto& [id, item] : m_items)
        if (item) ids.push_back(id);
    const world::VariableSet& vars = world::GameState::Get()->vars;
    for (const world::Identity id : ids) {
        bool has = false;
        vars.GetBool(id, has);
        // SetHasItem looks the item up again, so one that vanished during the loop is skipped.
        SetHasItem(id, has);
    }
}

}  // namespace inventory
