/// `gui::Tex`: a widget that draws one texture, or a texture's rectangle, as a quad or as a
/// nine-slice; and the interface's shared textures, which the widgets' styles name.
///
/// A Tex without a texture draws its rectangle in flat colour (screens use that for plain panels);
/// the widgets that hold images (buttons, frames) skip an empty one themselves. Drawing goes through
/// the interface renderer (gui_render.h), clipped by its clip rectangle with the texture coordinates
/// cut in proportion.
///
/// The shared textures are loaded once when the interface renderer is set up and live until it
/// releases them (`ReleaseSharedTextures`); a missing file leaves its slot empty, and what would
/// draw it draws a flat quad or, for images, nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "eng/interf/eng_res.h"
#include "game/gui/widget.h"
#include "util/base/ptr.h"

namespace gui {

/// A rectangle of a texture, given to a button as one of its images.
struct TexRegion {
    v3d_CUtilPtr<v3d_CEngTex> texture;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

class Tex : public Widget {
public:
    static constexpr int kNineSlice = 0x1;

    Tex(Vec2 pos, v3d_CEngTex* texture, Vec2 size);

    void Paint(float frameTime) override;

    virtual void SetColor(std::uint32_t argb) { m_color = argb; }
    virtual void SetTexRect(float u0, float v0, float u1, float v1);
    virtual void SetTexRect(const float (&rect)[4]) { SetTexRect(rect[0], rect[1], rect[2], rect[3]); }

    std::uint32_t GetColor() const noexcept { return m_color; }
    const float (&GetTexRect() const noexcept)[4] { return m_texRect; }

    int flags = 0;
    v3d_CUtilPtr<v3d_CEngTex> texture;
    /// 0: the renderer takes the id from the texture.
    int texId = 0;

private:
    std::uint32_t m_color = 0xFFFFFFFFu;
    float m_texRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

/// The shared textures, in load order.
enum class SharedTex : int {
    kExamine,
    kUse,
    kCombine,
    kChatBubbles,
    kButton,
    kFrameNW,
    kFrameN,
    kFrameNE,
    kFrameE,
    kFrameSE,
    kFrameS,
    kFrameSW,
    kFrameW,
    kBackgroundBox,
    kMenuTextHighlight,
    kTab,
    kBar,
    kArrowLeft,
    kArrowRight,
    kArrowUp,
    kArrowDown,
    kSliderBarLeft,
    kSliderBarRight,
    kSliderCentre,
    kSliderEndLeft,
    kSliderEndRight,
    kButtonCircle,
    kIconBackgroundCircle,
    kMobile,
    kJournal,
    kHealthBarSurround,
    kSlider,
    kEaxLogo,
    kDot,
    kUp,
    kLeft,
    kJoypad,
    kPointpad,
    kInteractionPossible,
    kCombinedIcons,
    kInventoryCircle,
    kPadButtons,
    kPadButtons2,
    kPadButtons3,
    kPadDirections,
    kCount
};

inline constexpr int kSharedTexCount = static_cast<int>(SharedTex::kCount);

/// The resource name of a shared texture.
std::string_view SharedTexName(SharedTex which) noexcept;
/// Loads every shared texture through the painter; a missing one stays empty.
void LoadSharedTextures();
/// The shared texture, or null when it is missing or not loaded.
v3d_CEngTex* GetSharedTex(SharedTex which) noexcept;
/// Drops the shared textures, the frame's second set and the mobile screen's device texture.
void ReleaseSharedTextures() noexcept;

/// The colour of a focused button's focus image; starts opaque white.
std::uint32_t& ButtonFocusColor() noexcept;

}  // namespace gui
