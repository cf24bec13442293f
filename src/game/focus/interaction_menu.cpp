/*
 * Turns a list of offered interactions into at most four on-screen slots and reports the picked
 * one back. Commands build the list: imenu_clear empties it, imenu_new starts a choice, the string
 * commands fill in the newest choice, and imenu_enable runs Distribute, which stores indexes into
 * m_choices in the slots. Action reads those indexes and draws either the cross of ActionIcon
 * widgets or one indicator, while interaction_1 to interaction_4 go through Choose to the
 * dispatcher actor. A choice stays out of sight until imenu_enable has placed it. InitActor has to
 * run before Action, because it builds the widgets that Action dereferences.
 */
#include "game/focus/interaction_menu.h"

#include <cmath>
#include <numbers>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/focus/focus_base.h"
#include "game/gui/gui_render.h"
#include "util/quilm/extract.h"

namespace focus {

namespace {

using gui::Vec2;

// The position in this table is also the index into m_iconTextures, and IconTexture compares a
// choice's icon with these full paths, so imenu_icon has to send one of them exactly. Change
// kIconCount together with the list: too few names would leave null pointers at the end of the
// array, which the comparison cannot take.
constexpr std::array<const char*, InteractionMenu::kIconCount> kIconNames = {
    "art/gui/textures/actionicons/icon_fight.png",
    "art/gui/textures/actionicons/icon_hack.png",
    "art/gui/textures/actionicons/icon_hide.png",
    "art/gui/textures/actionicons/icon_lookat.png",
    "art/gui/textures/actionicons/icon_navigation.png",
    "art/gui/textures/actionicons/icon_open.png",
    "art/gui/textures/actionicons/icon_pickup.png",
    "art/gui/textures/actionicons/icon_push.png",
    "art/gui/textures/actionicons/icon_sense2.png",
    "art/gui/textures/actionicons/icon_sense.png",
    "art/gui/textures/actionicons/icon_spider_attack.png",
    "art/gui/textures/actionicons/icon_spider_download.png",
    "art/gui/textures/actionicons/icon_talk.png",
    "art/gui/textures/actionicons/icon_use.png",
    "art/gui/textures/actionicons/icon_use_minigame.png",
    "art/gui/textures/inventory/up.png",
    "art/gui/textures/inventory/down.png",
    "art/gui/textures/inventory/left.png",
    "art/gui/textures/inventory/right.png",
};

constexpr int kWindowAlign = 0x44;
constexpr int kIconAlign = 18;
constexpr float kIconSize = 50.0f;
/// The slots' icons, from slot 0: down, left, up, right.
constexpr int kSlotDirections[InteractionMenu::kMaxSlots] = {ActionIcon::kDown, ActionIcon::kLeft, ActionIcon::kUp,
                                                             ActionIcon::kRight};
constexpr int kMenuPriority = 37000;
constexpr int kAfterMenuPriority = 39002;

v3d_CUtilPtr<gui::Tex> MakeTex(v3d_CEngTex* texture, Vec2 size = {}) {
    v3d_CUtilPtr<gui::Tex> tex = new gui::Tex({0, 0}, texture, size);
    tex->SetAlign(kIconAlign);
    return tex;
}

}  // namespace

// The icon part starts without a texture; Action supplies one through SetIconTexture whenever a
// choice fills the slot. All three parts must exist before SetSize runs below, since the override
// dereferences them.
ActionIcon::ActionIcon(int direction, v3d_CEngTex* glow, v3d_CEngTex* arrow)
    : m_glow(MakeTex(glow)), m_icon(MakeTex(nullptr)), m_arrow(MakeTex(arrow)), m_direction(direction) {
    for (gui::Tex* part : {m_glow.Get(), m_icon.Get(), m_arrow.Get()}) part->SetParent(this);
    SetAlign(kIconAlign);
    const float d = static_cast<float>(direction);
    // The arrow texture holds four equal columns in the order of the Direction values, so
    // renumbering the enum would pick the wrong arrow. For kUp (1) the columns run from 0.25 to
    // 0.5.
    m_arrow->SetTexRect(d / 4, 0, (d + 1) / 4, 1);
    SetSize({kIconSize, kIconSize});
    // Moves the icon 30 units out from the window's origin to its arm of the cross: kDown lands at
    // (0, 30), kLeft at (-30, 0).
    SetPos(DirectionVector() * 30.0f);
}

ActionIcon::~ActionIcon() {
    // The parts hold a plain link back to this icon; clearing it keeps a part that is still
    // referenced elsewhere from pointing at a destroyed parent.
    for (gui::Tex* part : {m_glow.Get(), m_icon.Get(), m_arrow.Get()}) part->SetParent(nullptr);
}

Vec2 ActionIcon::DirectionVector() const {
    switch (m_direction) {
        case kLeft: return {-1, 0};
        case kUp: return {0, -1};
        case kDown: return {0, 1};
        case kRight: return {1, 0};
        default: return {0, 0};
    }
}

// Scales and places the three parts from the one size given, so they keep their proportions. Every
// part is positioned again here because the offsets depend on the size.
void ActionIcon::SetSize(Vec2 size) {
    gui::Widget::SetSize(size);
    m_glow->SetSize(size * 0.9f);
    m_icon->SetSize(size * 0.5f);
    m_arrow->SetSize(size * 0.4f);
    const Vec2 centre = size * 0.5f;
    const Vec2 d = DirectionVector();
    m_glow->SetPos(centre);
    m_icon->SetPos(centre);
    // The negative factor moves the arrow against the icon's own direction, towards the middle of
    // the cross. For kDown at size 50 the centre is (25, 25) and the arrow sits at (25, 8.5), near
    // the upper edge.
    m_arrow->SetPos(centre + Vec2{d.x * size.x, d.y * size.y} * -0.33f);
}

void ActionIcon::Paint(float frameTime) {
    m_time += frameTime;
    if (m_time > 1000) m_time = 0;
    // The glow swings between full and half opacity: the sine term reaches at most 0.5, so alpha
    // stays within 0.5 to 1. Taking the absolute value makes one swing last 2 pi units of m_time.
    m_glow->SetAlpha(1 - std::fabs(0.5f * std::sin(0.5f * m_time)));
    m_glow->Paint(frameTime);
    m_icon->Paint(frameTime);
    // Directions from 4 up have no column in the arrow texture, so such an icon is drawn without
    // an arrow.
    if (m_arrow->IsVisible() && m_direction < 4) m_arrow->Paint(frameTime);
}

InteractionMenu* InteractionMenu::Current() {
    InteractionMenuCurrent* current = base::GameSingleton<InteractionMenuCurrent>::Find();
    return current != nullptr ? current->menu.Get() : nullptr;
}

const std::array<const char*, InteractionMenu::kIconCount>& InteractionMenu::IconNames() {
    return kIconNames;
}

InteractionMenu::InteractionMenu() {
    // A newer menu simply replaces the older one as the current menu; the older one keeps working
    // as an actor.
    base::GameSingleton<InteractionMenuCurrent>::Get()->menu = this;
}

InteractionMenu::~InteractionMenu() {
    InteractionMenuCurrent* current = base::GameSingleton<InteractionMenuCurrent>::Find();
    // Clears the entry only while it still names this menu. If menu B was made after menu A,
    // destroying A must leave B current.
    if (current != nullptr && current->menu.Get() == this) current->menu = nullptr;
}

// Reads the configuration, finds the dispatcher and builds the widgets. The category list has to
// be complete before the slots are read, because slot categories are stored as indexes into it.
// With the list "talk" "use" "look", a slot that accepts "use" stores 1.
void InteractionMenu::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr dispatcherName, dispatcherInfo;
    cfg.ExtractStr(dispatcherName, dispatcherInfo, "dispatcher", true, {});
    v3d_CUtilArray<v3d_CUtilStr> categories;
    cfg.ExtractStrArray(categories, "categorylist", true);
    v3d_CUtilQlmChunkArray slots;
    cfg.ExtractChunkArray(slots, "slots", true);
    cfg.Finish();
    cfg.Register(m_entry);
    // With no dispatcher name the lookup is skipped; the menu still draws, but Choose then has
    // nobody to send to.
    if (!dispatcherName.IsEmpty()) m_dispatcher = v3d_FrmFindActorReq(scope, dispatcherInfo, dispatcherName);
    for (const v3d_CUtilStr& name : categories) m_categoryList.push_back(name);
    for (const v3d_CUtilQlmChunkPtr& chunk : slots) {
        // The cross has four icons: further slots are never used.
        if (static_cast<int>(m_slots.size()) == kMaxSlots) break;
        v3d_CUtilQlmExtract fields(cfg.GetMsgHandler(), chunk);
        v3d_CUtilArray<v3d_CUtilStr> accepted;
        fields.ExtractStrArray(accepted, "categories", false);
        fields.Finish();
        InteractionSlot slot;
        for (const v3d_CUtilStr& name : accepted)
            for (std::size_t i = 0; i < m_categoryList.size(); ++i)
                if (m_categoryList[i] == name) slot.categories.push_back(static_cast<int>(i));
        m_slots.push_back(std::move(slot));
    }
    SetActorState(v3d_FrmActorState::Active);
    BuildWidgets();
}

// Builds all four icons even when fewer slots are configured. The surplus ones stay hidden,
// because GetSlotChoice answers null for a slot index past the end of m_slots.
void InteractionMenu::BuildWidgets() {
    m_window = new gui::Window;
    m_window->SetAlign(kWindowAlign);
    m_window->SetSize({37, 37});
    m_background = new gui::Tex({-35, -35}, gui::GetSharedTex(gui::SharedTex::kButtonCircle), {70, 70});
    m_window->AddChild(m_background.Get());
    for (int i = 0; i < kMaxSlots; ++i) {
        m_icons[static_cast<std::size_t>(i)] =
            new ActionIcon(kSlotDirections[i], gui::GetSharedTex(gui::SharedTex::kIconBackgroundCircle),
                           gui::GetSharedTex(gui::SharedTex::kCombinedIcons));
        m_window->AddChild(m_icons[static_cast<std::size_t>(i)].Get());
    }
}

// The returned pointer leads into m_choices and is good only until that vector changes, so don't
// keep it across imenu_new or imenu_clear. Both the slot index and the stored choice index are
// range-checked, which also covers the -1 of an empty slot.
const InteractionChoice* InteractionMenu::GetSlotChoice(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_slots.size())) return nullptr;
    const int choice = m_slots[static_cast<std::size_t>(slot)].choice;
    return choice >= 0 && choice < static_cast<int>(m_choices.size()) ? &m_choices[static_cast<std::size_t>(choice)]
                                                                      : nullptr;
}

// Fills the slots afresh, category by category in list order, so earlier categories pick first;
// within a category the choices go in order of arrival. Take categories talk, use, look and slots
// accepting use, talk, look and nothing. Two talk choices and one use choice go like this: the
// first talk takes slot 1, the second finds no matching slot and takes slot 0, and use, its own
// slot now gone, falls back to slot 2.
void InteractionMenu::Distribute() {
    for (InteractionSlot& slot : m_slots) slot.choice = -1;
    for (std::size_t category = 0; category < m_categoryList.size(); ++category) {
        for (std::size_t c = 0; c < m_choices.size(); ++c) {
            // A choice whose category is not in the list never passes this test and so gets no
            // slot.
            if (!(m_choices[c].category == m_categoryList[category])) continue;
            InteractionSlot* target = nullptr;
            for (InteractionSlot& slot : m_slots) {
                const bool accepts = std::find(slot.categories.begin(), slot.categories.end(),
                                               static_cast<int>(category)) != slot.categories.end();
                if (slot.choice < 0 && accepts) {
                    target = &slot;
                    break;
                }
            }
            // The fallback takes the lowest free slot whatever it accepts, and does nothing when
            // the first search succeeded. Once all slots are taken, target stays null and the
            // choice is left out.
            for (InteractionSlot& slot : m_slots) {
                if (target != nullptr) break;
                if (slot.choice < 0) target = &slot;
            }
            if (target != nullptr) target->choice = static_cast<int>(c);
        }
    }
}

void InteractionMenu::Choose(int slot) {
    const InteractionChoice* choice = GetSlotChoice(slot);
    if (choice == nullptr) return;
    // The id is copied before the call because the dispatcher may answer with imenu_clear, which
    // would destroy the choice that the pointer leads to.
    const int id = choice->id;
    const v3d_CFrmActorHold target(m_dispatcher.Get());
    if (target) target->callInt(GetName(), this, "do_interaction", id);
}

v3d_CEngTex* InteractionMenu::IconTexture(const v3d_CUtilStr& name) {
    if (!m_iconsLoaded) {
        // The interface renderer may come up after the menu: the icons load when first shown.
        for (std::size_t i = 0; i < kIconNames.size(); ++i)
            m_iconTextures[i] = gui::GUIRender_LoadTexture(v3d_CUtilStr(kIconNames[i]));
        // The flag is set only when every texture is there. After a partial load the next call
        // tries the whole table again.
        m_iconsLoaded = std::all_of(m_iconTextures.begin(), m_iconTextures.end(),
                                    [](const v3d_CUtilPtr<v3d_CEngTex>& t) { return t; });
    }
    for (std::size_t i = 0; i < kIconNames.size(); ++i)
        if (name.View() == kIconNames[i]) return m_iconTextures[i].Get();
    return nullptr;
}

void InteractionMenu::Action(float frameTime) {
    // While the main character is busy nothing is drawn, the pulse stands still and the draw
    // priority is left as it was.
    if (Focus_MainCharacterBusy()) return;
    int shown = 0;
    const InteractionChoice* single = nullptr;
    // The icons are refreshed in both control schemes, because the mouse branch needs shown and
    // single from the same pass. single ends up as the last filled slot, and is used only when
    // shown is 1 and it is therefore the sole one.
    for (int i = 0; i < kMaxSlots; ++i) {
        ActionIcon& icon = *m_icons[static_cast<std::size_t>(i)];
        const InteractionChoice* choice = GetSlotChoice(i);
        if (choice != nullptr) {
            icon.SetIconTexture(IconTexture(choice->icon));
            icon.SetVisible(true);
            single = choice;
            ++shown;
        } else {
            icon.SetVisible(false);
        }
        icon.SetSize({kIconSize, kIconSize});
    }
    const float width = gui::GuiState().refHeight * gui::GuiState().proj.aspect;
    // The anchor sits at 96% of the width, which follows the aspect ratio. With a reference height
    // of 480 and an aspect of 4/3 the width is 640 and x is 614.4.
    const float x = 0.96f * width;
    if (base::Globals().prefs.controller == 1) {
        if (shown == 1) {
            // Wrapping at pi causes no jump, since the absolute sine repeats with that period.
            // Alpha moves between 255 and 153, which is 0.6 times 255.
            m_pulsePhase = std::fmod(m_pulsePhase + frameTime / 2, std::numbers::pi_v<float>);
            const float alpha = (1 - 0.4f * std::fabs(std::sin(m_pulsePhase))) * 255;
            const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
            // The circle, the icon on it and the indicator for several choices share the centre (x
            // - 32, 428.8): 60 less half of 56, 48 less half of 32, and 64 less half of 64 all
            // give 32. Keep that sum when changing a size.
            gui::GUIRender_DrawTexturedRect(gui::GetSharedTex(gui::SharedTex::kIconBackgroundCircle), x - 60, 400.8f,
                                            56, 56, 0, 0, 1, 1, (a << 24) | 0xFFFFFFu, 0);
            gui::GUIRender_DrawTexturedRect(IconTexture(single->icon), x - 48, 412.8f, 32, 32, 0, 0, 1, 1, 0xFFFFFFFFu,
                                            0);
        } else if (shown > 1) {
            gui::GUIRender_DrawTexturedRect(gui::GetSharedTex(gui::SharedTex::kInteractionPossible), x - 64, 396.8f, 64,
                                            64, 0, 0, 1, 1, 0xFFFFFFFFu, 0);
        }
        return;
    }
    m_window->SetPos({x, 460.8f});
    m_window->SetVisible(true);
    if (m_window->IsVisible() && shown > 0) {
        gui::GuiState().drawPriority = kMenuPriority;
        m_window->Paint(frameTime);
    }
    // Set even when no slot is filled, so whatever is drawn next starts from the same priority in
    // either case.
    gui::GuiState().drawPriority = kAfterMenuPriority;
}

// Commands missing from the table go on to the base actor. The interaction commands count from 1,
// the slots from 0.
void InteractionMenu::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = InteractionMenu;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"imenu_enable", [](Self& self, v3d_FrmCaller) { self.Distribute(); }},
        {"imenu_clear",
         [](Self& self, v3d_FrmCaller) {
             // The slots are reset along with the list; otherwise a leftover index 0 would show
             // the next imenu_new choice before imenu_enable had placed it.
             for (InteractionSlot& slot : self.m_slots) slot.choice = -1;
             self.m_choices.clear();
         }},
        {"interaction_1", [](Self& self, v3d_FrmCaller) { self.Choose(0); }},
        {"interaction_2", [](Self& self, v3d_FrmCaller) { self.Choose(1); }},
        {"interaction_3", [](Self& self, v3d_FrmCaller) { self.Choose(2); }},
        {"interaction_4", [](Self& self, v3d_FrmCaller) { self.Choose(3); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void InteractionMenu::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<InteractionMenu, int> kRows[] = {
        {"imenu_new",
         [](InteractionMenu& self, v3d_FrmCaller, int id) {
             InteractionChoice choice;
             choice.id = id;
             self.m_choices.push_back(std::move(choice));
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void InteractionMenu::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    // Each fills one field of the choice made last; without one they are taken without effect.
    using Self = InteractionMenu;
    using Text = const v3d_CUtilStr&;
    // The category counts only when Distribute runs, so it has to arrive before imenu_enable. The
    // icon is read on each drawing pass, so a later change to it shows without another
    // imenu_enable.
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"imenu_desc",
         [](Self& self, v3d_FrmCaller, Text text) {
             if (!self.m_choices.empty()) self.m_choices.back().desc = text;
         }},
        {"imenu_category",
         [](Self& self, v3d_FrmCaller, Text text) {
             if (!self.m_choices.empty()) self.m_choices.back().category = text;
         }},
        {"imenu_icon",
         [](Self& self, v3d_FrmCaller, Text text) {
             if (!self.m_choices.empty()) self.m_choices.back().icon = text;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

}  // namespace focus
