/// The mouse interaction menu (screen 2): the small round menu that opens over the object in focus
/// when the player clicks it with the mouse (request 8). It shows a round icon button for each filled
/// slot of the world's interaction menu, below, left of, above and right of its centre; clicking one,
/// or pushing its direction, runs that slot's interaction on the focused object. An object that offers
/// a single filled slot runs it at once and the menu never shows, also when that slot lies beyond the
/// four places of the menu.
///
/// Showing and hiding switch "/client/mouseinteractionmenu_fsm" "on" and "off"; a chosen slot, a click
/// outside the buttons or the focus losing its interactions hide the menu without leaving the front
/// end's stack, which the front end's own requests do. While shown, the pointer is kept inside the
/// menu's circle. It does not open while the main character may not act. Main thread only.
#pragma once

#include <array>
#include <string_view>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/button.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace frontend {

/// A picture button hit only inside the ellipse inscribed in its rectangle.
class CircleButton final : public gui::GfxButton {
public:
    gui::Widget* HitTest(gui::Vec2 point) override;
};

class MouseInteractionMenu final : public gui::Screen {
public:
    static constexpr int kSlotCount = 4;

    MouseInteractionMenu(v3d_CFrmAdmin* scope, v3d_CFrmActor* frontEnd);

    /// Something is in focus and its interaction table shows at least one interaction.
    static bool FocusHasInteractions();

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    void Show(bool shown) override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    /// Hides the menu and runs the slot's interaction on the object in focus.
    void PerformSlot(int slot);
    /// Centres the menu on the point, moved in so that it and its buttons lie on the screen.
    void PlaceAt(gui::Vec2 centre);

    gui::Tex& GetBackground() noexcept { return *m_background; }
    gui::Tex& GetIcon(int slot) noexcept { return *m_icons[static_cast<std::size_t>(slot)]; }
    CircleButton& GetButton(int slot) noexcept { return *m_buttons[static_cast<std::size_t>(slot)]; }
    int GetInteractionId(int slot) const noexcept { return m_ids[static_cast<std::size_t>(slot)]; }

private:
    void PlaceAtFocus();
    /// Moves the menu so that its buttons, which reach past its square, stay on the screen.
    void KeepButtonsOnScreen();
    /// Hides the menu and runs the interaction on the object in focus.
    void Perform(int interactionId);

    v3d_CUtilPtr<gui::Tex> m_background;
    std::array<v3d_CUtilPtr<gui::Tex>, kSlotCount> m_icons;
    std::array<v3d_CUtilPtr<CircleButton>, kSlotCount> m_buttons;
    std::array<int, kSlotCount> m_ids{};
    bool m_justOpened = false;
    v3d_CUtilEye<v3d_CFrmActor> m_worldViewport;
    v3d_CUtilEye<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<v3d_CFrmActor> m_frontEnd;
};

}  // namespace frontend
