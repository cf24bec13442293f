/// The on-screen texts outside the menus: `DisplayText` ("mod_engobj_zantor.displaytext"), a game data
/// object holding one centred label with a text of the text database that scripts fade in and out and
/// whose fade survives saving and loading, and `InfoToggle` ("mod_engobj_zantor.infotoggle"), which
/// switches a list of information actors on and off together.
///
///     type "mod_engobj_zantor.displaytext"
///     param { id 100500 textid 100010 font_type 1 font_color "" }
///     type "mod_engobj_zantor.infotoggle"
///     param { name "infotoggle"
///             entries { actor_name "overlay" info_enable "show" info_disable "hide" } }
///
/// A `DisplayText` draws its label at the alpha of its fade while the label is visible and hides it
/// once the fade has reached 0; a "font_type" other than 1 to 4 has no font and draws nothing. Its
/// text follows a language switch. Saved: the fade as the sub-chunk "mode" and "enable" (1 while
/// visible); loading also takes the fade's fields from the top level (the older layout), and a field
/// that is missing keeps its value. An `InfoToggle` entry whose actor is not found is skipped. Main
/// thread only.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/fade_mode.h"
#include "game/gui/label.h"
#include "game/gui/label_follower.h"
#include "game/world/data_object.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace gui {

class DisplayText final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    bool Update(float frameTime) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    /// One coordinate of the label's anchor, keeping the other.
    void SetX(float x);
    void SetY(float y);
    /// The script's show: each coordinate that is not 0 moves the label; the fade goes to 1 over the
    /// duration and the label is made visible.
    void FadeIn(float x, float y, float duration);
    /// The script's hide: the fade goes to 0 over the duration.
    void FadeOut(float duration);

    Mode& GetFade() const noexcept { return *m_fade; }
    gui::Label* GetLabel() const noexcept { return m_label.Get(); }
    int GetTextId() const noexcept { return m_textId; }
    int GetFontType() const noexcept { return m_fontType; }

private:
    v3d_CUtilPtr<Mode> m_fade = new Mode;
    v3d_CUtilPtr<gui::Label> m_label;
    gui::LabelFollower m_follow{0};
    int m_textId = -1;
    int m_fontType = 0;
};

void DisplayText_SetX(DisplayText& text, float x);
void DisplayText_SetY(DisplayText& text, float y);

class InfoToggle final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    /// Flips on and sends every listed actor found its enable or its disable command.
    void Toggle();
    bool IsOn() const noexcept { return m_on; }

private:
    struct Entry {
        v3d_CUtilStr actorPath;
        v3d_CUtilStr enableCmd;
        v3d_CUtilStr disableCmd;
    };

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    std::vector<Entry> m_entries;
    bool m_on = false;
};

}  // namespace gui
