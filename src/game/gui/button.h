/// Buttons: `gui::GfxButton`, a picture button with a normal, a pressed and a focus image, and
/// `gui::LabelButton`, which adds a centred text label.
///
/// A click ("lmb_release" or "frontend_click") on a clickable button sends the button's command and
/// value to its target's `OnCommand`; it needs no press before it. An unclickable button swallows the
/// pointer and click commands. While focused, the focus image is drawn in place of the normal one
/// and breathes up to 6 units larger; while pressed, the pressed image. An image without a texture
/// is not drawn. The owner fills command, value and target directly; the target is a weak reference.
/// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/gui/gui_tex.h"
#include "game/gui/label.h"
#include "game/gui/widget.h"

namespace gui {

/// Image states of a button.
enum ButtonState : int { kNormalImage = 0, kPressedImage = 1, kFocusImage = 2 };

inline constexpr std::uint32_t kButtonNormalColor = 0xFFCCCCCCu;
inline constexpr std::uint32_t kButtonPressedColor = 0xFF7F7F7Fu;

class GfxButton : public Widget {
public:
    GfxButton();
    ~GfxButton() override;

    void SetSize(Vec2 size) override;
    void Paint(float frameTime) override;
    bool OnInput(std::string_view command) override;
    void SetFocus() override;
    void KillFocus() override;
    void SetAlpha(float alpha) override;
    /// 7 to 10: the shared arrow textures (left, right, up, down) at 20 by 20.
    void SetStyle(int style) override;

    /// The region's texture and rectangle for the image of the state.
    virtual Tex* SetImage(const TexRegion& region, int state, std::uint32_t argb);
    /// State 0 the normal image, 1 the pressed one, any other the focus image; answers that image.
    virtual Tex* SetTexture(v3d_CEngTex* texture, int state, std::uint32_t argb);
    virtual bool IsClickable() const { return m_clickable; }
    virtual void SetClickable(bool clickable) { m_clickable = clickable; }

    Tex& GetImage(int state) noexcept;
    bool IsPressed() const noexcept { return m_pressed != 0; }
    float GetPulseTime() const noexcept { return m_pulseTime; }

    /// 0: the focus image pulses.
    int pulseOff = 0;
    std::string command;
    int commandValue = 0;
    v3d_CUtilEye<Widget> target;

protected:
    /// The three images with the texture, colour and nine-slice flag each.
    void SetAllImages(v3d_CEngTex* texture, bool nineSlice);

    v3d_CUtilPtr<Tex> m_normal;
    v3d_CUtilPtr<Tex> m_pressedImage;
    v3d_CUtilPtr<Tex> m_focusImage;
    int m_pressed = 0;
    float m_pulseTime = 0.0f;
    bool m_clickable = true;
};

class LabelButton : public GfxButton {
public:
    LabelButton(Font* font, Vec2 minSize, Vec2 maxSize);
    ~LabelButton() override;

    void Layout() override;
    void SetMinSize(Vec2 size) override;
    void SetMaxSize(Vec2 size) override;
    void Paint(float frameTime) override;
    void SetAlpha(float alpha) override;
    /// 1 the button texture, 6 the chat bubble (all nine-sliced), 4 the menu highlight, 5 the tab
    /// (focus only), 13 the mobile screen's device region; then the picture button's style.
    void SetStyle(int style) override;

    virtual Label& GetLabel() noexcept { return *m_label; }
    virtual void SetText(std::string_view text);
    virtual void SetTextId(int id);
    virtual void SetFocusColor(std::uint32_t argb) { m_focusColor = argb; }
    virtual void SetNormalColor(std::uint32_t argb) { m_normalColor = argb; }
    virtual void ClearText() { m_label->ClearText(); }

private:
    void FitToLabel();

    v3d_CUtilPtr<Label> m_label;
    std::uint32_t m_focusColor;
    std::uint32_t m_normalColor;
};

/// The mobile screen's device texture, from which style 13 cuts its images; empty until the mobile
/// screen sets it.
v3d_CUtilPtr<v3d_CEngTex>& MobileDeviceTexture() noexcept;

}  // namespace gui
