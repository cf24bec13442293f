/*
 * Draws a texture rectangle as one quad or as nine slices, and keeps the table of textures that
 * the interface's styles pick by index. Loading goes through the painter, so that must be set
 * before LoadSharedTextures, and the widgets' styles come after it. The lookup and the release use
 * FindGameValue and cope with a table that does not exist.
 */
#include "game/gui/gui_tex.h"

#include <array>

#include "game/base/singletons.h"
#include "game/gui/button.h"
#include "game/gui/frame.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"

namespace gui {

namespace {

// The border is in reference units and keeps its width whatever the texture's size; the two values
// below are fractions of the texture rectangle.
constexpr float kSliceEdge = 8.0f;
constexpr float kSliceNear = 0.3f;
constexpr float kSliceFar = 0.7f;

// Must keep the order of SharedTex, which indexes it. A surplus name fails to compile, but a
// swapped one goes unnoticed and a lacking one leaves an empty name at the end.
constexpr std::string_view kSharedNames[kSharedTexCount] = {
    "art/gui/textures/inventory/examine.png",
    "art/gui/textures/inventory/use.png",
    "art/gui/textures/inventory/combine.png",
    "art/gui/textures/radialmenu/radialmenu_chatbubbles.png",
    "art/gui/textures/final_gui/gui_button01.png",
    "art/gui/textures/final_gui/gui_frame02_nw.png",
    "art/gui/textures/final_gui/gui_frame02_n.png",
    "art/gui/textures/final_gui/gui_frame02_ne.png",
    "art/gui/textures/final_gui/gui_frame02_e.png",
    "art/gui/textures/final_gui/gui_frame02_se.png",
    "art/gui/textures/final_gui/gui_frame02_s.png",
    "art/gui/textures/final_gui/gui_frame02_sw.png",
    "art/gui/textures/final_gui/gui_frame02_w.png",
    "art/gui/textures/final_gui/gui_backgrnd_box01.png",
    "art/gui/textures/final_gui/gui_menutext_highlight.png",
    "art/gui/textures/final_gui/gui_tab01.png",
    "art/gui/textures/final_gui/gui_bar01.png",
    "art/gui/textures/final_gui/gui_arrow_left.png",
    "art/gui/textures/final_gui/gui_arrow_right.png",
    "art/gui/textures/final_gui/gui_arrow_up.png",
    "art/gui/textures/final_gui/gui_arrow_down.png",
    "art/gui/textures/final_gui/gui_slider_bar_left.png",
    "art/gui/textures/final_gui/gui_slider_bar_right.png",
    "art/gui/textures/final_gui/gui_slider_center.png",
    "art/gui/textures/final_gui/gui_slider_end_left.png",
    "art/gui/textures/final_gui/gui_slider_end_right.png",
    "art/gui/textures/final_gui/gui_button_circle.png",
    "art/gui/textures/actionicons/icon_background_circle.png",
    "art/gui/textures/inventory/mobile.png",
    "art/gui/textures/inventory/journal.png",
    "art/gui/textures/gui_healthbar_surround.png",
    "art/gui/textures/final_gui/slider.png",
    "art/gui/textures/eax_logo.png",
    "art/gui/textures/dot.png",
    "art/gui/textures/up.png",
    "art/gui/textures/left.png",
    "art/gui/textures/joypad.png",
    "art/gui/textures/pointpad.png",
    "art/gui/textures/interaction_possible.png",
    "art/gui/textures/gui_combined_icons_pc.png",
    "art/gui/textures/gui_inventory_circle.png",
    "art/gui/textures/xbox_buttons.png",
    "art/gui/textures/xbox_buttons2.png",
    "art/gui/textures/xbox_buttons3.png",
    "art/gui/textures/xbox_dpad.png",
};

struct SharedTextures {
    std::array<v3d_CUtilPtr<v3d_CEngTex>, kSharedTexCount> textures;
};

struct ButtonColors {
    std::uint32_t focus = 0xFFFFFFFFu;
};

std::array<v3d_CUtilPtr<v3d_CEngTex>, kSharedTexCount>& Shared() {
    return base::GameValue<SharedTextures>().textures;
}

}  // namespace

Tex::Tex(Vec2 pos, v3d_CEngTex* tex, Vec2 size) : texture(tex) {
    m_pos = pos;
    m_size = size;
}

void Tex::SetTexRect(float u0, float v0, float u1, float v1) {
    m_texRect[0] = u0;
    m_texRect[1] = v0;
    m_texRect[2] = u1;
    m_texRect[3] = v1;
}

void Tex::Paint(float /*frameTime*/) {
    const Vec2 c = GetScreenRect();
    const Vec2 s = m_size;
    const std::uint32_t argb = ApplyAlpha(m_color);
    const auto [u0, v0, u1, v1] = m_texRect;
    v3d_CEngTex* tex = texture.Get();
    if (!(flags & kNineSlice)) {
        GUIRender_DrawTexturedRectUV(tex, c.x, c.y, s.x, s.y, u0, v0, u1, v1, argb, texId);
        return;
    }
    // A width of 64 at x 100 gives the edges 100, 108, 156 and 164: the corners keep their size
    // and the middle stretches. Widths and heights need to be at least 16, or the middle slice
    // turns negative.
    const float xs[4] = {c.x, c.x + kSliceEdge, c.x + s.x - kSliceEdge, c.x + s.x};
    const float ys[4] = {c.y, c.y + kSliceEdge, c.y + s.y - kSliceEdge, c.y + s.y};
    // The cuts are relative to the texture rectangle, so a part of an atlas works too: from u 0.5
    // to 1 they fall at 0.65 and 0.85.
    const float us[4] = {u0, u0 + kSliceNear * (u1 - u0), u0 + kSliceFar * (u1 - u0), u1};
    const float vs[4] = {v0, v0 + kSliceNear * (v1 - v0), v0 + kSliceFar * (v1 - v0), v1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            GUIRender_DrawTexturedRectUV(tex, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], us[col],
                                         vs[row], us[col + 1], vs[row + 1], argb, texId);
        }
    }
}

std::string_view SharedTexName(SharedTex which) noexcept {
    // The range test also covers kCount and integers cast to the enum.
    const int i = static_cast<int>(which);
    return i >= 0 && i < kSharedTexCount ? kSharedNames[i] : std::string_view{};
}

void LoadSharedTextures() {
    Painter& painter = GetPainter();
    for (int i = 0; i < kSharedTexCount; ++i) {
        // Filled slots are kept, so calling this again tries just the empty ones.
        if (!Shared()[static_cast<std::size_t>(i)]) {
            Shared()[static_cast<std::size_t>(i)] = painter.LoadTexture(v3d_CUtilStr(kSharedNames[i]));
        }
    }
}

v3d_CEngTex* GetSharedTex(SharedTex which) noexcept {
    const int i = static_cast<int>(which);
    const SharedTextures* shared = base::FindGameValue<SharedTextures>();
    // Before loading the answer is null, and a widget that stores it stays without a texture until
    // its style is set again.
    if (shared == nullptr || i < 0 || i >= kSharedTexCount) return nullptr;
    return shared->textures[static_cast<std::size_t>(i)].Get();
}

void ReleaseSharedTextures() noexcept {
    // Empties the slots but leaves the table in place, so a later LoadSharedTextures can fill it
    // again.
    if (SharedTextures* shared = base::FindGameValue<SharedTextures>())
        for (auto& texture : shared->textures) texture.Reset();
    // These are held outside the table, so they are released even when there is none.
    ReleaseFrameSecondSet();
    MobileDeviceTexture().Reset();
}

std::uint32_t& ButtonFocusColor() noexcept {
    // Returned by reference for callers to write; releasing the textures does not reset it.
    return base::GameValue<ButtonColors>().focus;
}

}  // namespace gui
