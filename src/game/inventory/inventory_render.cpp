/*
 * Keeps the owned items of the displayed inventory in a ring and shows it as an animated strip
 * with a front item, a menu round that item and a mode that joins two items. The state lives in
 * one shared `InventoryDisplayState`, which the static methods and the menu screen both change.
 * Input commands alter the ring, timers and modes, then call `Layout`, which sets targets; `Step`
 * later moves entries towards them and draws. `Layout` reads the modes, so these have to be set
 * first. `AddItem` and `RemoveItem` change the ring when ownership changes.
 */
#include "game/inventory/inventory_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/input/mouse_cursor.h"
#include "game/sound/ambient_sound.h"
#include "game/world/object_manager.h"

using focus::InteractionTable;

namespace inventory {

namespace {

// One entry more than there are slots: in a ring of six the entry at index 3 has no slot and stays
// hidden. Browsing left brings that entry in at the right edge.
constexpr int kRingSize = 6;
constexpr int kVisibleSlots = 5;
/// Ring indices of the five slots, left to right: second-to-last, last, front, second, third.
constexpr int kSlotOffset[kVisibleSlots] = {-2, -1, 0, 1, 2};
// Positions run from -1 to 1 across the screen with y upwards; `DrawEntry` turns them into 640 x
// 480 units. The menu variant moves the neighbours outwards and the strip down to make room for
// the enlarged held item.
constexpr float kSlotX[kVisibleSlots] = {-0.59f, -0.33f, 0.0f, 0.33f, 0.59f};
constexpr float kSlotXMenu[kVisibleSlots] = {-0.65f, -0.4f, 0.0f, 0.4f, 0.65f};
constexpr float kSlotSize[kVisibleSlots] = {0.06f, 0.09f, 0.12f, 0.09f, 0.06f};
constexpr float kRingY = -0.65f;
constexpr float kRingYMenu = -0.8f;

constexpr std::uint32_t kBoxNormal = 0xFFFFFFFFu;
constexpr std::uint32_t kBoxHighlight = 0xFF71E2FFu;
constexpr std::uint32_t kBoxGrey = 0xFF595959u;
/// The font manager's colour of item names.
constexpr int kNameColorType = 7;

constexpr const char* kBoxTexture = "art/gui/textures/gui_inventory_box.png";
constexpr const char* kPlusTexture = "art/gui/textures/inventory/plus.png";
constexpr const char* kRefusalTexture = "art/gui/textures/inventory/forbidden.png";

constexpr const char* kInvalidCombineSound = "sound/gui/gui_invalid_combine.wav";
constexpr const char* kValidCombineSound = "sound/gui/gui_valid_combine.wav";
constexpr int kInterfaceClass = 3;

constexpr const char* kUseCategory = "inventory_use";
constexpr const char* kExamineCategory = "inventory_examine";
constexpr const char* kCombineCategory = "inventory_combine";
constexpr const char* kVisibleCategory = "inventory_visible";
constexpr const char* kUseOnWorldCategory = "use_inv_item_on_world";

InventoryDisplayState& S() {
    return InventoryState();
}

// Does nothing while no converter exists, so the display can open and close without one.
void ActivateInput(const char* state, bool on) {
    input::CmdConverter* converter = input::CmdConverter::GetInstance();
    if (converter == nullptr) return;
    if (on)
        converter->ActivateState(state);
    else
        converter->DeactivateState(state);
}

world::ObjectManager& Objects() {
    return *world::ObjectManager::Get();
}

/// The first shown interaction of the category after a criterion pass, or -1.
int FirstShown(InteractionTable& table, v3d_CFrmActor& owner, const char* category) {
    // The shown flags depend on criteria that may have changed since the last pass, so they are
    // brought up to date before they are read.
    InteractionTable::VerifyShow(Objects(), table, owner);
    for (const focus::InteractionEntry& entry : table.GetEntries())
        if (entry.shown && entry.category == category) return entry.id;
    return -1;
}

/// Moves the last entry to the front until the front holds the id, at most once per entry.
void RotateToFront(int id) {
    // If the id is not in the ring, the loop makes one full turn and leaves the order as it was.
    // `push_front` on a deque keeps references to its elements valid, so the last entry can be
    // moved from in the same call.
    std::deque<InventoryEntry>& ring = S().ring;
    for (std::size_t i = 0; i < ring.size() && ring.front().itemId != id; ++i) {
        ring.push_front(std::move(ring.back()));
        ring.pop_back();
    }
}

// Can leave the ring shorter than `kRingSize` or empty, so callers follow it with `NormaliseRing`.
// Together the two gather the real items at the front and the placeholders at the end.
void RemovePlaceholders() {
    std::deque<InventoryEntry>& ring = S().ring;
    std::erase_if(ring, [](const InventoryEntry& e) { return e.IsPlaceholder(); });
}

// Skips placeholders, so their id cannot match. The pointer leads into the ring and must not be
// kept across a call that erases or rotates entries.
InventoryEntry* FindRingEntry(int id) {
    for (InventoryEntry& entry : S().ring)
        if (!entry.IsPlaceholder() && entry.itemId == id) return &entry;
    return nullptr;
}

// Needs a ring that is not empty, since it divides by its size; `Layout` normalises first. The
// added n lifts negative remainders: with six entries slot 0 gives (-2 + 6) % 6 = 4, slot 1 gives
// 5 and slot 2 gives 0, the front.
int IndexOfSlot(int slot) {
    const int n = static_cast<int>(S().ring.size());
    return ((kSlotOffset[slot] % n) + n) % n;
}

/// The item-name colour as the subtitle line takes it (0xRRGGBBAA); white while none is configured.
std::uint32_t NameColor() {
    // Moves alpha from the top byte to the bottom one: 0x8071E2FF becomes 0x71E2FF00 | 0x80 =
    // 0x71E2FF80. A colour of 0 counts as not configured.
    const std::uint32_t argb = gui::GetColorOfType(kNameColorType);
    return argb == 0 ? 0xFFFFFFFFu : (argb << 8) | (argb >> 24);
}

std::unique_ptr<sound::AmbientSound> MakeSound(const char* wave) {
    auto sound = std::make_unique<sound::AmbientSound>();
    sound->inMemory = true;
    sound->soundClass = kInterfaceClass;
    sound->SetWave(v3d_CUtilStr(wave));
    return sound;
}

void Play(const std::unique_ptr<sound::AmbientSound>& sound) {
    if (sound) sound->Play(0);
}

}  // namespace

// Constructor and destructor are defined here, where `AmbientSound` is a complete type, as the
// `unique_ptr` sound members need that to delete their objects.
InventoryDisplayState::InventoryDisplayState() = default;
InventoryDisplayState::~InventoryDisplayState() = default;

InventoryDisplayState& InventoryState() {
    return *base::GameSingleton<InventoryDisplayState>::Get();
}

InventoryRender::~InventoryRender() {
    base::GamePort<base::InventoryDisplayPort>::Clear(this);
}

// The first instance becomes the display actor and takes the port; a later one leaves both alone
// while the first is registered. Sounds and menu are created once and then shared, while the
// textures are loaded again on each call.
void InventoryRender::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    InventoryDisplayState& s = S();
    if (!s.actor) {
        s.actor = this;
        base::GamePort<base::InventoryDisplayPort>::Set(this);
    }
    s.boxTexture = gui::GUIRender_LoadTexture(kBoxTexture);
    s.plusTexture = gui::GUIRender_LoadTexture(kPlusTexture);
    s.refusalTexture = gui::GUIRender_LoadTexture(kRefusalTexture);
    if (!s.invalidCombineSound) s.invalidCombineSound = MakeSound(kInvalidCombineSound);
    if (!s.validCombineSound) s.validCombineSound = MakeSound(kValidCombineSound);
    SetActorState(v3d_FrmActorState::Active);
    if (!s.menu) s.menu = new MouseInventoryMenu;
    s.menu->Arrange();
}

// Gives up the actor slot and the port if this instance holds them. The shared ring, menu and
// sounds stay in the state.
void InventoryRender::DoneActor() {
    InventoryDisplayState& s = S();
    if (s.actor.Get() == this) {
        s.actor = nullptr;
        base::GamePort<base::InventoryDisplayPort>::Clear(this);
    }
    v3d_CFrmActor::DoneActor();
}

// Maps command names to the static methods; a name without a row goes on to the base class.
// Several rows test the mode first, so that one button can serve the ring, the menu and the choice
// of a partner without acting twice.
void InventoryRender::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<InventoryRender> kRows[] = {
        {"open_inventory", [](InventoryRender&, v3d_FrmCaller) { Open(); }},
        {"close_inventory", [](InventoryRender&, v3d_FrmCaller) { Close(); }},
        {"browse_left",
         [](InventoryRender&, v3d_FrmCaller) {
             if (!S().menuOpen) BrowseLeft();
         }},
        {"browse_right",
         [](InventoryRender&, v3d_FrmCaller) {
             if (!S().menuOpen) BrowseRight();
         }},
        {"inv_default_action", [](InventoryRender&, v3d_FrmCaller) { Examine(); }},
        {"inv_cancel_combine",
         [](InventoryRender&, v3d_FrmCaller) {
             if (S().combineSource != -1) Back();
         }},
        {"inv_open_menu",
         [](InventoryRender&, v3d_FrmCaller) {
             if (!S().menuOpen && S().combineSource == -1) OpenMenu();
         }},
        {"inv_screen_lmb_release",
         [](InventoryRender&, v3d_FrmCaller) {
             // A click means different things by mode: it picks the partner while combining, opens
             // the menu from the plain ring, and otherwise goes to the open menu.
             if (S().combineSource != -1)
                 Confirm();
             else if (!S().menuOpen)
                 OpenMenu();
             else if (S().menu)
                 S().menu->OnInput("lmb_release");
         }},
        {"inv_screen_lmb_press",
         [](InventoryRender&, v3d_FrmCaller) {
             if (S().menu) S().menu->OnInput("lmb_press");
         }},
        {"inv_pad_up", [](InventoryRender&, v3d_FrmCaller) { Confirm(); }},
        {"inv_pad_down", [](InventoryRender&, v3d_FrmCaller) { Back(); }},
        {"inv_pad_left", [](InventoryRender&, v3d_FrmCaller) { PadLeft(); }},
        {"inv_pad_right", [](InventoryRender&, v3d_FrmCaller) { PadRight(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void InventoryRender::Action(float frameTime) {
    const v3d_CFrmActorHold hold(this);
    Step(frameTime);
}

void InventoryRender::SetInventory(v3d_CFrmActor* inventory) {
    // A null pointer or an actor of another class becomes null here, which empties the display.
    ShowInventory(dynamic_cast<Inventory*>(inventory));
}

// Order matters on a change. The ring is cleared and the new inventory stored before `Refresh`,
// because `AddItem` ignores an inventory that is not the displayed one. The timer and popup flag
// are reset afterwards, because each item added has set them and the strip would otherwise pop up.
void InventoryRender::ShowInventory(Inventory* inventory) {
    InventoryDisplayState& s = S();
    if (inventory != s.inventory.Get()) {
        s.ring.clear();
        s.inventory = inventory;
        if (inventory != nullptr) inventory->Refresh();
        s.visibleTimer = 0.0f;
        s.popup = false;
    }
    // Brings back the selection `Step` recorded last; an id that is no longer in the ring leaves
    // the order unchanged.
    if (s.rememberedSelection != -1 && !s.ring.empty()) RotateToFront(s.rememberedSelection);
}

int InventoryRender::GetSelectedItem() {
    const InventoryDisplayState& s = InventoryState();
    if (s.ring.empty() || s.ring.front().IsPlaceholder()) return -1;
    return s.ring.front().itemId;
}

// Ensures at least `kRingSize` entries, which `front()`, `back()` and the slot arithmetic rely on.
// Placeholders are dropped only while the ring is too long, and real items are kept: four items
// get two placeholders, and eight items stay eight.
void InventoryRender::NormaliseRing() {
    std::deque<InventoryEntry>& ring = S().ring;
    for (auto it = ring.begin(); ring.size() > kRingSize && it != ring.end();) {
        if (it->IsPlaceholder())
            it = ring.erase(it);
        else
            ++it;
    }
    while (ring.size() < kRingSize) ring.emplace_back();
}

// Hides the line only if it is still the one this display put up; a subtitle shown by something
// else in the meantime stays.
void InventoryRender::HideName() {
    InventoryDisplayState& s = S();
    if (s.nameToken != 0 && base::Subtitles().GetShownSubtitle() == s.nameToken) base::Subtitles().HideSubtitle();
}

// Ends any flight of the held copy at its target, hides it and lets the ring entry it came from
// show its mesh again.
void InventoryRender::ResetHeld() {
    InventoryDisplayState& s = S();
    s.held.x = s.held.targetX;
    s.held.y = s.held.targetY;
    s.held.size = s.held.targetSize;
    s.held.state = 2;
    for (InventoryEntry& entry : s.ring) entry.dimmed = false;
}

// Gives each entry a target from the current mode and does not draw. Entries start hidden (state
// 2) and the five in slots are switched on again. `kJump` also moves them to their targets at
// once, while `kAnimate` leaves the way there to `StepEntry`.
void InventoryRender::Layout(int mode) {
    InventoryDisplayState& s = S();
    NormaliseRing();
    for (InventoryEntry& entry : s.ring) entry.state = 2;
    const bool menu = s.menuOpen;
    for (int slot = 0; slot < kVisibleSlots; ++slot) {
        InventoryEntry& entry = s.ring[static_cast<std::size_t>(IndexOfSlot(slot))];
        // The chosen partner gets no slot here; it is placed beside the held item further down.
        if (s.combinePartner != -1 && entry.itemId == s.combinePartner) continue;
        entry.state = 0;
        entry.targetX = menu ? kSlotXMenu[slot] : kSlotX[slot];
        entry.targetY = menu ? kRingYMenu : kRingY;
        entry.targetSize = kSlotSize[slot];
        if ((mode == kAfterBrowseLeft && slot == 4) || (mode == kAfterBrowseRight && slot == 0)) {
            // The entry that just came into view starts 0.2 outside its slot and slides in: after
            // browsing left it goes from 0.79 to 0.59 on the right. Its old position belonged to
            // another slot or to none.
            entry.x = entry.targetX + (slot == 4 ? 0.2f : -0.2f);
            entry.y = entry.targetY;
            entry.size = entry.targetSize;
            entry.state = 1;
        } else if (mode == kJump) {
            entry.x = entry.targetX;
            entry.y = entry.targetY;
            entry.size = entry.targetSize;
        }
    }
    InventoryEntry& held = s.held;
    if (s.menuOpen) {
        held.targetX = 0.0f;
        held.targetY = -0.4f;
        held.targetSize = 0.16f;
    } else if (held.state != 2 && s.combineSource == -1) {
        // With the menu closed and no combine under way, the held copy flies back to its ring
        // entry. If that entry has no slot now, the copy just disappears.
        held.state = 2;
        if (InventoryEntry* back = FindRingEntry(held.itemId); back != nullptr && back->state != 2) {
            held.targetX = back->targetX;
            held.targetY = back->targetY;
            held.targetSize = back->targetSize;
            held.state = 0;
        }
    }
    if (s.combineSource != -1) {
        // While combining, the held source waits left of the centre and the partner, once chosen,
        // mirrors it on the right. This comes after the menu cases so that it overrides their
        // targets.
        held.targetX = -0.26f;
        held.targetY = -0.36f;
        held.targetSize = 0.1f;
        held.state = 0;
        if (s.combinePartner != -1)
            if (InventoryEntry* partner = FindRingEntry(s.combinePartner); partner != nullptr) {
                partner->state = 0;
                partner->targetX = 0.26f;
                partner->targetY = -0.36f;
                partner->targetSize = 0.1f;
            }
    }
}

// Moves an entry by a share of the remaining distance, so it slows as it arrives. At t = 0.05 the
// share is 0.3, and from t = 1/6 upwards it lands in one step. Hidden entries neither move nor
// turn.
void InventoryRender::StepEntry(InventoryEntry& entry, float t) {
    if (entry.state == 2) return;
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    entry.angle = std::fmod(entry.angle + t, kTwoPi);
    const float dx = entry.targetX - entry.x;
    const float dy = entry.targetY - entry.y;
    const float k = 6.0f * t * std::sqrt(dx * dx + dy * dy);
    // The factor is capped at 1: a long frame lands on the target instead of passing it.
    const float f = std::min(1.0f, 6.0f * t);
    // The approach alone would not end, so a step shorter than 0.001 lands on the target. At 60
    // frames a second the share is 0.1, so this happens within 0.01 of it. The exact landing is
    // what starts the menu and combine steps that wait for arrival.
    if (k < 0.001f || f >= 1.0f) {
        entry.x = entry.targetX;
        entry.y = entry.targetY;
        entry.state = 0;
    } else {
        entry.x += f * dx;
        entry.y += f * dy;
    }
    // Size changes at a steady 0.2 per second and is clamped at the target: growing from 0.06 to
    // 0.12 takes 0.3 seconds.
    const float step = 0.2f * t;
    if (entry.size < entry.targetSize)
        entry.size = std::min(entry.targetSize, entry.size + step);
    else
        entry.size = std::max(entry.targetSize, entry.size - step);
}

// Draws the box and places the item's mesh over it. The indicator form ignores the entry's own
// place and size and uses a fixed spot at the bottom centre.
void InventoryRender::DrawEntry(InventoryEntry& entry, bool indicator, float yOffset) {
    if (entry.state == 2) return;
    const bool grey = entry.IsPlaceholder() || entry.dimmed;
    // Grey wins over the highlight, so a placeholder or dimmed entry is not shown as highlighted.
    const std::uint32_t color = grey ? kBoxGrey : entry.highlight ? kBoxHighlight : kBoxNormal;
    const float x = indicator ? 0.0f : entry.x;
    const float y = (indicator ? -0.8f : entry.y) + yOffset;
    const float size = indicator ? 0.12f : entry.size;
    // Turns the centre and half size into a corner and edges in 640 x 480 units. The front slot (x
    // 0, y -0.65, size 0.12) has its centre at 320, 396 and its corner at 281.6, 357.6.
    gui::GUIRender_DrawAspectRect(S().boxTexture.Get(), (x + 1.0f) * 320.0f - size * 320.0f,
                                  (1.0f - y) * 240.0f - size * 320.0f, size * 640.0f, size * 640.0f, color, 0.2f, true);
    // The highlight lasts for one draw; the menu's `Tick` has to ask for it again each time.
    entry.highlight = false;
    // A dimmed ring entry shares its mesh with the held copy. Placing the mesh here as well would
    // compete with the copy for the one scene position.
    if (entry.dimmed) return;
    v3d_CEngPos* mesh = entry.mesh.Get();
    if (mesh == nullptr || entry.IsPlaceholder()) return;
    const float a = entry.angle;
    // The axis sways slightly round its main direction while the item turns. It is normalised so
    // that the quaternion's length depends on `scale` alone.
    float ax = 0.1f * std::sin(0.2f * a), ay = 0.1f * std::sin(a / 3.0f), az = 1.0f;
    const float len = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= len;
    ay /= len;
    az /= len;
    // A quaternion of length sqrt(1.5 size) scales the mesh uniformly by 1.5 size.
    const float scale = std::sqrt(1.5f * size);
    const float s = std::sin(a * 0.5f) * scale;
    // x is stretched by 4/3, the ratio of the 640 x 480 layout, and the screen's y goes into the
    // third coordinate.
    const v3d_EngTranslQuatf transf{{x * 4.0f / 3.0f, 0.0f, y}, {ax * s, ay * s, az * s, std::cos(a * 0.5f) * scale}};
    mesh->SetEnable(true);
    mesh->SetTransf(transf);
    mesh->IncJumpCount();
}

// Does not set `menuOpen`; `MouseInventoryMenu::Open` does that and refuses when the front entry
// is a placeholder.
bool InventoryRender::OpenMenu() {
    return base::FrontEndScreens().OpenScreen(kMenuScreen);
}

// Runs one frame: housekeeping, combining, timers, then moving and drawing. Housekeeping comes
// before the test for an inventory, so sounds are updated and meshes switched off even when none
// is displayed.
void InventoryRender::Step(float t) {
    InventoryDisplayState& s = S();
    StepHousekeeping(t);
    Inventory* inventory = s.inventory.Get();
    if (inventory == nullptr) {
        Close();
        return;
    }
    // `FinishCombine` goes on using the inventory after it has run an interaction, so the hold
    // spans the whole rest of the step.
    const v3d_CFrmActorHold hold(inventory);
    if (!s.ring.empty()) s.rememberedSelection = s.ring.front().itemId;
    gui::GuiState().refWidth = 640.0f;
    gui::GuiState().refHeight = 480.0f;
    // Has to run before the test of `visibleTimer`, because `StepCombine` renews that timer while
    // a partner is being chosen. The mode is tested again afterwards, as a finished combine clears
    // it and needs no icon.
    if (s.combineSource != -1) {
        StepCombine(*inventory);
        if (s.combineSource != -1) DrawCombineIcon(t);
    }
    if (!(s.visibleTimer > 0.0f)) {
        DrawHiddenRing();
        return;
    }
    if (!StepTimers(t)) return;
    const float offset = SlideOffset();
    StepRing(t, offset);
    StepHeld(t, offset);
    NormaliseRing();
}

// `DrawEntry` only enables meshes, so those of hidden entries are disabled here. This must precede
// the drawing: the held copy can share its mesh with a ring entry that has no slot, and enables it
// again later in the step.
void InventoryRender::StepHousekeeping(float t) {
    InventoryDisplayState& s = S();
    for (sound::AmbientSound* sound : {s.invalidCombineSound.get(), s.validCombineSound.get()})
        if (sound != nullptr) sound->Update(t);
    for (InventoryEntry& entry : s.ring)
        if (entry.state == 2)
            if (v3d_CEngPos* mesh = entry.mesh.Get()) mesh->SetEnable(false);
    // The front end may not exist yet when the actor is set up, so the menu is handed over in the
    // first step that finds it present, and once only.
    if (!s.menuPlaced && s.menu && base::FrontEndScreens().IsPresent()) {
        base::FrontEndScreens().PutScreen(kMenuScreen, s.menu.Get());
        s.menuPlaced = true;
    }
}

// Runs the join in phases. Without a partner it keeps the display open and leaves giving up to
// `combineTimeout`. `Confirm` sets the timer to 8, so the pair stands apart for about a second
// until it falls below 7; then both head for x = 0, and the items are joined when the held one
// arrives.
void InventoryRender::StepCombine(Inventory& inventory) {
    InventoryDisplayState& s = S();
    if (s.combinePartner == -1) {
        s.visibleTimer = 3.0f;
    } else if (s.visibleTimer < 7.0f && s.combinePhase == 0) {
        s.held.targetX = 0.0f;
        if (InventoryEntry* partner = FindRingEntry(s.combinePartner)) partner->targetX = 0.0f;
        s.combinePhase = 1;
    } else if (s.held.AtTargetX() && s.combinePhase == 1) {
        FinishCombine(inventory);
    }
}

// The interaction runs before the items are taken. The local ids stay usable even if it leads to
// `Close`, which resets both fields to -1.
void InventoryRender::FinishCombine(Inventory& inventory) {
    InventoryDisplayState& s = S();
    Play(s.validCombineSound);
    const int source = s.combineSource;
    const int partner = s.combinePartner;
    if (InteractionTable* table = s.held.GetTable(); table != nullptr && s.held.combineId != -1)
        InteractionTable::DoInteraction(s.held.combineId, *table, Objects());
    // Taking the two items must not close the display.
    const bool closeOnRemoval = std::exchange(s.closeOnRemoval, false);
    inventory.SetHasItem(source, false);
    inventory.SetHasItem(partner, false);
    s.closeOnRemoval = closeOnRemoval;
    Layout(kJump);
    // Whatever is at the front now, such as an item the interaction added, starts from the place
    // where the two met. The first `Layout` settles the ring; the second lets the front entry
    // travel to its slot.
    if (!s.ring.empty()) {
        s.ring.front().x = s.held.x;
        s.ring.front().y = s.held.y;
        s.ring.front().size = s.held.size;
    }
    Layout(kAnimate);
    s.combineSource = -1;
    s.combinePartner = -1;
    ResetHeld();
    s.held.state = 2;
}

// Shows the plus sign between the two places, or the refusal sign for the second after a rejected
// partner. During the refusal the timeout is held at 1, so the choice cannot run out before the
// player has seen the sign.
void InventoryRender::DrawCombineIcon(float t) {
    InventoryDisplayState& s = S();
    v3d_CEngTex* icon = s.plusTexture.Get();
    if (s.refusalTimer > 0.0f) {
        icon = s.refusalTexture.Get();
        s.refusalTimer -= t;
        s.combineTimeout = 1.0f;
    }
    gui::GUIRender_DrawAspectRect(icon, 295.0f, 300.0f, 50.0f, 50.0f, kBoxNormal, 0.0f, true);
}

void InventoryRender::DrawHiddenRing() {
    InventoryDisplayState& s = S();
    if (s.ring.empty()) return;
    InventoryEntry& front = s.ring.front();
    InteractionTable* table = front.GetTable();
    if (table == nullptr || s.actor.Get() == nullptr) return;
    InteractionTable::VerifyShow(Objects(), *table, *s.actor.Get());
    for (const focus::InteractionEntry& entry : table->GetEntries())
        if (entry.shown && entry.category == kVisibleCategory) DrawEntry(front, true, 0.0f);
}

// Counts the timers down and returns false once the display has closed, so that `Step` draws
// nothing more.
bool InventoryRender::StepTimers(float t) {
    InventoryDisplayState& s = S();
    // Losing input control ends a display the player opened, while a popup from `AddItem` runs on.
    if (!gui::GuiState().inputControl && !s.popup) s.visibleTimer = 0.0f;
    s.visibleTimer -= t;
    s.combineTimeout -= t;
    s.elapsed += t;
    // Time to choose a partner is up. Once a partner is set, `Back` leaves the combine running, so
    // the timeout cannot interrupt the join.
    if (!(s.combineTimeout > 0.0f) && s.combineSource != -1) Back();
    if (!(s.visibleTimer > 0.0f)) {
        Close();
        return false;
    }
    // A missing main character does not close the display; one that is busy does.
    if (base::MainCharacter().GetMainCharacter() != nullptr && !base::MainCharacter().IsMainCharacterFree()) {
        Close();
        return false;
    }
    return true;
}

// Vertical shift for sliding in and out, from -0.5 to 0 over a quarter of a second: at 0.1 seconds
// it is (0.1 - 0.25) * 2 = -0.3. The timer is kept at 0.25 or more during the slide in, so the
// slide out cannot begin before it is done.
float InventoryRender::SlideOffset() {
    InventoryDisplayState& s = S();
    if (s.elapsed < 0.25f) {
        s.visibleTimer = std::max(s.visibleTimer, 0.25f);
        return (s.elapsed - 0.25f) * 2.0f;
    }
    if (s.visibleTimer < 0.25f) return (s.visibleTimer - 0.25f) * 2.0f;
    return 0.0f;
}

void InventoryRender::StepRing(float t, float offset) {
    InventoryDisplayState& s = S();
    for (std::size_t i = 0; i < s.ring.size(); ++i) {
        InventoryEntry& entry = s.ring[i];
        // The front item's name appears once the strip has stopped sliding and no other subtitle
        // is up. It comes back after its three seconds while the strip stays open. The token lets
        // `HideName` recognise it.
        if (i == 0 && offset == 0.0f && !entry.IsPlaceholder() && base::Subtitles().GetShownSubtitle() == 0)
            s.nameToken = base::Subtitles().ShowSubtitle(entry.name, 3.0f, NameColor());
        StepEntry(entry, t);
        DrawEntry(entry, false, offset);
    }
}

// Moves and draws the held copy, and drops it when it is back in the ring. While the menu is open
// and the copy has arrived, the ids for the menu's buttons are gathered anew each frame, so they
// follow changing criteria. If a category has several shown entries, the last one counts.
void InventoryRender::StepHeld(float t, float offset) {
    InventoryDisplayState& s = S();
    StepEntry(s.held, t);
    DrawEntry(s.held, false, offset);
    if (s.held.state == 2 || (s.held.AtTarget() && !s.menuOpen && s.combineSource == -1)) ResetHeld();
    if (!s.menuOpen || !s.held.AtTarget()) return;
    s.held.useId = s.held.examineId = s.held.combineId = -1;
    InteractionTable* table = s.held.GetTable();
    if (table == nullptr || s.actor.Get() == nullptr) return;
    InteractionTable::VerifyShow(Objects(), *table, *s.actor.Get());
    for (const focus::InteractionEntry& entry : table->GetEntries()) {
        if (!entry.shown) continue;
        if (entry.category == kUseCategory) s.held.useId = entry.id;
        if (entry.category == kExamineCategory) s.held.examineId = entry.id;
    }
}

// Restarts the slide in and gives the display ten seconds. Closing the menu first makes `Layout`
// use the plain ring's positions.
void InventoryRender::Open() {
    InventoryDisplayState& s = S();
    NormaliseRing();
    ActivateInput("inventory", true);
    base::FrontEndScreens().CloseScreen(kMenuScreen);
    s.visibleTimer = 10.0f;
    s.elapsed = 0.0f;
    s.popup = false;
    int items = 0, only = -1;
    for (const InventoryEntry& entry : s.ring)
        if (!entry.IsPlaceholder()) {
            ++items;
            only = entry.itemId;
        }
    // A single item goes to the front, so the player does not have to browse past placeholders.
    // `only` holds the last real id seen, hence the test for exactly one.
    if (items == 1) RotateToFront(only);
    Layout(kJump);
}

// Leaves every mode and hides all entries. It is called in each step without an inventory, so it
// has to stay harmless when repeated. A popup's name is left to run out by itself.
void InventoryRender::Close() {
    InventoryDisplayState& s = S();
    ActivateInput("inventory", false);
    if (!s.popup) HideName();
    s.visibleTimer = 0.0f;
    base::FrontEndScreens().CloseScreen(kMenuScreen);
    for (InventoryEntry& entry : s.ring) entry.state = 2;
    s.combineSource = -1;
    s.combinePartner = -1;
    ResetHeld();
}

// Turns the ring one place to the right, so the left neighbour becomes the front. Normalising
// first ensures that `back()` exists. Browsing also renews the time left for choosing a partner.
void InventoryRender::BrowseRight() {
    InventoryDisplayState& s = S();
    HideName();
    s.combineTimeout = 3.0f;
    s.visibleTimer = 8.0f;
    NormaliseRing();
    s.ring.push_front(std::move(s.ring.back()));
    s.ring.pop_back();
    Layout(kAfterBrowseRight);
}

// The mirror of `BrowseRight`: the front entry goes to the end and the right neighbour takes its
// place.
void InventoryRender::BrowseLeft() {
    InventoryDisplayState& s = S();
    HideName();
    s.combineTimeout = 3.0f;
    s.visibleTimer = 8.0f;
    NormaliseRing();
    s.ring.push_back(std::move(s.ring.front()));
    s.ring.pop_front();
    Layout(kAfterBrowseLeft);
}

// In the ring, left selects the left neighbour, which means turning the ring right; in the menu it
// picks the left button, examine. A press on a hidden display just opens it, and one during the
// last quarter second, while it slides out, is ignored.
void InventoryRender::PadLeft() {
    InventoryDisplayState& s = S();
    s.refusalTimer = 0.0f;
    if (s.ring.empty() || s.combinePartner != -1) return;
    if (s.visibleTimer <= 0.25f) {
        if (s.visibleTimer <= 0.0f) Open();
        return;
    }
    if (s.menuOpen)
        Examine();
    else
        BrowseRight();
}

// The mirror of `PadLeft`, with combine as the menu's right button.
void InventoryRender::PadRight() {
    InventoryDisplayState& s = S();
    s.refusalTimer = 0.0f;
    if (s.ring.empty() || s.combinePartner != -1) return;
    if (s.visibleTimer <= 0.25f) {
        if (s.visibleTimer <= 0.0f) Open();
        return;
    }
    if (s.menuOpen)
        StartCombine();
    else
        BrowseLeft();
}

void InventoryRender::Examine() {
    InventoryEntry& held = S().held;
    InteractionTable* table = held.GetTable();
    if (held.examineId != -1 && table != nullptr) InteractionTable::DoInteraction(held.examineId, *table, Objects());
}

void InventoryRender::Use() {
    // A copy, because `Close` resets the shared held entry. Closing comes first so that the
    // interaction starts with the display already gone; without a use id nothing closes.
    InventoryEntry held = S().held;
    if (held.useId == -1) return;
    Close();
    if (InteractionTable* table = held.GetTable()) InteractionTable::DoInteraction(held.useId, *table, Objects());
}

// The held copy made when the menu opened stays as the source. `combineSource` must be set before
// `Layout`, which would otherwise send that copy back to its ring entry.
void InventoryRender::StartCombine() {
    InventoryDisplayState& s = S();
    if (s.ring.size() <= 1) return;
    s.combineSource = s.ring.front().itemId;
    base::FrontEndScreens().CloseScreen(kMenuScreen);
    Layout(kAnimate);
    s.combineTimeout = 3.0f;
}

// Acts by mode: picks a partner, opens the display, uses the held item or opens the menu. It is
// ignored while the held copy is in flight and while a join is running.
void InventoryRender::Confirm() {
    InventoryDisplayState& s = S();
    if ((s.held.state != 2 && !s.held.AtTarget()) || s.combinePartner != -1) return;
    NormaliseRing();
    if (s.combineSource != -1) {
        InventoryEntry& front = s.ring.front();
        // The source cannot be combined with itself, and an empty box is no partner. Both are
        // passed over without the refusal sign.
        if (front.itemId == s.combineSource || front.IsPlaceholder()) return;
        InteractionTable* table = s.held.GetTable();
        // The held item's own table decides, through its first shown combine entry; the partner's
        // table is not consulted.
        const int id =
            table != nullptr && s.actor.Get() != nullptr ? FirstShown(*table, *s.actor.Get(), kCombineCategory) : -1;
        if (id == -1) {
            s.refusalTimer = 1.0f;
            Play(s.invalidCombineSound);
            return;
        }
        // Phase 0 and a timer of 8 are what `StepCombine` counts from, so they are set together
        // with the partner.
        s.held.combineId = id;
        s.combinePhase = 0;
        s.visibleTimer = 8.0f;
        s.combinePartner = front.itemId;
        Layout(kAnimate);
        return;
    }
    if (s.visibleTimer <= 0.2f)
        Open();
    else if (s.menuOpen)
        Use();
    else
        OpenMenu();
}

// Goes back one level per call: from choosing a partner to the ring, from the menu to the ring,
// from the ring to hidden. The last sets the timer to 0.25, the length of the slide out. A join
// with its partner set cannot be cancelled.
void InventoryRender::Back() {
    InventoryDisplayState& s = S();
    s.refusalTimer = 0.0f;
    if (s.combinePartner != -1) return;
    if (s.combineSource != -1) {
        s.combineSource = -1;
        Layout(kAnimate);
    } else if (s.menuOpen) {
        base::FrontEndScreens().CloseScreen(kMenuScreen);
        Layout(kAnimate);
    } else if (s.visibleTimer > 0.25f) {
        s.visibleTimer = 0.25f;
        HideName();
    }
}

// Puts a newly owned item at the front and shows it briefly. Nothing happens for an inventory that
// is not displayed, an absent item or one already in the ring, so repeated refreshes make no
// duplicates.
void InventoryRender::AddItem(Inventory* inventory, world::Identity id) {
    InventoryDisplayState& s = S();
    if (inventory == nullptr || inventory != s.inventory.Get()) return;
    InventoryItem* item = inventory->GetItem(id);
    if (item == nullptr) return;
    if (FindRingEntry(id.Get()) != nullptr) return;
    InventoryEntry entry;
    entry.itemId = id.Get();
    entry.item = item;
    entry.mesh = item->GetScenePos();
    entry.name = v3d_CUtilStr(gui::TextDatabase::GetTextById(item->GetNameId()));
    s.ring.push_front(std::move(entry));
    RemovePlaceholders();
    NormaliseRing();
    // The new front entry starts at full size; the others keep the size they had.
    s.ring.front().size = 0.12f;
    // A hidden strip pops up for 1.5 seconds. Starting `elapsed` at 0.25 skips the slide in;
    // instead the new item drops from -0.3 and the rest rise from -0.9. These heights have to be
    // set after `Layout(kJump)`, which would overwrite them.
    if (!(s.visibleTimer > 0.0f)) {
        Layout(kJump);
        base::FrontEndScreens().CloseScreen(kMenuScreen);
        s.visibleTimer = 1.5f;
        s.elapsed = 0.25f;
        for (std::size_t i = 0; i < s.ring.size(); ++i) s.ring[i].y = i == 0 ? -0.3f : -0.9f;
    } else {
        s.visibleTimer = std::max(s.visibleTimer, 1.5f);
        Layout(kAnimate);
    }
    s.popup = true;
}

void InventoryRender::RemoveItem(Inventory* inventory, world::Identity id) {
    InventoryDisplayState& s = S();
    if (inventory == nullptr) return;
    InventoryItem* item = inventory->GetItem(id);
    if (item == nullptr) return;
    // The mesh is switched off at once, because housekeeping goes through ring entries and will
    // not reach it after the entry is gone.
    if (v3d_CEngPos* mesh = item->GetScenePos()) mesh->SetEnable(false);
    if (FindRingEntry(id.Get()) != nullptr) {
        std::erase_if(s.ring, [&](const InventoryEntry& e) { return e.itemId == id.Get(); });
        RemovePlaceholders();
        NormaliseRing();
        // A visible strip stays up at least 1.5 seconds more, so the player sees the gap close. A
        // hidden one is not brought up by a removal.
        if (s.visibleTimer > 0.0f) {
            s.visibleTimer = std::max(s.visibleTimer, 1.5f);
            Layout(kJump);
        }
    }
    if (s.closeOnRemoval) Close();
}

MouseInventoryMenu::MouseInventoryMenu() {
    static constexpr const char* kTextures[4] = {
        "art/gui/textures/inventory/examine.png", "art/gui/textures/inventory/use.png",
        "art/gui/textures/inventory/combine.png", "art/gui/textures/inventory/use.png"};
    // The index serves as the button's command value and as its place in `m_buttons`, so the order
    // of the textures has to match the cases in `OnCommand`. The second and fourth share a
    // picture, as both mean use.
    for (int i = 0; i < 4; ++i) {
        v3d_CUtilPtr<gui::GfxButton> button = new gui::GfxButton;
        button->command = "button";
        button->commandValue = i;
        button->target = this;
        const v3d_CUtilPtr<v3d_CEngTex> texture = gui::GUIRender_LoadTexture(kTextures[i]);
        button->SetTexture(texture.Get(), 0, 0xFFFFFFFFu);
        button->SetTexture(texture.Get(), 2, 0xFFB2B2B2u);
        AddChild(button.Get());
        m_buttons[i] = button;
    }
}

// Puts the buttons left, above and right of the panel's centre at 120, 120. The two use buttons
// share one place, so `Tick` shows at most one of them. The panel's position 320, 335 nearly
// matches the held item's target, which lies at 320, (1 + 0.4) * 240 = 336.
void MouseInventoryMenu::Arrange() {
    static constexpr gui::Vec2 kPlaces[4] = {{40, 120}, {120, 40}, {200, 120}, {120, 40}};
    SetSize({240, 240});
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->SetSize({50, 50});
        m_buttons[i]->SetAlign(18);
        m_buttons[i]->SetPos(kPlaces[i]);
    }
    SetPos({320, 335});
}

// Refuses an empty box before it changes anything. Otherwise the front entry is copied as the held
// item, which starts from the ring position and grows towards the centre, while the original stays
// behind as a grey box. `menuOpen` has to be set before `Layout` so that the menu positions apply.
bool MouseInventoryMenu::Open() {
    InventoryDisplayState& s = S();
    InventoryRender::NormaliseRing();
    InventoryEntry& front = s.ring.front();
    if (front.IsPlaceholder()) return false;
    s.menuOpen = true;
    s.held = front;
    s.held.state = 0;
    s.held.dimmed = false;
    front.dimmed = true;
    Arrange();
    WarpCursor();
    Show(true);
    s.visibleTimer = 60.0f;
    if (s.nameToken != 0 && base::Subtitles().GetShownSubtitle() == s.nameToken) base::Subtitles().HideSubtitle();
    InventoryRender::Layout(InventoryRender::kAnimate);
    return true;
}

// Clears the flag but does not lay out the ring again; callers that keep the display open follow
// with `Layout`.
void MouseInventoryMenu::Close() {
    S().menuOpen = false;
    Show(false);
}

// The two input states go on and off together with the screen's visibility.
void MouseInventoryMenu::Show(bool shown) {
    ActivateInput("frontend", shown);
    ActivateInput("mouse_inv_menu", shown);
    gui::Screen::Show(shown);
}

void MouseInventoryMenu::Tick(float /*frameTime*/) {
    InventoryDisplayState& s = S();
    // The pointer stays inside the ellipse round the menu, and shows.
    if (input::MouseCursor* cursor = input::MouseCursor::Current()) {
        const gui::Vec2 size = GetSize();
        cursor->area.mode = 1;
        cursor->area.centreX = GetPos().x;
        cursor->area.centreY = GetPos().y;
        cursor->area.halfWidth = size.x / 2.0f;
        cursor->area.halfHeight = size.y / 2.0f;
    }
    base::Globals().cursorRequest = true;
    // Starts from no buttons and no world action, so nothing can be clicked while the held item is
    // still moving and no id remains from an earlier frame.
    for (const auto& button : m_buttons) button->SetVisible(false);
    m_useOnWorld = -1;
    if (!s.held.AtTarget()) return;
    m_buttons[kExamine]->SetVisible(s.held.examineId != -1);
    m_buttons[kUse]->SetVisible(s.held.useId != -1);
    m_buttons[kCombine]->SetVisible(true);
    const focus::InteractionMenu* menu = focus::InteractionMenu::Current();
    if (menu == nullptr) return;
    for (const focus::InteractionChoice& choice : menu->GetChoices()) {
        // The first matching choice wins. It takes the place of the plain use button and
        // highlights the held item's box for the next draw.
        if (choice.category != kUseOnWorldCategory) continue;
        m_useOnWorld = choice.id;
        m_buttons[kUseOnWorld]->SetVisible(true);
        s.held.highlight = true;
        if (s.held.useId != -1) m_buttons[kUse]->SetVisible(false);
        break;
    }
}

bool MouseInventoryMenu::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MouseInventoryMenu, bool, int> kRows[] = {
        {"button",
         [](MouseInventoryMenu& self, int button) {
             switch (button) {
                 case kExamine:
                     InventoryRender::Examine();
                     // Examining may have closed the menu already; without the test `Back` would
                     // then go one level further and hide the strip.
                     if (S().menuOpen) InventoryRender::Back();
                     break;
                 case kUse: InventoryRender::Use(); break;
                 case kCombine: InventoryRender::StartCombine(); break;
                 case kUseOnWorld: {
                     focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance();
                     // The focused table is looked up at the moment of the click and may be gone
                     // by then. The display closes in either case.
                     InteractionTable* table = field != nullptr ? field->GetFocusedInteractionTable() : nullptr;
                     if (table != nullptr && self.m_useOnWorld != -1)
                         InteractionTable::DoInteraction(self.m_useOnWorld, *table, Objects());
                     InventoryRender::Close();
                     break;
                 }
                 default: break;
             }
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return gui::Screen::OnCommand(command, value);
}

bool MouseInventoryMenu::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the screen.
    static constexpr v3d_FrmNamedRow<MouseInventoryMenu, bool> kRows[] = {
        {"lmb_release",
         [](MouseInventoryMenu& self) {
             // A click that hits no focused control closes the menu. With a focused control the
             // row declines, and the screen handles the release.
             if (gui::GetFocus() != nullptr || !self.IsShown()) return false;
             InventoryRender::Back();
             return true;
         }},
        {"frontend_vel_neg_y",
         [](MouseInventoryMenu&) {
             InventoryRender::Back();
             return true;
         }},
        {"frontend_vel_pos_y",
         [](MouseInventoryMenu& self) {
             // An action on the world takes precedence, as its button does in `Tick`; otherwise
             // `Confirm` uses the held item.
             if (self.m_useOnWorld != -1)
                 self.OnCommand("button", kUseOnWorld);
             else
                 InventoryRender::Confirm();
             return true;
         }},
        {"frontend_vel_neg_x",
         [](MouseInventoryMenu&) {
             InventoryRender::PadLeft();
             return true;
         }},
        {"frontend_vel_pos_x",
         [](MouseInventoryMenu&) {
             InventoryRender::PadRight();
             return true;
         }},
    };
    bool handled = false;
    // Both tests are needed: the first says that a row was found, the second that it took the
    // input.
    if (v3d_FrmRunNamed(kRows, *this, command, handled) && handled) return true;
    return gui::Screen::OnInput(command);
}

}  // namespace inventory
