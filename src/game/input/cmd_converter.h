/// `CmdConverter` ("mod_engobj_zantor.cmdconverter"): the one actor that turns the names of physical
/// inputs into the game's commands.
///
///     type "mod_engobj_zantor.cmdconverter"
///     param { name "cmdconverter" config "inputconfig" target "gamedispatch" }
///
/// The input actor sends it, per device event, the input name its bindings give ("a", "Space",
/// "ctrl_action_1", "ctrl_left_stick_x", ...): `call` is a press and a release, `callInt` the new button
/// state, `callFloat` an axis value. Two layers turn them into commands:
/// - 34 bindable actions (`kActionNames`), each with binding entries that name the input bound to
///   them; an action's state is the OR of its entries' pressed flags, its value the entry value of
///   largest magnitude. The bindings are rebound by the set-up screens (`BeginCapture`) and kept in the
///   preferences (`Save`, `Load`).
/// - Input states, an ordered list of layers of mapping rows "button|motion|position|trigger <event>
///   <command>", where an event is an action or an input name. For each event one row is live: that
///   of the highest-placed active state, an active non-transparent state hiding every state below it.
///   When a live event changes, the row's command goes to the target.
/// `callStr` "activate_state", "deactivate_state" and "toggle_state" switch states; `callStr` of any
/// other event with a live row forwards the text to that row's command.
///
/// The configuration actor's root chunk (chunk call "get_root") holds "states", "config" (the mapping
/// blocks) and "command_mapping" (the binding entries). A mapping row without exactly two values ends
/// the set-up with a thrown report; other faults are reported where they stand and skipped. One per
/// process (`GetInstance`, made on first use; the factory answers the same one).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/map.h"

class SaveGame;

class CmdConverter : public v3d_CFrmActor {
public:
    static constexpr int kActionCount = 34;
    /// The bindable actions; an action's index is its place here. Names compare exactly.
    static constexpr std::array<std::string_view, kActionCount> kActionNames = {
        "mouse_camera_on", "move_up",      "move_right",    "move_down",       "move_left",   "run",
        "sneak",           "attack1",      "attack2",       "block",           "interaction", "toggle_inv",
        "toggle_mob",      "toggle_focus", "focus_next",    "focus_next_pad",  "focus_prev",  "focus_prev_pad",
        "move_axis_x",     "move_axis_y",  "camera_axis_x", "camera_axis_y",   "nav_axis_x",  "nav_axis_y",
        "action_1",        "action_2",     "action_3",      "action_4",        "system_1",    "system_2",
        "special_2",       "pause",        "LMB",           "interaction_lmb",
    };
    /// The index of an action name, -1 for none.
    static int FindAction(std::string_view name) noexcept;

    /// One binding of an action to an input; the set-up screens name it by its command key.
    class InputEntry : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
    public:
        int action = -1;
        /// The entry's unique key in the saved bindings and on the set-up screens.
        v3d_CUtilStr command;
        v3d_CUtilStr defaultInput;
        /// The input bound now; empty means unbound.
        v3d_CUtilStr input;
        /// The binding contexts, which decide what a rebinding takes away from other entries.
        std::vector<v3d_CUtilStr> groups;
        bool pressed = false;
        /// The last axis value of the bound input, after flipping.
        float value = 0.0f;
        bool flip = false;
    };

    /// One action: its state and value, made from its binding entries.
    struct CommandEntry {
        int action = -1;
        v3d_CUtilStr name;
        bool state = false;
        float value = 0.0f;
        std::vector<v3d_CUtilPtr<InputEntry>> entries;
    };

    /// One input state; its place in the list is its priority, 0 the highest.
    struct StateCfg {
        v3d_CUtilStr name;
        bool transparent = true;
        bool active = false;
    };

    /// What kind of input a mapping row reacts to.
    enum class RowKind : int { Trigger = 1, Button = 2, Position = 4, Motion = 8 };

    /// One mapping row.
    struct IOConfig {
        /// The state's index; `kUnknownState` for a name no state has.
        int state = 0;
        RowKind kind = RowKind::Button;
        v3d_CUtilStr event;
        v3d_CUtilStr command;
    };
    static constexpr int kUnknownState = 200;

    /// What an input did during an axis capture.
    struct Entry {
        /// The sum of its values while their magnitude stays at or above 0.7.
        float accumulated = 0.0f;
        float last = 0.0f;
    };

    /// A row of the icon tables of the font markup.
    struct InputIcon {
        const char* name = nullptr;
        bool capturable = false;
        float u0 = 0.0f;
        float v0 = 0.0f;
        float u1 = 0.0f;
        float v1 = 0.0f;
        /// The icon sheet's texture, empty for none.
        const char* sheet = nullptr;
        int iconNumber = 0;
    };

    /// The live converter, made on first use.
    static CmdConverter* GetInstance();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Advances a running axis capture.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// Switch a state and rebuild the live rows; switching "combat" also switches "combat_mouse" as the
    /// preference "mousemode2" says.
    virtual void ActivateState(const v3d_CUtilStr& name);
    virtual void DeactivateState(const v3d_CUtilStr& name);
    virtual void RebuildActiveMap();
    virtual void ReadStates(const v3d_CUtilQlmChunkArray& states);
    virtual void ReadMappings(const v3d_CUtilQlmChunkArray& blocks);
    virtual void ToggleState(const v3d_CUtilStr& name);

    /// The state of that name; for an unknown name a shared inactive placeholder "invalid_state".
    const StateCfg& FindState(const v3d_CUtilStr& name) const;
    /// The action of that index (0 to 33); an action without binding entries is off with value 0.
    const CommandEntry& GetAction(int action) const;
    bool IsActionOn(int action) const { return GetAction(action).state; }
    /// The binding entry of that command key, or null.
    InputEntry* FindCommandEntry(const v3d_CUtilStr& command) const;

    /// Rebinding from the set-up screens: the next input of the device (0 keyboard and mouse, else the
    /// game pad; an axis when asked) binds to the entry; "Escape" ends it without change.
    void BeginCapture(InputEntry* entry, int device, bool axis);
    bool IsCapturing() const noexcept { return static_cast<bool>(m_captureTarget); }
    /// The input of largest accumulated magnitude in the running axis capture, or null.
    const Entry* GetCaptureLeader(v3d_CUtilStr* name = nullptr) const;

    /// The icon row for an action's binding (raw false: the binding in that column) or for an input
    /// (raw true: column 0 only), from the table the preference "controller" selects; null for none.
    const InputIcon* GetInputIcon(bool raw, const v3d_CUtilStr& name, int column) const;

    /// The bindings that differ from their defaults, into the preferences' record "entries".
    void Save(SaveGame& save) const;
    /// Every binding back to its default, then those of the record ("entries", or the older "list").
    void Load(const SaveGame& save);

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_config;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    std::vector<CommandEntry> m_actions;
    std::vector<v3d_CUtilPtr<InputEntry>> m_bindings;
    v3d_CUtilEye<InputEntry> m_captureTarget;
    int m_captureDevice = 0;
    bool m_captureAxis = false;
    float m_captureTimer = 0.0f;
    v3d_CUtilMap<v3d_CUtilStr, Entry> m_captureRecords;
    std::vector<StateCfg> m_states;
    /// Per event, its rows by state index, highest first; of one state the row read later first.
    v3d_CUtilMap<v3d_CUtilStr, std::vector<IOConfig>> m_rowsByEvent;
    /// Every event a row names, once, in order of first appearance.
    std::vector<v3d_CUtilStr> m_knownEvents;
    /// The one live row of each event.
    v3d_CUtilMap<v3d_CUtilStr, IOConfig> m_activeMap;
    float m_previousNavX = 0.0f;
    float m_previousNavY = 0.0f;
};
