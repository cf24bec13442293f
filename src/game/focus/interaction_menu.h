/// The interaction menu ("mod_engobj_zantor.interactionmenu"): the on-screen side of interacting. It
/// receives the shown interactions of the focused object from the interaction manager, places them
/// into at most four slots by category, draws them as action icons, and on "interaction_1" to
/// "interaction_4" sends the slot's interaction back to its dispatcher as "do_interaction".
///
///     type "mod_engobj_zantor.interactionmenu"
///     param { name "imenu" dispatcher "interactions" categorylist "talk" "use" "look"
///             slots { categories "use" } { categories "talk" } { categories "look" } { } }
///
/// With the pad scheme (preference "controller" 0) the slots are a cross of icons round a round button
/// at the lower right; with the mouse scheme one indicator stands there. Slots past the fourth, and
/// category names not in "categorylist", are ignored. An icon name outside the table of action icons
/// shows its slot without a texture. The last menu made is the process-wide current one
/// (`InteractionMenu::Current`) until it goes. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace focus {

/// One icon of the cross: a glow, the interaction's icon and an arrow pointing to the centre.
class ActionIcon final : public gui::Widget {
public:
    enum Direction : int { kLeft = 0, kUp = 1, kDown = 2, kRight = 3 };

    ActionIcon(int direction, v3d_CEngTex* glow, v3d_CEngTex* arrow);
    ~ActionIcon() override;

    void SetSize(gui::Vec2 size) override;
    void Paint(float frameTime) override;

    void SetIconTexture(v3d_CEngTex* texture) { m_icon->texture = texture; }
    gui::Tex& GetGlow() noexcept { return *m_glow; }
    gui::Tex& GetIcon() noexcept { return *m_icon; }
    gui::Tex& GetArrow() noexcept { return *m_arrow; }
    int GetDirection() const noexcept { return m_direction; }

private:
    gui::Vec2 DirectionVector() const;

    v3d_CUtilPtr<gui::Tex> m_glow;
    v3d_CUtilPtr<gui::Tex> m_icon;
    v3d_CUtilPtr<gui::Tex> m_arrow;
    int m_direction;
    float m_time = 0.0f;
};

struct InteractionChoice {
    int id = 0;
    v3d_CUtilStr category;
    /// The description id as text.
    v3d_CUtilStr desc;
    v3d_CUtilStr icon;
};

struct InteractionSlot {
    /// Indexes into the category list.
    std::vector<int> categories;
    /// An index into the choices, -1 for none.
    int choice = -1;
};

class InteractionMenu final : public v3d_CFrmActor {
public:
    static constexpr int kMaxSlots = 4;
    static constexpr int kIconCount = 19;

    /// The current menu, or null.
    static InteractionMenu* Current();
    /// The resource names of the action icons, in table order.
    static const std::array<const char*, kIconCount>& IconNames();

    InteractionMenu();
    ~InteractionMenu() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Draws the menu.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    const std::vector<InteractionSlot>& GetSlots() const noexcept { return m_slots; }
    const std::vector<InteractionChoice>& GetChoices() const noexcept { return m_choices; }
    /// The choice a slot holds, or null.
    const InteractionChoice* GetSlotChoice(int slot) const;
    gui::Window& GetWindow() noexcept { return *m_window; }
    ActionIcon& GetActionIcon(int slot) noexcept { return *m_icons[static_cast<std::size_t>(slot)]; }

private:
    void BuildWidgets();
    void Distribute();
    void Choose(int slot);
    v3d_CEngTex* IconTexture(const v3d_CUtilStr& name);
    void DrawMouseIndicator(float frameTime, float x, int shown);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    std::vector<v3d_CUtilStr> m_categoryList;
    std::vector<InteractionSlot> m_slots;
    std::vector<InteractionChoice> m_choices;
    v3d_CUtilPtr<gui::Window> m_window;
    v3d_CUtilPtr<gui::Tex> m_background;
    std::array<v3d_CUtilPtr<ActionIcon>, kMaxSlots> m_icons;
    /// Loaded at first use.
    bool m_iconsLoaded = false;
    std::array<v3d_CUtilPtr<v3d_CEngTex>, kIconCount> m_iconTextures;
    float m_pulsePhase = 0.0f;
};

/// Where the current menu is kept (a game singleton).
class InteractionMenuCurrent final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    v3d_CUtilEye<InteractionMenu> menu;
};

}  // namespace focus
