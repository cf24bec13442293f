/*
 * Opens a small round menu over the object in focus and runs the interaction the player picks from
 * it. Open places and shows the menu; Tick then copies the ids, icons and visibility of the
 * world's interaction slots into the four places, or runs the interaction at once when a single
 * slot is filled. Clicks arrive through OnCommand and direction pushes through OnInput; both end
 * in PerformSlot, which relies on the ids that Tick stored. Show keeps the window and its state
 * machine in step, so opening and hiding go through it.
 */
#include "game/frontend/mouse_interaction_menu.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/base/actor_paths.h"
#include "game/base/ports.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/focus/interaction_table.h"
#include "game/frontend/screen_support.h"
#include "game/gui/gui_render.h"
#include "game/input/mouse_cursor.h"
#include "game/nav/world_collision.h"
#include "game/world/object_manager.h"

using focus::FocusFieldManager;

namespace frontend {

namespace {

constexpr float kMenuSize = 115.5f;
constexpr float kIconSize = 31.5f;
// A button shares its icon's centre, so it reaches 31.5 + 28 = 59.5 units from the menu's centre,
// beyond the 57.75 of half the menu.
constexpr float kIconOffset = 31.5f;
constexpr float kButtonSize = 56.0f;
constexpr int kCentred = gui::Align::kCentreX | gui::Align::kCentreY;
constexpr std::uint32_t kFocusTint = 0xFFE5E500u;
constexpr const char* kCircleTexture = "art/gui/textures/gui_inventory_circle.png";

/// Where each slot's icon sits, from the menu's centre, and the direction input that runs it.
struct SlotPlace {
    float dx, dy;
    std::string_view input;
};
// The index is the slot number, shared with m_icons, m_buttons, m_ids and the world's slots, so
// reordering the rows moves interactions to other places and directions.
constexpr SlotPlace kPlaces[MouseInteractionMenu::kSlotCount] = {
    {0.0f, kIconOffset, "frontend_vel_neg_y"},
    {-kIconOffset, 0.0f, "frontend_vel_neg_x"},
    {0.0f, -kIconOffset, "frontend_vel_pos_y"},
    {kIconOffset, 0.0f, "frontend_vel_pos_x"},
};

}  // namespace

// Compares the point's distance from the centre with the button's reach in that direction. The
// menu's buttons are 56 by 56, so the reach is 28 all round: a point 20 right of and 20 below the
// centre is 28.3 away and misses, though it lies in the rectangle.
gui::Widget* CircleButton::HitTest(gui::Vec2 point) {
    if (!IsVisible() || !IsEnabled()) return nullptr;
    const gui::Vec2 corner = GetScreenRect();
    const gui::Vec2 size = GetSize();
    if (point.x < corner.x || point.y < corner.y || point.x > corner.x + size.x || point.y > corner.y + size.y)
        return nullptr;
    const gui::Vec2 half = size * 0.5f;
    const float dx = point.x - (corner.x + half.x);
    const float dy = point.y - (corner.y + half.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    // The centre itself has no direction and would divide by zero below, so it counts as a hit.
    if (!(d > 0.0f)) return this;
    const float ex = dx / d * half.x;
    const float ey = dy / d * half.y;
    return d <= std::sqrt(ex * ex + ey * ey) ? this : nullptr;
}

MouseInteractionMenu::MouseInteractionMenu(v3d_CFrmAdmin* scope, v3d_CFrmActor* frontEnd)
    : m_scope(scope), m_frontEnd(frontEnd) {
    SetSize({kMenuSize, kMenuSize});
    SetAlign(kCentred);
    m_background = new gui::Tex({0.0f, 0.0f}, nullptr, {kMenuSize, kMenuSize});
    m_background->texture = gui::GUIRender_LoadTexture(v3d_CUtilStr(kCircleTexture));
    AddChild(m_background.Get());
    const gui::Vec2 centre{kMenuSize / 2.0f, kMenuSize / 2.0f};
    v3d_CEngTex* ring = gui::GetSharedTex(gui::SharedTex::kIconBackgroundCircle);
    // All four buttons before the icons: neighbouring rings reach over each other's icons.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Neighbouring centres are about 44.5 units apart (31.5 on each axis), less than a
        // button's width of 56, so the circles overlap.
        auto* button = new CircleButton();
        AddChild(button);
        m_buttons[static_cast<std::size_t>(slot)] = button;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto* icon = new gui::Tex({0.0f, 0.0f}, nullptr, {kIconSize, kIconSize});
        icon->SetColor(0xFFFFFFFFu);
        icon->SetTexRect(0.0f, 0.0f, 1.0f, 1.0f);
        icon->SetAlign(kCentred);
        icon->SetVisible(false);
        icon->SetEnabled(false);
        AddChild(icon);
        const gui::Vec2 place = centre + gui::Vec2{kPlaces[slot].dx, kPlaces[slot].dy};
        icon->SetPos(place);
        CircleButton& button = *m_buttons[static_cast<std::size_t>(slot)];
        button.SetSize({kButtonSize, kButtonSize});
        button.SetVisible(false);
        button.SetTexture(ring, gui::kNormalImage, 0xFFFFFFFFu);
        button.SetTexture(ring, gui::kFocusImage, kFocusTint);
        // An icon is placed by its centre, a button by its corner: slot 3 has its centre at
        // (89.25, 57.75) and its button's corner at (61.25, 29.75).
        button.SetPos(place - gui::Vec2{kButtonSize / 2.0f, kButtonSize / 2.0f});
        button.command = "button";
        button.commandValue = slot;
        button.target = this;
        m_icons[static_cast<std::size_t>(slot)] = icon;
    }
}

bool MouseInteractionMenu::FocusHasInteractions() {
    FocusFieldManager* focus = FocusFieldManager::GetInstance();
    if (focus == nullptr || focus->GetFocus() == nullptr) return false;
    const focus::InteractionTable* table = focus->GetFocusedInteractionTable();
    return table != nullptr && !focus::InteractionTable::GetShownIds(*table).empty();
}

bool MouseInteractionMenu::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MouseInteractionMenu, bool, int> kRows[] = {
        {"button",
         [](MouseInteractionMenu& self, int slot) {
             self.PerformSlot(slot);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return gui::Screen::OnCommand(command, value);
}

bool MouseInteractionMenu::OnInput(std::string_view command) {
    // A click that no icon took closes the menu.
    static constexpr auto closeUnlessTaken = [](MouseInteractionMenu& self, bool taken) {
        if (!taken) self.Show(false);
        return true;
    };
    static constexpr v3d_FrmNamedRow<MouseInteractionMenu, bool, bool> kRows[] = {
        {"lmb_release", closeUnlessTaken},
        {"frontend_click", closeUnlessTaken},
    };
    // The children must see a click before the menu judges it, because only an untaken one closes
    // the menu. Both click commands are then reported as handled.
    const bool taken = gui::Window::OnInput(command);
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, taken)) return handled;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (command != kPlaces[slot].input) continue;
        // A push towards an empty place does nothing but still counts as handled. The test also
        // keeps a stale id from running, since Tick does not clear the ids of emptied slots.
        if (m_icons[static_cast<std::size_t>(slot)]->IsVisible()) PerformSlot(slot);
        return true;
    }
    return taken;
}

void MouseInteractionMenu::Show(bool shown) {
    // Holds the menu for the whole call, so that it outlives whatever the state change sets off.
    const v3d_CUtilPtr<gui::Widget> self(this);
    const v3d_CFrmActorHold machine(Actor_FindByPath(base::GameActorPath::kMouseInteractionMenuFsm, m_scope.Get()));
    if (machine) machine->callStr(v3d_CUtilStr(), m_frontEnd.Get(), "set_state", v3d_CUtilStr(shown ? "on" : "off"));
    gui::Window::Show(shown);
}

void MouseInteractionMenu::PlaceAtFocus() {
    FocusFieldManager* focus = FocusFieldManager::GetInstance();
    // This stays the result when nothing is in focus, the viewport is not found or the projection
    // fails, which puts the menu at the screen's middle, (320, 240).
    gui::Vec2 screen{0.0f, 0.0f};
    if (focus::FocusBase* object = focus != nullptr ? focus->GetFocus() : nullptr) {
        v3d_EngTranslQuatf transf = v3d_EngTranslQuatf::Identity();
        object->GetTotalTransf(transf);
        if (!m_worldViewport)
            m_worldViewport = Actor_FindByPath(base::GameActorPath::kWorldViewportFromTop, m_scope.Get());
        const v3d_CFrmActorHold viewport(m_worldViewport.Get());
        nav::NavVec3f projected;
        if (viewport && nav::ProjectToScreen(viewport.Get(), transf.t, projected)) screen = {projected.x, projected.y};
    }
    // Maps the range -1 to 1 onto the 640 by 480 units of the interface: (0.5, -0.5) becomes (480,
    // 120).
    PlaceAt({(screen.x + 1.0f) * 320.0f, (screen.y + 1.0f) * 240.0f});
    LimitPointerTo(*this);
    m_background->WarpCursor();
    gui::SetFocus(m_background.Get());
}

void MouseInteractionMenu::PlaceAt(gui::Vec2 centre) {
    SetPos(centre);
    // The square is clamped first, because the buttons must be measured at the position this
    // leaves.
    ClampToScreen();
    KeepButtonsOnScreen();
}

void MouseInteractionMenu::KeepButtonsOnScreen() {
    // The round buttons reach 1.75 units past the menu's own square: moved in by that much at an edge.
    float left = 0.0f, top = 0.0f, right = 640.0f, bottom = 480.0f;
    for (const auto& button : m_buttons) {
        const gui::Vec2 corner = button->GetScreenRect();
        const gui::Vec2 size = button->GetSize();
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x + size.x);
        bottom = std::max(bottom, corner.y + size.y);
    }
    // The menu is far smaller than the screen, so at most one side per axis needs correcting. With
    // the menu flush at the left edge, slot 1's button starts at 57.75 - 59.5 = -1.75 and the menu
    // moves right by 1.75. Hidden buttons count too, so the position does not depend on which
    // slots are filled.
    SetPos(GetPos() + gui::Vec2{-left - (right - 640.0f), -top - (bottom - 480.0f)});
}

bool MouseInteractionMenu::Open() {
    // Without a main character this test passes and the focus alone decides. Each refusal also
    // switches the state machine to "off".
    if (base::MainCharacter().GetMainCharacter() != nullptr && !base::MainCharacter().IsMainCharacterFree()) {
        Show(false);
        return false;
    }
    if (!FocusHasInteractions()) {
        Show(false);
        return false;
    }
    PlaceAtFocus();
    m_visible = true;
    m_justOpened = true;
    Show(true);
    return true;
}

void MouseInteractionMenu::Close() {
    Show(false);
}

void MouseInteractionMenu::Tick(float /*frameTime*/) {
    if (!FocusHasInteractions()) {
        Show(false);
        return;
    }
    if (input::MouseCursor* cursor = input::MouseCursor::Current()) {
        const gui::Vec2 corner = m_background->GetScreenRect();
        const gui::Vec2 size = m_background->GetSize();
        input::MouseCursor::PointerArea& area = cursor->area;
        // The area follows the background on each tick. Its half width is 0.44 * 115.5 = 50.82, a
        // little inside the menu's own 57.75.
        area.mode = 1;
        area.centreX = corner.x + size.x * 0.5f;
        area.centreY = corner.y + size.y * 0.5f;
        area.halfWidth = size.x * 0.44f;
        area.halfHeight = size.y * 0.44f;
    }
    focus::InteractionMenu* world = focus::InteractionMenu::Current();
    if (world == nullptr) return;
    const std::vector<focus::InteractionSlot>& slots = world->GetSlots();
    // Counts all the world's slots, also those past the fourth, so that a lone choice is found
    // wherever it lies.
    int filled = 0;
    int single = -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (world->GetSlotChoice(static_cast<int>(i)) == nullptr) continue;
        ++filled;
        single = static_cast<int>(i);
    }
    if (filled == 1) {
        const int id = world->GetSlotChoice(single)->id;
        if (single < kSlotCount) {
            // PerformSlot takes the id from m_ids, which this tick has not filled yet.
            m_ids[static_cast<std::size_t>(single)] = id;
            PerformSlot(single);
        } else {
            // No place of the menu holds it: its interaction runs directly.
            Perform(id);
        }
        return;
    }
    // Reached with no filled slot or with several, so the pointer is not shown for an interaction
    // that runs at once.
    ShowPointer();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        const focus::InteractionChoice* choice =
            slot < static_cast<int>(slots.size()) ? world->GetSlotChoice(slot) : nullptr;
        if (choice != nullptr) {
            m_ids[at] = choice->id;
            m_icons[at]->texture = world->GetActionIcon(slot).GetIcon().texture;
        }
        m_icons[at]->SetVisible(choice != nullptr);
        m_buttons[at]->SetVisible(choice != nullptr);
    }
    if (m_justOpened) {
        int visible = 0;
        int last = -1;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (!m_icons[static_cast<std::size_t>(slot)]->IsVisible()) continue;
            ++visible;
            last = slot;
        }
        // One visible place here means that another filled slot has no place: with slots 2 and 5
        // filled the count above is 2, yet only slot 2 shows, and the pointer jumps to it.
        if (visible == 1) m_icons[static_cast<std::size_t>(last)]->WarpCursor();
        m_justOpened = false;
    }
}

void MouseInteractionMenu::PerformSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        Show(false);
        return;
    }
    Perform(m_ids[static_cast<std::size_t>(slot)]);
}

void MouseInteractionMenu::Perform(int interactionId) {
    const v3d_CUtilPtr<gui::Widget> self(this);
    // Hidden before the interaction starts, so the interaction never runs under an open menu. The
    // focus is read afterwards; without one, hiding is all that happens.
    Show(false);
    FocusFieldManager* focus = FocusFieldManager::GetInstance();
    if (focus == nullptr || focus->GetFocus() == nullptr) return;
    focus::InteractionTable* table = focus->GetFocusedInteractionTable();
    world::ObjectManager* objects = world::ObjectManager::Get();
    if (table != nullptr && objects != nullptr) focus::InteractionTable::DoInteraction(interactionId, *table, *objects);
}

}  // namespace frontend
