// The sliders: their pieces, stepping, dragging with the pointer, the settings they edit, the health
// bar's value and fade, and the preview sound of a volume slider on the loop-back output.
#include "game/gui/gui_slider.h"

#include <cmath>

#include "../sound/sound_objects_fixture.h"
#include "frm/actor/actor.h"
#include "game/gui/combat_health_source.h"
#include "game/sound/miles_sound.h"
#include "widget_fixture.h"

namespace {

using gui::Vec2;

class SliderTest : public WidgetTest {
protected:
    SliderTest() {
        cursor.visible = true;
        base::Globals().optionsChanged = false;
    }
};

/// A combatant whose numbers the test sets.
class Combatant final : public v3d_CFrmActor, public gui::CombatHealthSource {
public:
    float GetHealthValue() const override { return health; }
    float GetMaxHealthValue() const override { return maximum; }
    int GetCombatStateValue() const override { return state; }
    bool IsNpcCombatant() const override { return npc; }

    float health = 100.0f;
    float maximum = 100.0f;
    int state = 0;
    bool npc = false;
};

TEST_F(SliderTest, ThePiecesFollowTheValueBetweenTheEndCaps) {
    gui::MouseSensSlider slider(0);
    slider.SetSize({200.0f, 20.0f});
    slider.SetValue(0.5f);
    slider.Paint(0.1f);
    // Caps 12 wide each (0.06 of 200), a track of 176.
    EXPECT_EQ(slider.GetLeftCap().GetSize(), (Vec2{12.0f, 20.0f}));
    EXPECT_EQ(slider.GetRightCap().GetSize(), (Vec2{12.0f, 20.0f}));
    EXPECT_FLOAT_EQ(slider.GetRightCap().GetPos().x, 188.0f);
    EXPECT_FLOAT_EQ(slider.GetFill().GetPos().x, 12.0f);
    EXPECT_FLOAT_EQ(slider.GetFill().GetSize().x, 88.0f);
    EXPECT_FLOAT_EQ(slider.GetEmpty().GetPos().x, 100.0f);
    EXPECT_FLOAT_EQ(slider.GetEmpty().GetSize().x, 88.0f);
    // Not focused: the grey tint; focused: white.
    EXPECT_EQ(slider.GetFill().GetColor(), gui::Slider::kNormalColor);
    slider.SetFocus();
    slider.Paint(0.1f);
    EXPECT_EQ(slider.GetEmpty().GetColor(), gui::Slider::kFocusedColor);
}

TEST_F(SliderTest, StepsClampAtTheEndsAndSetTheOptionsChangedFlag) {
    gui::MouseSensSlider slider(1);
    slider.SetValue(0.98f);
    EXPECT_TRUE(slider.OnInput("frontend_vel_pos_x"));
    EXPECT_EQ(base::Globals().prefs.charSensitivity, 1.0f);
    EXPECT_TRUE(base::Globals().optionsChanged);
    slider.SetValue(0.02f);
    slider.OnInput("frontend_vel_neg_x");
    EXPECT_EQ(slider.GetValue(), 0.0f);
    // Saved, stepped three times, reverted: the saved setting again.
    slider.SetValue(0.4f);
    slider.SaveValue();
    for (int i = 0; i < 3; ++i) slider.OnInput("frontend_vel_pos_x");
    EXPECT_NEAR(slider.GetValue(), 0.55f, 1e-6f);
    slider.RevertValue();
    EXPECT_EQ(slider.GetValue(), 0.4f);
    // The sensitivities by index; any other index is the camera's.
    const struct {
        int index;
        float base::PreferenceValues::*setting;
    } cases[] = {{0, &base::PreferenceValues::mouseSensitivity},  {1, &base::PreferenceValues::charSensitivity},
                 {2, &base::PreferenceValues::cursorSensitivity}, {3, &base::PreferenceValues::feedbackSensitivity},
                 {4, &base::PreferenceValues::cameraSensitivity}, {-1, &base::PreferenceValues::cameraSensitivity}};
    for (const auto& c : cases) {
        gui::MouseSensSlider s(c.index);
        s.SetValue(0.25f + 0.1f * static_cast<float>(c.index + 1));
        EXPECT_EQ(base::Globals().prefs.*c.setting, s.GetValue()) << c.index;
    }
}

TEST_F(SliderTest, DraggingFollowsThePointerOnTheTrackAndKeepsItOnTheSlider) {
    gui::MouseSensSlider slider(0);
    slider.SetPos({100.0f, 200.0f});
    slider.SetSize({200.0f, 20.0f});
    slider.SetValue(0.5f);
    EXPECT_TRUE(slider.OnInput("lmb_press"));
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_TRUE(base::Globals().optionsChanged);
    // Left of the track (x 100 < 112): 0; right of it: 1; on it, the share of the track.
    const struct {
        int x;
        float value;
    } cases[] = {{50, 0.0f}, {600, 1.0f}, {200, 0.5f}, {156, 0.25f}};
    for (const auto& c : cases) {
        pointer.x = c.x;
        pointer.y = 210;
        slider.Paint(0.1f);
        EXPECT_NEAR(slider.GetValue(), c.value, 1e-5f) << c.x;
    }
    const input::MouseCursor::PointerArea& area = cursor.area;
    EXPECT_EQ(area.mode, 0);
    EXPECT_EQ(area.left, 100.0f);
    EXPECT_EQ(area.top, 200.0f);
    EXPECT_EQ(area.right, 300.0f);
    EXPECT_EQ(area.bottom, 220.0f);
    // A pointer that is not live does not move it; nor does a slider that lost the focus.
    cursor.visible = false;
    pointer.x = 600;
    slider.Paint(0.1f);
    EXPECT_NEAR(slider.GetValue(), 0.25f, 1e-5f);
    cursor.visible = true;
    slider.KillFocus();
    EXPECT_FALSE(slider.IsDragging());
    slider.Paint(0.1f);
    EXPECT_NEAR(slider.GetValue(), 0.25f, 1e-5f);
    slider.OnInput("lmb_press");
    slider.OnInput("lmb_release");
    EXPECT_FALSE(slider.IsDragging());
}

TEST_F(SliderTest, TheEffectsVolumeCarriesTheInterfaceFootstepAndCombatLevels) {
    auto& levels = sound::GetSoundEngState().userLevels;
    levels.fill(1.0f);
    gui::VolumeSlider effects(0);
    effects.SetValue(0.4f);
    EXPECT_EQ(levels, (std::array<float, 7>{0.4f, 1.0f, 1.0f, 0.4f, 0.4f, 0.4f, 1.0f}));
    gui::VolumeSlider interfaceLevel(3);
    interfaceLevel.SetValue(0.2f);
    EXPECT_EQ(levels, (std::array<float, 7>{0.4f, 1.0f, 1.0f, 0.2f, 0.4f, 0.4f, 1.0f}));
    gui::VolumeSlider master(6);
    master.SetValue(1.7f);
    EXPECT_EQ(levels[6], 1.0f);
    // Outside the seven levels: reads 0, writes nothing.
    for (int level : {-1, 7}) {
        gui::VolumeSlider outside(level);
        outside.SetValue(0.1f);
        EXPECT_EQ(outside.GetValue(), 0.0f);
    }
    EXPECT_EQ(levels, (std::array<float, 7>{0.4f, 1.0f, 1.0f, 0.2f, 0.4f, 0.4f, 1.0f}));
}

TEST_F(SliderTest, TheHealthBarShowsTheShareOfTheMaximumAndFadesByItself) {
    const struct {
        float health, maximum;
        int state;
        bool npc;
        float value, target;
    } cases[] = {
        {50, 100, 0, false, 0.5f, 1.0f},                                         // the player hurt outside combat
        {50, 100, 0, true, 0.5f, 0.0f},                                          // an NPC only in combat
        {50, 100, 2, true, 0.5f, 1.0f},       {100, 100, 0, false, 1.0f, 0.0f},  // the player whole, out of combat
        {99.5f, 100, 0, false, 0.995f, 0.0f}, {100, 100, 1, false, 1.0f, 1.0f},
        {1, 100, 2, false, 0.01f, 0.0f},  // at 0.01 or less it hides
        {50, 0, 2, false, 0.0f, 0.0f},    // no maximum: 0, never NaN
        {50, -5, 2, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<Combatant> combatant = new Combatant;
        combatant->health = c.health;
        combatant->maximum = c.maximum;
        combatant->state = c.state;
        combatant->npc = c.npc;
        gui::HealthSlider bar;
        bar.SetCombatControl(combatant.Get());
        EXPECT_FLOAT_EQ(bar.GetValue(), c.value) << c.health << "/" << c.maximum;
        EXPECT_EQ(bar.GetAlphaTarget(), c.target) << c.health << "/" << c.maximum;
    }
    // Fading in takes a third of a second at three per second; a combatant that goes fades it out.
    v3d_CUtilPtr<Combatant> combatant = new Combatant;
    combatant->health = 50;
    gui::HealthSlider bar;
    EXPECT_TRUE(bar.HasFocus());
    bar.SetStyle(gui::Slider::kHealthStyle);
    bar.SetSize({120.0f, 20.0f});
    bar.SetCombatControl(combatant.Get());
    bar.Paint(0.1f);  // the first paint only learns the target
    EXPECT_EQ(bar.GetAlphaNow(), 0.0f);
    bar.Paint(0.1f);
    EXPECT_NEAR(bar.GetAlphaNow(), 0.3f, 1e-6f);
    for (int i = 0; i < 3; ++i) bar.Paint(0.1f);
    EXPECT_EQ(bar.GetAlphaNow(), 1.0f) << "stops at the target";
    combatant = nullptr;
    EXPECT_EQ(bar.GetValue(), 0.0f);
    bar.Paint(0.2f);
    EXPECT_NEAR(bar.GetAlphaNow(), 0.4f, 1e-6f);
    EXPECT_EQ(bar.GetAlphaTarget(), 0.0f);
}

TEST_F(SliderTest, StylesSkinThePiecesAndTheHealthBarHasNoKnob) {
    gui::MouseSensSlider option(0);
    option.SetStyle(gui::Slider::kOptionStyle);
    EXPECT_EQ(option.GetKnob().GetTexRect()[0], 0.5f);
    EXPECT_EQ(option.GetKnob().GetTexRect()[2], 0.75f);
    EXPECT_EQ(option.GetFill().GetTexRect()[0], 0.27f);
    EXPECT_EQ(option.GetEmpty().GetTexRect()[2], 0.49f);
    gui::HealthSlider health;
    health.SetStyle(gui::Slider::kHealthStyle);
    EXPECT_EQ(health.GetFill().GetTexRect()[0], 0.25f);
    EXPECT_EQ(health.GetEmpty().GetTexRect()[0], 0.51f);
    EXPECT_FALSE(health.GetKnob().texture);
    // Another code changes nothing.
    health.SetStyle(3);
    EXPECT_EQ(health.GetRightCap().GetTexRect()[0], 0.75f);
}

class PreviewTest : public SoundObjectsTest {};

TEST_F(PreviewTest, ThePreviewLoopsAtTheEditedLevelWhileFocusedAndFadesOutAfter) {
    AddTone("sound/gui/effectvolume.wav", 440, 0.2);
    Listen(0, 0, 1);
    sound::AmbientSound preview;
    preview.inMemory = true;
    preview.SetResources(resources.Get());
    gui::VolumeSlider slider(2);
    slider.SetPreview(&preview, "sound/gui/effectvolume.wav");
    slider.SetFocus();
    EXPECT_TRUE(slider.HasFocus());
    EXPECT_EQ(preview.soundClass, 2);
    EXPECT_EQ(preview.fadeTime, 0.5f);
    ASSERT_TRUE(preview.wrapper);
    EXPECT_EQ(preview.wrapper->GetLoopCount(), 0) << "the file's wrapper loops";
    for (int i = 0; i < 50; ++i) {
        preview.Update(0.02f);
        audio_test::Render(0.02);
    }
    EXPECT_TRUE(preview.IsPlaying()) << "five times its length and still looping";
    EXPECT_GT(audio_test::Render(0.1).Level(), 1e-3);
    slider.KillFocus();
    EXPECT_EQ(preview.fadeTime, 2.5f);
    EXPECT_EQ(preview.state, 3);
    for (int i = 0; i < 130; ++i) preview.Update(0.02f);
    EXPECT_EQ(preview.state, 4);
    // Focused again: the same preview starts over, looping.
    slider.SetFocus();
    ASSERT_TRUE(preview.wrapper);
    EXPECT_EQ(preview.wrapper->GetLoopCount(), 0);
    slider.KillFocus();
    // A slider without a preview is silent and still takes the focus.
    gui::VolumeSlider silent(1);
    silent.SetFocus();
    EXPECT_TRUE(silent.HasFocus());
}

}  // namespace
