/*
 * Shows and edits a number from 0 to 1 as a horizontal bar built from five textured pieces. Input
 * commands and a dragged pointer both end in SetValue, and each paint reads GetValue again to
 * place the boundary between the filled and the empty piece, so a setting changed elsewhere shows
 * on the next frame. SetSize lays out what does not depend on the value and PaintBar does the
 * rest. The volume kind also drives a preview sound from its focus changes, and the health kind
 * wraps the painting in a fade whose target GetValue picks.
 */
#include "game/gui/gui_slider.h"

#include <algorithm>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/gui/combat_health_source.h"
#include "game/gui/gui_render.h"
#include "game/input/mouse_cursor.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"

using input::MouseCursor;

namespace gui {

namespace {

/// Texture rectangles (u0, u1) of the pieces, v from 0 to 1.
struct PieceRects {
    float leftCap[2];
    float fill[2];
    float empty[2];
    float knob[2];
    float rightCap[2];
};
constexpr PieceRects kOptionRects{{0.0f, 0.25f}, {0.27f, 0.36f}, {0.38f, 0.49f}, {0.5f, 0.75f}, {0.75f, 1.0f}};
constexpr PieceRects kHealthRects{{0.0f, 0.25f}, {0.25f, 0.49f}, {0.51f, 0.75f}, {0.0f, 0.0f}, {0.75f, 1.0f}};

/// The knob: centred on the boundary between fill and empty part, from the top.
constexpr int kKnobAlign = Align::kCentreX | Align::kTop;
constexpr float kKnobThickness = 0.05f;

/// The levels the effects slider carries along: footsteps, interface, combat.
constexpr int kEffectsLevel = 0;
constexpr int kCarriedLevels[] = {4, 3, 5};
constexpr float kPreviewFadeIn = 0.5f;
constexpr float kPreviewFadeOut = 2.5f;

// Outside combat, the share of health under which a combatant that is no NPC still shows its bar.
constexpr float kShowBelow = 0.99f;
// Used twice: a health share this low hides the bar, and an alpha this low skips the drawing.
constexpr float kHiddenAtOrBelow = 0.01f;

Tex* MakePiece(Widget* parent) {
    auto* piece = new Tex({0.0f, 0.0f}, nullptr, {640.0f, 480.0f});
    piece->SetParent(parent);
    return piece;
}

void Skin(Tex& piece, v3d_CEngTex* texture, const float (&u)[2]) {
    piece.texture = texture;
    piece.SetTexRect(u[0], 0.0f, u[1], 1.0f);
}

// With no pointer actor or a hidden one a drag stays pending: the flag is kept, but the value does
// not move.
bool PointerLive() {
    const MouseCursor* cursor = MouseCursor::Current();
    return cursor != nullptr && cursor->visible;
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

Slider::Slider()
    : m_leftCap(MakePiece(this)),
      m_rightCap(MakePiece(this)),
      m_fill(MakePiece(this)),
      m_empty(MakePiece(this)),
      m_knob(MakePiece(this)) {}

Slider::~Slider() = default;

// With a size of 200 by 20 the caps are 12 wide, the right one starts at 188 and the fill at 12.
// The empty part and the knob are left to PaintBar because their place depends on the value.
void Slider::SetSize(Vec2 size) {
    const float e = m_endFraction;
    m_leftCap->SetSize({size.x * e, size.y});
    m_leftCap->SetPos({0.0f, 0.0f});
    m_rightCap->SetSize({size.x * e, size.y});
    m_rightCap->SetPos({(1.0f - e) * size.x, 0.0f});
    m_fill->SetPos({size.x * e, 0.0f});
    Widget::SetSize(size);
}

// Ends a drag too, so a slider that loses the focus before "lmb_release" arrives does not go on
// following the pointer.
void Slider::KillFocus() {
    m_dragging = false;
    Widget::KillFocus();
}

void Slider::SetAlpha(float alpha) {
    m_fill->SetAlpha(alpha);
    m_empty->SetAlpha(alpha);
    m_leftCap->SetAlpha(alpha);
    m_rightCap->SetAlpha(alpha);
    if (m_knob->texture) m_knob->SetAlpha(alpha);
    Widget::SetAlpha(alpha);
}

// The pieces take the textures as they are at this call, so the shared textures must be loaded
// first. An unknown style changes nothing.
void Slider::SetStyle(int style) {
    if (style == kOptionStyle) {
        v3d_CEngTex* art = GetSharedTex(SharedTex::kSlider);
        Skin(*m_leftCap, art, kOptionRects.leftCap);
        Skin(*m_fill, art, kOptionRects.fill);
        Skin(*m_empty, art, kOptionRects.empty);
        Skin(*m_knob, art, kOptionRects.knob);
        Skin(*m_rightCap, art, kOptionRects.rightCap);
    } else if (style == kHealthStyle) {
        v3d_CEngTex* art = GetSharedTex(SharedTex::kHealthBarSurround);
        Skin(*m_leftCap, art, kHealthRects.leftCap);
        Skin(*m_fill, art, kHealthRects.fill);
        Skin(*m_empty, art, kHealthRects.empty);
        Skin(*m_rightCap, art, kHealthRects.rightCap);
        // Removes a knob left from the option style; PaintBar and SetAlpha test this pointer.
        m_knob->texture = nullptr;
    }
}

bool Slider::OnInput(std::string_view command) {
    static constexpr v3d_FrmNamedRow<Slider, bool> kRows[] = {
        {"lmb_press",
         [](Slider& self) {
             self.m_dragging = true;
             // Marked at the press, because the SetValue calls of the drag that follows do not
             // touch the flag.
             base::Globals().optionsChanged = true;
             return true;
         }},
        {"lmb_release",
         [](Slider& self) {
             self.m_dragging = false;
             return true;
         }},
        {"frontend_vel_pos_x",
         [](Slider& self) {
             self.Step(kStep);
             return true;
         }},
        {"frontend_vel_neg_x",
         [](Slider& self) {
             self.Step(-kStep);
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Widget::OnInput(command);
}

// Relies on SetValue to clamp: a step of 0.05 from 0.98 asks for 1.03, and the volume slider
// stores 1.
void Slider::Step(float step) {
    base::Globals().optionsChanged = true;
    SetValue(GetValue() + step);
}

// Turns the pointer's place along the track into a value. For a bar at x 100 with width 200 the
// track starts at 112 and is 176 long, so a pointer at 200 gives 88 / 176 = 0.5. Over the caps the
// result leaves 0 to 1 and SetValue cuts it.
void Slider::FollowPointer() {
    const Vec2 corner = GetScreenRect();
    const Vec2 size = m_size;
    if (MouseCursor* cursor = MouseCursor::Current()) {
        MouseCursor::PointerArea& area = cursor->area;
        // Written again on each dragged frame from the current rectangle, so the area stays right
        // when the bar moves or changes size.
        area.mode = 0;
        area.left = corner.x;
        area.top = corner.y;
        area.right = corner.x + size.x;
        area.bottom = corner.y + size.y;
    }
    Vec2 pointer;
    GUIRender_GetCursorPos(pointer.x, pointer.y);
    const float x = PointerToScreen(pointer).x;
    const float track = TrackLength();
    // A bar of no width has no position to follow.
    if (track > 0) SetValue((x - (corner.x + size.x * m_endFraction)) / track);
}

void Slider::Paint(float /*frameTime*/) {
    // Comes before the drawing so that the bar shows the dragged value in the same frame.
    if (m_dragging && PointerLive()) FollowPointer();
    PaintBar();
}

// Needs a value within 0 to 1, or one part gets a negative width. At 0.25 and width 200 the fill
// covers 12 to 56 and the empty part the remaining 132 units of the track.
void Slider::PaintBar() {
    const Vec2 size = m_size;
    const float track = TrackLength();
    const float v = GetValue();
    const std::uint32_t color = HasFocus() ? kFocusedColor : kNormalColor;
    m_leftCap->SetColor(color);
    m_leftCap->Paint(0.0f);
    m_rightCap->SetColor(color);
    m_rightCap->Paint(0.0f);
    m_fill->SetSize({v * track, size.y});
    m_fill->SetColor(color);
    m_fill->Paint(0.0f);
    const Vec2 boundary{size.x * m_endFraction + v * track, 0.0f};
    m_empty->SetPos(boundary);
    m_empty->SetSize({(1.0f - v) * track, size.y});
    m_empty->SetColor(color);
    m_empty->Paint(0.0f);
    if (m_knob->texture) {
        m_knob->SetAlign(kKnobAlign);
        m_knob->SetSize({track, kKnobThickness * track});
        m_knob->SetPos(boundary);
        m_knob->SetColor(color);
        m_knob->Paint(0.0f);
    }
}

// ---- Volume -----------------------------------------------------------------------------------------

VolumeSlider::VolumeSlider(int level) : m_level(level) {}

float VolumeSlider::GetValue() const {
    if (m_level < 0 || m_level >= sound::kSoundClassCount) return 0.0f;
    return sound::GetSoundEngState().userLevels[static_cast<std::size_t>(m_level)];
}

void VolumeSlider::SetValue(float value) {
    if (m_level < 0 || m_level >= sound::kSoundClassCount) return;
    const float v = Clamp01(value);
    auto& levels = sound::GetSoundEngState().userLevels;
    levels[static_cast<std::size_t>(m_level)] = v;
    if (m_level == kEffectsLevel) {
        // The carry runs one way: a slider on level 3, 4 or 5 changes its own level alone, and the
        // next write to level 0 replaces it.
        for (int carried : kCarriedLevels) levels[static_cast<std::size_t>(carried)] = v;
    }
}

void VolumeSlider::SetPreview(sound::AmbientSound* sound, std::string_view file) {
    m_preview = sound;
    m_previewFile = file;
}

void VolumeSlider::SetFocus() {
    if (sound::AmbientSound* sound = m_preview) {
        sound->soundClass = m_level;
        sound->targetVolume = 1.0f;
        // Must be tested before fadeTime is overwritten. A sound with no fade set starts at full
        // volume, while one left fading by KillFocus keeps its present volume and rises from
        // there.
        if (sound->fadeTime == 0.0f) sound->volume = 1.0f;
        sound->fadeTime = kPreviewFadeIn;
        sound->SetWave(v3d_CUtilStr(m_previewFile.c_str()));
        // After the file: the loop count belongs to the sound and reaches the wrapper the file made.
        sound->SetLoopCount(0);
        sound->Play(0);
    }
    Slider::SetFocus();
}

void VolumeSlider::KillFocus() {
    if (sound::AmbientSound* sound = m_preview) {
        sound->fadeTime = kPreviewFadeOut;
        sound->Stop();
    }
    Slider::KillFocus();
}

// ---- Mouse sensitivity ------------------------------------------------------------------------------

float& MouseSensSlider::Setting() const noexcept {
    // One mapping serves both reading and writing, so the two cannot disagree. A const method can
    // return a writable reference because the setting lives in the preferences, not in the slider.
    base::PreferenceValues& prefs = base::Globals().prefs;
    switch (m_index) {
        case 0: return prefs.mouseSensitivity;
        case 1: return prefs.charSensitivity;
        case 2: return prefs.cursorSensitivity;
        case 3: return prefs.feedbackSensitivity;
        default: return prefs.cameraSensitivity;
    }
}

float MouseSensSlider::GetValue() const {
    return Setting();
}

void MouseSensSlider::SetValue(float value) {
    Setting() = Clamp01(value);
}

// ---- Health -----------------------------------------------------------------------------------------

HealthSlider::HealthSlider() {
    m_focused = true;
}

// Null covers three cases alike: no control set, a control that has gone, and an actor that does
// not offer the interface.
const CombatHealthSource* HealthSlider::Source() const {
    return dynamic_cast<const CombatHealthSource*>(m_control.Get());
}

float HealthSlider::GetValue() const {
    const CombatHealthSource* source = Source();
    if (source == nullptr) {
        m_alphaTarget = 0.0f;
        return 0.0f;
    }
    const float maximum = source->GetMaxHealthValue();
    // A combatant without a positive maximum has no share of it to show.
    const float value = maximum > 0 ? source->GetHealthValue() / maximum : 0.0f;
    // A combatant in combat shows its bar at any health above the hiding limit. Out of combat an
    // NPC's is hidden, and another's shows at 0.8 but not at 1.
    const bool show = source->GetCombatStateValue() != 0 || (!source->IsNpcCombatant() && value < kShowBelow);
    m_alphaTarget = value > kHiddenAtOrBelow && show ? 1.0f : 0.0f;
    return value;
}

void HealthSlider::Paint(float frameTime) {
    // Uses the target chosen by the last read of the value. At a speed of 3 a full fade takes a
    // third of a second, and min and max stop it from overshooting.
    if (fading && m_alphaNow != m_alphaTarget) {
        const float step = kFadeSpeed * frameTime;
        m_alphaNow = m_alphaNow < m_alphaTarget ? std::min(m_alphaNow + step, m_alphaTarget)
                                                : std::max(m_alphaNow - step, m_alphaTarget);
    }
    // Called for its side effect on the target. A hidden bar skips Slider::Paint, so without this
    // read it would not notice that it should fade in again.
    GetValue();
    SetAlpha(m_alphaNow);
    if (m_alphaNow > kHiddenAtOrBelow) Slider::Paint(frameTime);
}

}  // namespace gui
