/// The radial menu ("mod_engobj_zantor.radialmenu"): up to eight options on a ring around the centre
/// of the screen, for example the answers of a conversation. With the game pad the player points the
/// stick towards an option; with keys or the mouse the focus moves between the option buttons. The
/// focused option's text shows as the subtitle; the button command sends the option's command and
/// parameter to the configured dispatcher, which also closes the menu ("radial_disable").
///
///     type "mod_engobj_zantor.radialmenu"
///     param { name "radialmenu" radial_font "verdana" radial_fontsize 18 dispatcher "dispatch" }
///
/// `RadialActor` owns the `RadialScreen`, which it enters into the front end's table as screen 7 when
/// a front end exists; "radial_enable" asks the front end to open it (request 14), "radial_disable"
/// and "radial_clear" empty it and ask to close the top screen (request 0). Callers fill an option with
/// `callStr` "radial_addkeyword", "radial_addtext", "radial_addcmd" and "radial_addparam", in this
/// order; filling is ignored while the menu is shown. Of more than eight options only the first eight
/// show, laid out as eight. The pointer is kept inside an ellipse around the centre while it shows.
///
/// The stick in the centre is a widget that the part drawing the pad's stick makes through
/// `RadialStickPort`; without one an empty widget of the same place stands in. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/ports.h"
#include "game/gui/button.h"
#include "game/gui/window.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace gui {

/// Makes the widget that shows the pad's stick. Default: none.
class RadialStickPort {
public:
    virtual ~RadialStickPort() = default;
    /// A widget that shows the stick driven by the two binding entries of the input converter (their
    /// command keys); null for none.
    virtual v3d_CUtilPtr<gui::Widget> MakeStick(std::string_view /*axisX*/, std::string_view /*axisY*/) { return {}; }
};

/// One option of the menu.
struct RadialMenuOption {
    /// Shown on the option's button.
    std::string keyword;
    /// Shown as the subtitle while the option has the focus.
    std::string text;
    std::string command;
    std::string parameter;
    /// Ring position, -1 to 1 around the screen centre, x to the right and y downwards.
    float x = 0.0f;
    float y = 0.0f;
};

/// One angular sector of the stick: 0 degrees straight up, 90 to the right.
struct SectorCfg {
    int option = 0;
    float centre = 0.0f;
    float width = 0.0f;
};

/// Turns the stick direction into an option, with a hysteresis band above the dead zone.
class SectorMapper {
public:
    static constexpr float kDeadZone = 0.2f;

    /// State 1 below the dead zone, 2 above it plus 0.2, unchanged in between; in state 2 the sector
    /// that holds the direction is selected, else none.
    void Update(float x, float y);
    /// The first sector whose range holds the angle (degrees, 0 to 360), or -1.
    int FindSector(float angle) const;
    void Clear();

    /// The selected sector's option, -1 for none.
    int GetSelectedOption() const;
    int GetSelected() const noexcept { return m_selected; }
    int GetState() const noexcept { return m_state; }
    std::vector<SectorCfg>& Sectors() noexcept { return m_sectors; }

private:
    std::vector<SectorCfg> m_sectors;
    int m_state = 0;
    int m_selected = -1;
};

class RadialScreen final : public gui::Screen {
public:
    static constexpr int kButtonCount = 8;

    RadialScreen();

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool OnChildCommand(std::string_view command, float value) override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    /// Appends an option with the keyword and empty texts.
    void AddKeyword(std::string_view keyword);
    /// Set that field of the last option; nothing without one.
    void SetText(std::string_view text);
    void SetCommand(std::string_view command);
    void SetParam(std::string_view param);
    /// Removes every option and sector, forgets the stick and empties the buttons.
    void Clear();
    /// Ring positions, navigation links, sectors and buttons for the options.
    void LayoutOptions();
    /// Gives the focus to the option's button, wrapping the index around.
    void FocusOption(int index);
    /// Sends the focused option's command and parameter to the dispatcher.
    void Activate();

    void SetDispatcher(v3d_CFrmActor* dispatcher) noexcept { m_dispatcher = dispatcher; }
    const std::vector<RadialMenuOption>& GetOptions() const noexcept { return m_options; }
    gui::LabelButton& GetButton(int i) noexcept { return *m_buttons[static_cast<std::size_t>(i)]; }
    gui::Widget& GetStick() noexcept { return *m_stick; }
    SectorMapper& GetMapper() noexcept { return m_mapper; }
    gui::Vec2 GetStickVector() const noexcept { return {m_stickX, m_stickY}; }

private:
    /// The options that get buttons: at most eight.
    int ShownCount() const noexcept;
    /// The option index of the widget when it is a button of a shown option, else -1.
    int OptionOf(const gui::Widget* widget) const noexcept;

    v3d_CUtilPtr<gui::LabelButton> m_buttons[kButtonCount];
    std::vector<RadialMenuOption> m_options;
    v3d_CUtilPtr<gui::Widget> m_stick;
    SectorMapper m_mapper;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    v3d_CUtilEye<gui::Widget> m_lastFocus;
    float m_stickX = 0.0f;
    float m_stickY = 0.0f;
};

class RadialActor final : public v3d_CFrmActor {
public:
    static constexpr int kScreenId = 7;

    RadialActor();
    ~RadialActor() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    RadialScreen* GetScreen() const noexcept { return m_screen.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<RadialScreen> m_screen;
};

}  // namespace gui
