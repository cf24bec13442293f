/*
 * Draws buttons and turns named input into a command for the target. A picture button holds three
 * child images, and each Paint picks one from focus, press and whether a texture is set, falling
 * back to the normal image. The styles only fill in textures, tints and nine-slice flags, so Paint
 * needs no knowledge of them. A label button sizes itself from its text, then passes the size
 * through the picture button's SetSize, which clamps it and resizes the images.
 */
#include "game/gui/button.h"

#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/base/singletons.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"

namespace gui {

namespace {

constexpr float kPulseRate = 2.4f;
// Comes to 6 units. With the absolute sine at 2.4 radians per second, one swell and return takes
// pi / 2.4, about 1.3 seconds.
constexpr float kPulseAmplitude = 0.12f * 50.0f;
constexpr float kArrowSize = 20.0f;
// Left, top, right and bottom as fractions of the texture: on one 512 pixels square they span 203,
// 24 to 245, 42.
constexpr float kMobileRegion[4] = {0.396484375f, 0.046875f, 0.478515625f, 0.08203125f};

v3d_CUtilPtr<Tex> MakeImage(Widget* button) {
    v3d_CUtilPtr<Tex> image = new Tex({0.0f, 0.0f}, nullptr, {640.0f, 480.0f});
    image->SetParent(button);
    return image;
}

void PaintIfTextured(Tex& image, float frameTime) {
    if (image.texture) image.Paint(frameTime);
}

}  // namespace

namespace {

// Gives the pointer a type of its own, since GameValue is asked for it by type.
struct MobileDevice {
    v3d_CUtilPtr<v3d_CEngTex> texture;
};

}  // namespace

v3d_CUtilPtr<v3d_CEngTex>& MobileDeviceTexture() noexcept {
    return base::GameValue<MobileDevice>().texture;
}

// ---- GfxButton ----------------------------------------------------------------------------------

GfxButton::GfxButton() : m_normal(MakeImage(this)), m_pressedImage(MakeImage(this)), m_focusImage(MakeImage(this)) {}

GfxButton::~GfxButton() = default;

Tex& GfxButton::GetImage(int state) noexcept {
    if (state == kNormalImage) return *m_normal;
    if (state == kPressedImage) return *m_pressedImage;
    return *m_focusImage;
}

// The images take the clamped size, not the requested one, so they match the area the button
// really covers.
void GfxButton::SetSize(Vec2 size) {
    m_size = size;
    ClampSize();
    m_normal->SetSize(m_size);
    m_pressedImage->SetSize(m_size);
    m_focusImage->SetSize(m_size);
}

void GfxButton::Paint(float frameTime) {
    if (!m_focused || !m_visible) {
        PaintIfTextured(*m_normal, frameTime);
        return;
    }
    // Tested after focus, so the pressed image appears only on a focused button.
    if (m_pressed != 0) {
        PaintIfTextured(m_pressedImage->texture ? *m_pressedImage : *m_normal, frameTime);
        return;
    }
    if (!m_focusImage->texture) {
        PaintIfTextured(*m_normal, frameTime);
        return;
    }
    m_pulseTime += frameTime;
    // Centred alignment and position spread the growth evenly: at the peak a 100 by 20 button
    // draws its focus image at 106 by 26, 3 units over on each side. m_size itself stays
    // unchanged, so layout is unaffected.
    m_focusImage->SetAlign(Align::kCentreX | Align::kCentreY);
    m_focusImage->SetPos(m_size * 0.5f);
    if (pulseOff == 0) {
        const float p = std::fabs(std::sin(m_pulseTime * kPulseRate) * kPulseAmplitude);
        m_focusImage->SetSize({m_size.x + p, m_size.y + p});
    }
    m_focusImage->Paint(frameTime);
}

bool GfxButton::OnInput(std::string_view input) {
    static constexpr auto click = [](GfxButton& self) {
        if (self.m_clickable) {
            // The target may change or drop this button and its command while it handles the click.
            const v3d_CUtilPtr<Widget> hold(&self);
            const v3d_CUtilPtr<Widget> receiver(self.target.Get());
            if (receiver) {
                const std::string sent = self.command;
                receiver->OnCommand(sent, self.commandValue);
            }
            // Cleared only after the command has been sent. The button may have lost its other
            // owners by then, and hold keeps this write valid.
            self.m_pressed = 0;
        }
        return true;
    };
    static constexpr v3d_FrmNamedRow<GfxButton, bool> kRows[] = {
        {"lmb_press",
         [](GfxButton& self) {
             if (self.m_clickable) self.m_pressed = 1;
             return true;
         }},
        {"lmb_release", click},
        {"frontend_click", click},
    };
    bool handled = false;
    // The return value says whether a row matched and handled carries that row's answer; names
    // outside the table go on to the base widget.
    if (v3d_FrmRunNamed(kRows, *this, input, handled)) return handled;
    return Widget::OnInput(input);
}

void GfxButton::SetFocus() {
    // Restarts the sine at zero, so a newly focused button begins at its plain size instead of
    // jumping into mid-swell.
    m_pulseTime = 0.0f;
    Widget::SetFocus();
}

void GfxButton::KillFocus() {
    // Without this a press would outlast the focus, and the pressed image would show when the
    // focus came back.
    m_pressed = 0;
    Widget::KillFocus();
}

void GfxButton::SetAlpha(float alpha) {
    m_normal->SetAlpha(alpha);
    m_pressedImage->SetAlpha(alpha);
    m_focusImage->SetAlpha(alpha);
    Widget::SetAlpha(alpha);
}

// One texture serves all three states, which then differ only in tint. The flags are assigned
// whole, so flags set earlier on these images are lost.
void GfxButton::SetAllImages(v3d_CEngTex* texture, bool nineSlice) {
    SetTexture(texture, kNormalImage, kButtonNormalColor)->flags = nineSlice ? Tex::kNineSlice : 0;
    SetTexture(texture, kFocusImage, ButtonFocusColor())->flags = nineSlice ? Tex::kNineSlice : 0;
    SetTexture(texture, kPressedImage, kButtonPressedColor)->flags = nineSlice ? Tex::kNineSlice : 0;
}

void GfxButton::SetStyle(int style) {
    static constexpr struct {
        int style;
        SharedTex texture;
    } kArrows[] = {
        {7, SharedTex::kArrowLeft}, {8, SharedTex::kArrowRight}, {9, SharedTex::kArrowUp}, {10, SharedTex::kArrowDown}};
    for (const auto& row : kArrows) {
        if (row.style != style) continue;
        v3d_CEngTex* texture = GetSharedTex(row.texture);
        // Without the shared texture the button keeps its previous images and size.
        if (texture == nullptr) return;
        SetAllImages(texture, false);
        SetSize({kArrowSize, kArrowSize});
        return;
    }
}

// Only this path sets the texture rectangle; SetTexture leaves the image's earlier one in place.
Tex* GfxButton::SetImage(const TexRegion& region, int state, std::uint32_t argb) {
    Tex* image = SetTexture(region.texture.Get(), state, argb);
    image->SetTexRect(region.u0, region.v0, region.u1, region.v1);
    return image;
}

Tex* GfxButton::SetTexture(v3d_CEngTex* texture, int state, std::uint32_t argb) {
    Tex& image = GetImage(state);
    image.texture = texture;
    image.SetColor(argb);
    return &image;
}

// ---- LabelButton --------------------------------------------------------------------------------

LabelButton::LabelButton(Font* font, Vec2 minSize, Vec2 maxSize)
    : m_label(new Label({0.0f, 0.0f}, font, Align::kLeft)),
      m_focusColor(GetColorOfType(2)),
      m_normalColor(GetColorOfType(1)) {
    m_label->SetMarginSides(Side::kAll);
    m_label->SetMargin(4.0f);
    // Both limits go to the label as well as the button, so m_label must already exist here.
    LabelButton::SetMinSize(minSize);
    LabelButton::SetMaxSize(maxSize);
    m_label->SetAlign(Align::kCentreX | Align::kCentreY);
    m_label->SetParent(this);
}

LabelButton::~LabelButton() = default;

// SetSize clamps m_size before the label is placed, so the text is centred in the final size even
// when a limit changed it.
void LabelButton::FitToLabel() {
    SetSize(m_label->GetSize() + m_label->GetMargins(Side::kAll));
    m_label->SetPos(m_size * 0.5f);
}

void LabelButton::Layout() {
    m_label->Layout();
    const Font* font = m_label->GetFont();
    const int displayHeight = GetPainter().GetDisplayHeight();
    // Rounded down to whole units: a tallest glyph of 20 pixels on a 1080 line display gives 22 *
    // 480 / 1080 = 9.78, so 9. This floor keeps a button with empty text one line high.
    const float oneLine = font != nullptr ? std::trunc(font->GetLineHeightUnits(displayHeight)) : 0.0f;
    if (oneLine > m_label->GetSize().y) m_label->SetSize({m_label->GetSize().x, oneLine});
    FitToLabel();
    ClampSize();
}

void LabelButton::SetMinSize(Vec2 size) {
    m_label->SetMinSize(size);
    GfxButton::SetMinSize(size);
}

void LabelButton::SetMaxSize(Vec2 size) {
    m_label->SetMaxSize(size);
    GfxButton::SetMaxSize(size);
}

void LabelButton::Paint(float frameTime) {
    GfxButton::Paint(frameTime);
    // Set on every paint, so a colour given directly to the label does not last; use SetFocusColor
    // and SetNormalColor.
    m_label->SetColor(m_focused ? m_focusColor : m_normalColor);
    m_label->Paint(frameTime);
}

void LabelButton::SetAlpha(float alpha) {
    m_label->SetAlpha(alpha);
    GfxButton::SetAlpha(alpha);
}

void LabelButton::SetStyle(int style) {
    switch (style) {
        case 1: SetAllImages(GetSharedTex(SharedTex::kButton), true); break;
        case 6: SetAllImages(GetSharedTex(SharedTex::kChatBubbles), true); break;
        case 4:
        case 5: {
            // With no normal or pressed texture, the background shows only while the button is
            // focused and not held down; otherwise just the label is drawn.
            SetTexture(nullptr, kNormalImage, kButtonNormalColor)->flags = 0;
            SetTexture(nullptr, kPressedImage, kButtonPressedColor)->flags = 0;
            const SharedTex focus = style == 4 ? SharedTex::kMenuTextHighlight : SharedTex::kTab;
            SetTexture(GetSharedTex(focus), kFocusImage, ButtonFocusColor())->flags = style == 5 ? Tex::kNineSlice : 0;
            break;
        }
        case 13: {
            // Uses the device texture as it is at this call. Setting another one later does not
            // reach a button already styled.
            const TexRegion region{MobileDeviceTexture(), kMobileRegion[0], kMobileRegion[1], kMobileRegion[2],
                                   kMobileRegion[3]};
            SetImage(region, kNormalImage, kButtonNormalColor)->flags = Tex::kNineSlice;
            SetImage(region, kFocusImage, ButtonFocusColor())->flags = Tex::kNineSlice;
            SetImage(region, kPressedImage, kButtonPressedColor)->flags = Tex::kNineSlice;
            break;
        }
        default: break;
    }
    // Passes the arrow styles 7 to 10 on; the styles handled above match no arrow row and are left
    // alone there.
    GfxButton::SetStyle(style);
}

void LabelButton::SetText(std::string_view text) {
    m_label->SetText(text);
    FitToLabel();
}

void LabelButton::SetTextId(int id) {
    m_label->SetTextId(id);
    FitToLabel();
}

}  // namespace gui
