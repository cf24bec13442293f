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
/// other event with a live row forwards the text to that row's command. While a capture runs nothing
/// reaches the target.
///
/// The configuration actor's root chunk (chunk call "get_root") holds "states", "config" (the mapping
/// blocks) and "command_mapping" (the binding entries). A mapping row without exactly two strings ends
/// the set-up with a thrown report; a row of another kind than the four, and a row of a state no state
/// has, is reported where it stands and dropped; binding rows too short or of no known action are
/// skipped. State commands on an unknown state name change nothing.
///
/// The 34 actions always exist, off and at 0 until an input moves them; other components read them
/// by index (`GetAction`). An event costs the same however many bindings and rows there are: inputs
/// find their binding entries, and events their live row, through hashed tables, actions count their
/// pressed entries, and nothing is allocated; only an axis value looks over its own action's entries
/// for the largest. States from the 200th on count as unknown, as 200 marks an unknown one. Pad sticks arrive as the
/// drivers give them, y negative when pushed away from the player, as the pad's cross: the navigation axes make
/// "ctrl_dir_up" of the negative side, and a captured axis reads its captured direction as negative. The converter
/// keeps no key held by itself: when the window loses focus the devices release what is held, and those releases arrive
/// here as any other.
///
/// One per process (`GetInstance`, made on first use; the factory answers the same one). Binding
/// entries are read by the set-up screens; their inputs change only through the converter (a capture,
/// `Load`), which keeps its index of them. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

namespace world {
class SaveGame;
}  // namespace world

namespace input {

inline constexpr v3d_UtilMsgDef kCmdConverterWrongSyntax{
    "cmd_converter.wrong_syntax", "[0:]Field \"[1]\" must be \"button|motion|position|trigger <event> <command>\""};
inline constexpr v3d_UtilMsgDef kCmdConverterUnexpectedField{
    "mod_cmdconverter.wrong_syntax",
    "[0:]Unexpected field name \"[1]\" in Input configuration. Must be \"button\", \"motion\", \"trigger\" or "
    "\"position\"."};
inline constexpr v3d_UtilMsgDef kCmdConverterUnknownState{"mod_cmdconverter.unknown_state",
                                                          "[0:]Unknown state name [1]"};
inline constexpr v3d_UtilMsgDef kCmdConverterUnknownCmd{"mod_cmdconverter.unknown_cmd", "[0:]Unknown cmd name [1]"};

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
        /// How many of its entries are pressed, so that a key's change costs the same however many
        /// entries the action has.
        int pressedCount = 0;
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

    /// A row of the icon tables of the font markup and of the capture.
    struct InputIcon {
        const char* name = nullptr;
        bool capturable = false;
        float u0 = 0.0f;
        float v0 = 0.0f;
        float u1 = 0.0f;
        float v1 = 0.0f;
        /// The icon sheet's texture, null for none.
        const char* sheet = nullptr;
        int iconNumber = 0;
    };
    /// The keyboard and mouse inputs (73 rows), the pad buttons (12) and the pad axes (8).
    static std::span<const InputIcon> KeyboardIcons() noexcept;
    static std::span<const InputIcon> PadButtonIcons() noexcept;
    static std::span<const InputIcon> PadAxisIcons() noexcept;

    CmdConverter();
    ~CmdConverter() override;

    /// The live converter, made on first use; `Get` is the same, as the module table asks for it.
    static CmdConverter* GetInstance();
    static CmdConverter* Get() { return GetInstance(); }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Advances a running axis capture.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// Switch a state and rebuild the live rows; switching "combat" also switches "combat_mouse" as the
    /// preference "mousemode2" says. An unknown name changes nothing.
    virtual void ActivateState(const v3d_CUtilStr& name);
    virtual void DeactivateState(const v3d_CUtilStr& name);
    virtual void RebuildActiveMap();
    virtual void ReadStates(const v3d_CUtilQlmChunkArray& states);
    virtual void ReadMappings(const v3d_CUtilQlmChunkArray& blocks);
    virtual void ToggleState(const v3d_CUtilStr& name);

    /// The state of that name; for an unknown name a shared inactive placeholder "invalid_state".
    const StateCfg& FindState(const v3d_CUtilStr& name) const;
    std::span<const StateCfg> GetStates() const noexcept { return m_states; }
    /// The action of that index (0 to 33); an index outside gives a shared action that is off at 0.
    const CommandEntry& GetAction(int action) const;
    bool IsActionOn(int action) const { return GetAction(action).state; }
    /// The binding entry of that command key, or null.
    InputEntry* FindCommandEntry(const v3d_CUtilStr& command) const;
    std::span<const v3d_CUtilPtr<InputEntry>> GetBindings() const noexcept { return m_bindings; }
    /// The row live now for the event, or null when none is live.
    const IOConfig* FindLiveRow(std::string_view event) const;

    /// Rebinding from the set-up screens: the next input of the device (0 keyboard and mouse, else the
    /// game pad; an axis when asked) binds to the entry; "Escape" ends it without change.
    void BeginCapture(InputEntry* entry, int device, bool axis);
    bool IsCapturing() const noexcept { return static_cast<bool>(m_captureTarget); }
    /// The set-up screens' reset and revert: the entry takes the input and the flip flag as given; no
    /// other entry loses its input. Null does nothing.
    void SetEntryInput(InputEntry* entry, const v3d_CUtilStr& input, bool flip);
    /// The input of largest accumulated magnitude in the running axis capture, or null.
    const Entry* GetCaptureLeader(v3d_CUtilStr* name = nullptr) const;

    /// The icon row for an action's binding (raw false: the binding in that column) or for an input
    /// (raw true: column 0 only), from the table the preference "controller" selects; null for none.
    const InputIcon* GetInputIcon(bool raw, const v3d_CUtilStr& name, int column) const;

    /// The bindings that differ from their defaults, into the preferences' record "entries".
    void Save(world::SaveGame& save) const;
    /// Every binding back to its default, then those of the record ("entries", or the older "list").
    void Load(const world::SaveGame& save);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    template <class V>
    using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    /// The rows of one event, by state index, highest first, of one state the row read later first;
    /// `live` is the index of the row live now, -1 for none.
    struct EventRows {
        std::vector<IOConfig> rows;
        int live = -1;
    };

    void ClearTables();
    void ReadCommandMapping(const v3d_CUtilQlmChunk& mapping);
    void InsertRow(const IOConfig& row, const v3d_CUtilStr& blockInfo, const v3d_CUtilStr& stateName);
    /// Rebuilds which binding entries each input moves, after inputs changed.
    void IndexBindings();
    int FindStateIndex(std::string_view name) const;
    void StateChanged(int index);

    void SetPressed(InputEntry& entry, bool pressed);
    void SetActionInput(std::string_view input, bool pressed, bool send);
    void SetActionAxis(std::string_view input, float value, bool send);
    void SendEvent(std::string_view event, int value);
    void SendAxis(std::string_view event, float value);
    void ConvertNavigation(float& previous, float value, const char* positive, const char* negative);
    void SendCall(const v3d_CUtilStr& command);
    void SendCallInt(const v3d_CUtilStr& command, int value);
    void SendCallFloat(const v3d_CUtilStr& command, float value);

    void Capture(std::string_view input, bool isAxis, float value);
    void CaptureAxis(std::string_view input, float value);
    const Entry* FindCaptureLeader(std::string* name) const;
    void FinishCapture(const v3d_CUtilStr& input);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_config;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    std::array<CommandEntry, kActionCount> m_actions;
    std::vector<v3d_CUtilPtr<InputEntry>> m_bindings;
    /// Per input name, the binding entries bound to it, in configuration order.
    NameMap<std::vector<InputEntry*>> m_bindingsByInput;
    v3d_CUtilEye<InputEntry> m_captureTarget;
    int m_captureDevice = 0;
    bool m_captureAxis = false;
    float m_captureTimer = 0.0f;
    /// By input name, in byte order, which decides between leaders of equal magnitude.
    std::map<std::string, Entry, std::less<>> m_captureRecords;
    std::vector<StateCfg> m_states;
    NameMap<EventRows> m_rowsByEvent;
    /// Every event a row names, once, in order of first appearance.
    std::vector<std::string> m_knownEvents;
    float m_previousNavX = 0.0f;
    float m_previousNavY = 0.0f;
};

}  // namespace input
