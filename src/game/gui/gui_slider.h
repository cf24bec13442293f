/// Sliders: `gui::Slider`, a horizontal bar of two end caps, a filled and an empty part and an optional
/// knob that shows and edits a value between 0 and 1, and its three kinds: `gui::VolumeSlider` (a user
/// sound level, with a preview sound that plays while it has the focus), `gui::MouseSensSlider` (an
/// input sensitivity of the preferences) and `gui::HealthSlider` (the combat health bar, never focused
/// by the player, which fades in and out by itself).
///
/// A slider keeps no value of its own: `GetValue` and `SetValue` read and write the setting it edits,
/// and `SetValue` clamps to 0..1. Pressing or stepping a slider sets the options-changed flag of the
/// game's values. Dragging follows the pointer while the pointer actor reports it live and keeps the
/// pointer on the slider. A health bar without a combatant, or whose combatant has gone or has no
/// positive maximum, shows the value 0 and fades out. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "frm/actor/actor.h"
#include "game/gui/gui_tex.h"
#include "game/gui/widget.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace sound {
class AmbientSound;
}  // namespace sound

namespace gui {

class CombatHealthSource;

class Slider : public Widget {
public:
    /// The option sliders' art and the health bar's.
    static constexpr int kOptionStyle = 11;
    static constexpr int kHealthStyle = 12;
    static constexpr float kStep = 0.05f;
    static constexpr std::uint32_t kFocusedColor = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNormalColor = 0xFFCCCCCCu;

    Slider();
    ~Slider() override;

    void SetSize(Vec2 size) override;
    void Paint(float frameTime) override;
    bool OnInput(std::string_view command) override;
    void KillFocus() override;
    void SetAlpha(float alpha) override;
    void SetStyle(int style) override;

    virtual float GetValue() const = 0;
    virtual void SetValue(float value) = 0;
    /// Back to the value `SaveValue` kept.
    virtual void RevertValue() { SetValue(m_savedValue); }
    virtual void SaveValue() { m_savedValue = GetValue(); }

    bool IsDragging() const noexcept { return m_dragging; }
    float GetEndFraction() const noexcept { return m_endFraction; }
    float GetSavedValue() const noexcept { return m_savedValue; }
    Tex& GetLeftCap() noexcept { return *m_leftCap; }
    Tex& GetRightCap() noexcept { return *m_rightCap; }
    Tex& GetFill() noexcept { return *m_fill; }
    Tex& GetEmpty() noexcept { return *m_empty; }
    Tex& GetKnob() noexcept { return *m_knob; }

protected:
    /// The length between the end caps.
    float TrackLength() const noexcept { return (1.0f - 2.0f * m_endFraction) * m_size.x; }
    void PaintBar();

private:
    void FollowPointer();
    /// Moves the value by the step and marks the options changed.
    void Step(float step);

    v3d_CUtilPtr<Tex> m_leftCap;
    v3d_CUtilPtr<Tex> m_rightCap;
    v3d_CUtilPtr<Tex> m_fill;
    v3d_CUtilPtr<Tex> m_empty;
    v3d_CUtilPtr<Tex> m_knob;
    bool m_dragging = false;
    float m_endFraction = 0.06f;
    float m_savedValue = 0.0f;
};

/// One of the seven user sound levels; level 0 (effects) also sets the interface, footstep and combat
/// levels (4, 3 and 5). Outside 0 to 6 the value reads 0 and writing does nothing.
class VolumeSlider final : public Slider {
public:
    explicit VolumeSlider(int level);

    float GetValue() const override;
    void SetValue(float value) override;
    void SetFocus() override;
    void KillFocus() override;

    /// The sound played while focused (not owned: an ambient sound of the sound engine's table), null
    /// for none, and its file.
    void SetPreview(sound::AmbientSound* sound, std::string_view file);
    sound::AmbientSound* GetPreview() const noexcept { return m_preview; }
    int GetLevel() const noexcept { return m_level; }

private:
    sound::AmbientSound* m_preview = nullptr;
    int m_level;
    std::string m_previewFile;
};

/// One of the five input sensitivities of the preferences: 0 mouse, 1 character, 2 pointer,
/// 3 force feedback, any other the camera.
class MouseSensSlider final : public Slider {
public:
    explicit MouseSensSlider(int index) : m_index(index) {}

    float GetValue() const override;
    void SetValue(float value) override;
    int GetIndex() const noexcept { return m_index; }

private:
    float& Setting() const noexcept;

    int m_index;
};

/// The health bar of a combatant: the actor of a combat control, read through `CombatHealthSource`.
class HealthSlider final : public Slider {
public:
    static constexpr float kFadeSpeed = 3.0f;

    HealthSlider();

    void Paint(float frameTime) override;
    /// health / maximum; also chooses whether the bar fades in or out.
    float GetValue() const override;
    void SetValue(float /*value*/) override {}

    /// The combat control's actor (watched), or null.
    void SetCombatControl(v3d_CFrmActor* control) noexcept { m_control = control; }
    float GetAlphaNow() const noexcept { return m_alphaNow; }
    float GetAlphaTarget() const noexcept { return m_alphaTarget; }

    bool fading = true;

private:
    const CombatHealthSource* Source() const;

    v3d_CUtilEye<v3d_CFrmActor> m_control;
    float m_alphaNow = 0.0f;
    /// Chosen as the value is read, which a const read may do.
    mutable float m_alphaTarget = 0.0f;
};

}  // namespace gui
