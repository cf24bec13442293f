/// `Subtitle` ("mod_engobj_zantor.subtitle"): the one line of text near the bottom of the screen that
/// speech, the radial menu and the inventory show for a while.
///
///     type "mod_engobj_zantor.subtitle"
///     param { name "subtitle" max_width 544.0 }
///
/// Each showing gets a number, so that whoever showed a text can take it away again without removing
/// another's (`Subtitle_HideIfCurrent`). A text stays for its display time (20 seconds until another
/// is given; 0.01 or less keeps it until it is taken away). The label uses font type 2 of the font
/// manager, centred at (320, 470) by its bottom edge; it is painted in every step while shown.
///
/// The last subtitle constructed is the process-wide one (`Subtitle::Current`); it serves the game's
/// subtitle port (game/base/ports.h) from its set-up until it goes, and also shows the status text of
/// saving and loading, until that is taken away. Command: "reset" hides the label and clears its text.
/// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/ports.h"
#include "game/gui/label.h"
#include "game/gui/label_follower.h"
#include "util/base/ptr.h"

namespace gui {

class Subtitle final : public v3d_CFrmActor, public base::SubtitlePort {
public:
    Subtitle();
    ~Subtitle() override;

    /// The last subtitle constructed, or null.
    static Subtitle* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    /// Shows the text; a display time of 0 or more replaces the display time. Answers the number of
    /// this showing.
    int Show(std::string text, float displayTime);
    /// Hides the label when the number is the current showing's, or negative.
    void HideIfCurrent(int number);
    /// Hides the label and clears its text.
    void Reset();

    gui::Label* GetLabel() const noexcept { return m_label.Get(); }
    float GetDisplayTime() const noexcept { return m_displayTime; }
    float GetRemainingTime() const noexcept { return m_remaining; }
    int GetShowNumber() const noexcept { return m_showNumber; }

    int ShowSubtitle(const v3d_CUtilStr& text, float time, std::uint32_t color) override;
    int GetShownSubtitle() override;
    void HideSubtitle() override;
    void ShowStatus(const v3d_CUtilStr& text) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<gui::Label> m_label;
    gui::LabelFollower m_follow{2};
    float m_maxWidth = 544.0f;
    float m_remaining = 0.0f;
    bool m_shown = false;
    bool m_expired = false;
    float m_displayTime = 20.0f;
    int m_showNumber = 0;
    /// The number under which the status text shows, 0 while it does not.
    int m_statusNumber = 0;
};

/// The functions that the showing parts call, on the process-wide subtitle: without one,
/// `Subtitle_Show` answers 0 and the others do nothing.
int Subtitle_Show(Subtitle* subtitle, std::string text, float displayTime);
void Subtitle_HideIfCurrent(Subtitle* subtitle, int number);

}  // namespace gui
