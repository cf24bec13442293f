/*
 * Turns raw device inputs into commands for one target actor. An input arrives at a slot, updates
 * the bindings held for it and through them the actions; changed actions and the raw input are
 * then looked up as events, and an event's live row names the command to send. RebuildActiveMap
 * works out the live rows again whenever a state changes. While a capture runs, the slots feed the
 * rebinding instead. A change to an entry's input must be followed by IndexBindings, or the
 * look-up by input goes stale.
 */
#include "game/input/cmd_converter.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"
#include "util/quilm/extract.h"

namespace input {

namespace {

using Icon = CmdConverter::InputIcon;

constexpr const char* kCombatSheet = "art/gui/textures/gui_combined_icons_pc.png";
constexpr const char* kButtonSheet = "art/gui/textures/xbox_buttons.png";
constexpr const char* kButtonSheet2 = "art/gui/textures/xbox_buttons2.png";
constexpr const char* kButtonSheet3 = "art/gui/textures/xbox_buttons3.png";
constexpr const char* kCrossSheet = "art/gui/textures/xbox_dpad.png";

constexpr Icon Key(const char* name) {
    return {name, true, 0, 0, 0, 0, nullptr, 0};
}
constexpr Icon Named(const char* name, bool capturable, int number) {
    return {name, capturable, 0, 0, 0, 0, nullptr, number};
}

// The flag decides whether a capture accepts the key: Return, the arrows and the mouse inputs have
// entries here but are refused. Names are compared exactly, so letters must arrive in lower case.
constexpr Icon kKeyboardIcons[] = {
    Key("0"),
    Key("1"),
    Key("2"),
    Key("3"),
    Key("4"),
    Key("5"),
    Key("6"),
    Key("7"),
    Key("8"),
    Key("9"),
    Key("a"),
    Key("b"),
    Key("c"),
    Key("d"),
    Key("e"),
    Key("f"),
    Key("g"),
    Key("h"),
    Key("i"),
    Key("j"),
    Key("k"),
    Key("l"),
    Key("m"),
    Key("n"),
    Key("o"),
    Key("p"),
    Key("q"),
    Key("r"),
    Key("s"),
    Key("t"),
    Key("u"),
    Key("v"),
    Key("w"),
    Key("x"),
    Key("y"),
    Key("z"),
    Key("["),
    Key("]"),
    Key("-"),
    Key("="),
    Key(","),
    Key(";"),
    Key("."),
    Key("'"),
    Key("/"),
    Key("Backslash"),
    Named("Escape", false, 36),
    Named("Space", true, 37),
    Named("Tab", true, 38),
    Named("Return", false, 39),
    Named("Ctrl", true, 40),
    Named("Shift", true, 41),
    Named("Alt", true, 42),
    Named("Pause", true, 43),
    Named("Left", false, 44),
    Named("Right", false, 45),
    Named("Up", false, 46),
    Named("Down", false, 47),
    Named("Keypad 0", true, 48),
    Named("Keypad 1", true, 49),
    Named("Keypad 2", true, 50),
    Named("Keypad 3", true, 51),
    Named("Keypad 4", true, 52),
    Named("Keypad 5", true, 53),
    Named("Keypad 6", true, 54),
    Named("Keypad 7", true, 55),
    Named("Keypad 8", true, 56),
    Named("Keypad 9", true, 57),
    Named("mouse_lmb", false, 61),
    Named("mouse_mmb", false, 62),
    Named("mouse_rmb", false, 63),
    Named("mouse_wheel_up", false, 64),
    Named("mouse_wheel_down", false, 65),
};

// The four fractions cut one picture out of a sheet: 0.5, 0, 0.75, 1 is the third quarter of its
// width at full height.
constexpr Icon kPadButtonIcons[] = {
    {"ctrl_action_1", true, 0.5f, 0, 0.75f, 1, kCombatSheet, 0},
    {"ctrl_action_2", true, 0, 0, 0.25f, 1, kCombatSheet, 0},
    {"ctrl_action_3", true, 0.25f, 0, 0.5f, 1, kCombatSheet, 0},
    {"ctrl_action_4", true, 0.75f, 0, 1, 1, kCombatSheet, 0},
    {"ctrl_special_1", true, 0.25f, 0, 0.5f, 1, kButtonSheet, 0},
    {"ctrl_special_2", true, 0, 0, 0.25f, 1, kButtonSheet, 0},
    {"ctrl_system_1", true, 0.5f, 0, 0.75f, 1, kButtonSheet, 0},
    {"ctrl_system_2", true, 0.75f, 0, 1, 1, kButtonSheet, 0},
    {"ctrl_thumb_left", true, 0.25f, 0, 0.5f, 1, kButtonSheet2, 0},
    {"ctrl_thumb_right", true, 0.75f, 0, 1, 1, kButtonSheet2, 0},
    {"ctrl_trigger_L1", true, 0, 0, 0.5f, 1, kButtonSheet3, 0},
    {"ctrl_trigger_R1", true, 0.5f, 0, 1, 1, kButtonSheet3, 0},
};

// Both axes of a stick share one picture. The last two rows can be found by name for display, but
// a capture turns them down.
constexpr Icon kPadAxisIcons[] = {
    {"ctrl_left_stick_x", true, 0, 0, 0.25f, 1, kButtonSheet2, 0},
    {"ctrl_left_stick_y", true, 0, 0, 0.25f, 1, kButtonSheet2, 0},
    {"ctrl_right_stick_x", true, 0.5f, 0, 0.75f, 1, kButtonSheet2, 0},
    {"ctrl_right_stick_y", true, 0.5f, 0, 0.75f, 1, kButtonSheet2, 0},
    {"ctrl_pov_x", true, 0.25f, 0, 0.5f, 1, kCrossSheet, 0},
    {"ctrl_pov_y", true, 0, 0, 0.25f, 1, kCrossSheet, 0},
    {"ctrl_pov_x_left", false, 0.75f, 0, 1, 1, kCrossSheet, 0},
    {"ctrl_pov_y_down", false, 0.5f, 0, 0.75f, 1, kCrossSheet, 0},
};

// The result points into a constant table, so it stays valid for good; null means the name is not
// listed.
const Icon* FindIcon(std::span<const Icon> table, std::string_view name) {
    for (const Icon& icon : table) {
        if (name == icon.name) return &icon;
    }
    return nullptr;
}

bool IsCapturable(std::span<const Icon> table, std::string_view name) {
    const Icon* icon = FindIcon(table, name);
    return icon != nullptr && icon->capturable;
}

struct KindName {
    const char* name;
    CmdConverter::RowKind kind;
};
constexpr KindName kKinds[] = {
    {"button", CmdConverter::RowKind::Button},
    {"trigger", CmdConverter::RowKind::Trigger},
    {"position", CmdConverter::RowKind::Position},
    {"motion", CmdConverter::RowKind::Motion},
};

// The magnitude at which an axis counts as held during a capture. kCaptureTime is how long the
// leading axis must stay there, in the unit of Action's frame time.
constexpr float kCaptureHold = 0.7f;
constexpr float kCaptureTime = 2.0f;
// An unchanged action value is sent again only while its magnitude is no greater than this, so a
// resting axis keeps reporting and a steadily held one does not.
constexpr float kResendBelow = 0.04f;
constexpr float kNavThreshold = 0.2f;
constexpr float kFlipAbove = 0.1f;

// An empty group list shares nothing here, so FinishCapture tests for empty lists separately.
bool SharesGroup(const CmdConverter::InputEntry& a, const CmdConverter::InputEntry& b) {
    for (const v3d_CUtilStr& group : a.groups) {
        if (std::find(b.groups.begin(), b.groups.end(), group) != b.groups.end()) return true;
    }
    return false;
}

}  // namespace

std::span<const CmdConverter::InputIcon> CmdConverter::KeyboardIcons() noexcept {
    return kKeyboardIcons;
}
std::span<const CmdConverter::InputIcon> CmdConverter::PadButtonIcons() noexcept {
    return kPadButtonIcons;
}
std::span<const CmdConverter::InputIcon> CmdConverter::PadAxisIcons() noexcept {
    return kPadAxisIcons;
}

// The number returned is also the action's index in m_actions; callers must check for -1 before
// using it.
int CmdConverter::FindAction(std::string_view name) noexcept {
    for (int i = 0; i < kActionCount; ++i) {
        if (kActionNames[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

CmdConverter::CmdConverter() {
    ClearTables();
}

CmdConverter::~CmdConverter() = default;

CmdConverter* CmdConverter::GetInstance() {
    return base::GameSingleton<CmdConverter>::Get();
}

// Returns to the state before any configuration was read, which lets InitActor run on a clean
// slate. The bindings and their index are emptied together, because the index refers to entries
// that m_bindings holds.
void CmdConverter::ClearTables() {
    for (int i = 0; i < kActionCount; ++i) {
        CommandEntry& action = m_actions[static_cast<std::size_t>(i)];
        action = CommandEntry{};
        action.action = i;
        // The name is written back because SendEvent and SendAxis use it as the event when the
        // action changes.
        action.name = v3d_CUtilStr(kActionNames[static_cast<std::size_t>(i)]);
    }
    m_bindings.clear();
    m_bindingsByInput.clear();
    m_captureTarget = nullptr;
    m_captureRecords.clear();
    m_states.clear();
    m_rowsByEvent.clear();
    m_knownEvents.clear();
    m_previousNavX = 0.0f;
    m_previousNavY = 0.0f;
}

// Set-up

void CmdConverter::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr configName, configInfo, targetName, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(configName, configInfo, "config", true, {});
    cfg.ExtractStr(targetName, targetInfo, "target", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_config = v3d_FrmFindActorReq(scope, configInfo, configName);
    m_target = v3d_FrmFindActorReq(scope, targetInfo, targetName);

    ClearTables();
    const v3d_CFrmActorHold config(m_config.Get());
    // Without a config actor or a root chunk the tables stay empty, and inputs find neither a
    // binding nor a row.
    if (const v3d_CUtilQlmChunkPtr root = config ? config->chunkCall(GetName(), this, "get_root") : nullptr) {
        // Other components read the same root chunk, so what is not ours is not reported.
        v3d_CUtilQlmExtract fields;
        fields.Assign(GetMsgHandler(), root);
        v3d_CUtilQlmChunkArray states, blocks;
        v3d_CUtilQlmChunkPtr mapping;
        fields.Require("states", states).Require("config", blocks).Require("command_mapping", mapping);
        if (mapping) ReadCommandMapping(*mapping);
        // States come before mappings, because ReadMappings turns state names into positions in
        // m_states.
        ReadStates(states);
        ReadMappings(blocks);
    }
    IndexBindings();
    RebuildActiveMap();
    base::PreferencesFile().Load();
    SetActorState(v3d_FrmActorState::Active);
    // Goes through the normal state change, so rows of this state stop being live; if the state is
    // missing or already inactive, nothing happens.
    DeactivateState("hotkeys");
}

// Each field lists an action, a command, a default input and then any number of groups, so five
// strings give an entry with two groups. Shorter fields and unknown action names are skipped
// without a report.
void CmdConverter::ReadCommandMapping(const v3d_CUtilQlmChunk& mapping) {
    for (const v3d_CUtilQlmFieldPtr& field : mapping.m_Fields) {
        if (!field || field->m_Strs.GetCount() < 3) continue;
        const v3d_CUtilArray<v3d_CUtilStr>& values = field->m_Strs;
        const int action = FindAction(values[0].View());
        if (action < 0) continue;
        v3d_CUtilPtr<InputEntry> entry = new InputEntry;
        entry->action = action;
        entry->command = values[1];
        entry->defaultInput = values[2];
        entry->input = values[2];
        for (int i = 3; i < values.GetCount(); ++i) entry->groups.push_back(values[i]);
        m_bindings.push_back(entry);
        // The same counted entry sits in both lists, so a rebinding made through one is seen
        // through the other.
        m_actions[static_cast<std::size_t>(action)].entries.push_back(entry);
    }
}

// The order of the list matters: a state's position is its rank, and RebuildActiveMap prefers
// lower positions.
void CmdConverter::ReadStates(const v3d_CUtilQlmChunkArray& states) {
    for (const v3d_CUtilQlmChunkPtr& chunk : states) {
        StateCfg state;
        v3d_CUtilQlmExtract fields;
        fields.Assign(GetMsgHandler(), chunk);
        fields.Require("name", state.name).Get("transparent", state.transparent).Get("active", state.active).Finish();
        m_states.push_back(state);
    }
}

void CmdConverter::ReadMappings(const v3d_CUtilQlmChunkArray& blocks) {
    for (const v3d_CUtilQlmChunkPtr& block : blocks) {
        v3d_CUtilStr stateName, stateInfo;
        v3d_CUtilQlmChunkPtr mapping;
        v3d_CUtilQlmExtract fields;
        fields.Assign(GetMsgHandler(), block);
        fields.ExtractStr(stateName, stateInfo, "state", true, {});
        fields.Require("mapping", mapping).Finish();
        if (!mapping) continue;
        // Positions at or beyond the limit are folded into the unknown marker, so InsertRow
        // rejects them together with names that were not found.
        const int state = std::min(FindStateIndex(stateName.View()), kUnknownState);
        for (const v3d_CUtilQlmFieldPtr& field : mapping->m_Fields) {
            if (!field) continue;
            const bool twoStrings = field->m_Strs.GetCount() == 2 && field->m_Ints.GetCount() == 0 &&
                                    field->m_Floats.GetCount() == 0 && field->m_Chunks.GetCount() == 0;
            if (!twoStrings) v3d_UtilMsgThrow(kCmdConverterWrongSyntax, field->m_Info, field->m_Name);
            const KindName* kind = nullptr;
            for (const KindName& k : kKinds) {
                if (field->m_Name == k.name) kind = &k;
            }
            const IOConfig row{state, kind != nullptr ? kind->kind : RowKind::Button, field->m_Strs[0],
                               field->m_Strs[1]};
            // Recorded before the row is accepted, so an event whose rows were all rejected is
            // still reported by RebuildActiveMap.
            if (std::find(m_knownEvents.begin(), m_knownEvents.end(), row.event.View()) == m_knownEvents.end())
                m_knownEvents.emplace_back(row.event.View());
            // A row of no known kind would react as whatever kind was read before it: it is dropped.
            if (kind == nullptr) {
                ReportError(kCmdConverterUnexpectedField, field->m_Info, field->m_Name);
                continue;
            }
            InsertRow(row, v3d_UtilQlmGetInfo(block.Get()), stateName);
        }
    }
}

// Keeps an event's rows in falling order of state, with a newer row ahead of older ones of the
// same state. Adding state 2 to rows of states 3 and 1 gives 3, 2, 1. RebuildActiveMap depends on
// this order.
void CmdConverter::InsertRow(const IOConfig& row, const v3d_CUtilStr& blockInfo, const v3d_CUtilStr& stateName) {
    if (row.state >= kUnknownState) {
        ReportError(kCmdConverterUnknownState, blockInfo, stateName);
        return;
    }
    std::vector<IOConfig>& rows = m_rowsByEvent[std::string(row.event.View())].rows;
    const auto place =
        std::find_if(rows.begin(), rows.end(), [&row](const IOConfig& other) { return other.state <= row.state; });
    rows.insert(place, row);
}

// Rebuilds the look-up from input to entries. One input may serve several entries, and an entry
// with an empty input is left out, so it cannot be triggered.
void CmdConverter::IndexBindings() {
    for (auto& [input, entries] : m_bindingsByInput) entries.clear();
    for (const v3d_CUtilPtr<InputEntry>& entry : m_bindings) {
        if (!entry->input.IsEmpty()) m_bindingsByInput[std::string(entry->input.View())].push_back(entry.Get());
    }
}

// States

int CmdConverter::FindStateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].name.View() == name) return static_cast<int>(i);
    }
    return kUnknownState;
}

// An unknown name yields a shared placeholder that is inactive and transparent, so callers need no
// null check. Otherwise the reference points into m_states and lasts only until that list changes.
const CmdConverter::StateCfg& CmdConverter::FindState(const v3d_CUtilStr& name) const {
    static const StateCfg kInvalid{v3d_CUtilStr("invalid_state"), true, false};
    const int index = FindStateIndex(name.View());
    return index < kUnknownState ? m_states[static_cast<std::size_t>(index)] : kInvalid;
}

void CmdConverter::ActivateState(const v3d_CUtilStr& name) {
    const int index = FindStateIndex(name.View());
    // An unknown name is ignored, and a state that is already active causes no rebuild.
    if (index >= kUnknownState || m_states[static_cast<std::size_t>(index)].active) return;
    m_states[static_cast<std::size_t>(index)].active = true;
    StateChanged(index);
}

void CmdConverter::DeactivateState(const v3d_CUtilStr& name) {
    const int index = FindStateIndex(name.View());
    if (index >= kUnknownState || !m_states[static_cast<std::size_t>(index)].active) return;
    m_states[static_cast<std::size_t>(index)].active = false;
    StateChanged(index);
}

void CmdConverter::ToggleState(const v3d_CUtilStr& name) {
    const int index = FindStateIndex(name.View());
    if (index >= kUnknownState) return;
    StateCfg& state = m_states[static_cast<std::size_t>(index)];
    state.active = !state.active;
    StateChanged(index);
}

// The state "combat" drags "combat_mouse" along: the latter is active only if combat is on and the
// mouse mode is 1. The nested call comes back here with another name, so the recursion stops after
// one level.
void CmdConverter::StateChanged(int index) {
    if (m_states[static_cast<std::size_t>(index)].name == "combat") {
        const bool combat = m_states[static_cast<std::size_t>(index)].active;
        if (base::Globals().prefs.mouseMode == 1 && combat) {
            ActivateState("combat_mouse");
        } else {
            DeactivateState("combat_mouse");
        }
    }
    RebuildActiveMap();
}

// Picks at most one live row per event. The first active state that is not transparent hides those
// after it: with states 0 (transparent), 1 (opaque) and 2 all active, the cut-off is 1 and rows of
// state 2 are ignored. With no opaque state active, the cut-off is the last state.
void CmdConverter::RebuildActiveMap() {
    int cutOff = static_cast<int>(m_states.size()) - 1;
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].active && !m_states[i].transparent) {
            cutOff = static_cast<int>(i);
            break;
        }
    }
    // Reset first, so an event with no row in an active, unhidden state ends up with none live.
    for (auto& [event, rows] : m_rowsByEvent) rows.live = -1;
    for (const std::string& event : m_knownEvents) {
        const auto found = m_rowsByEvent.find(event);
        if (found == m_rowsByEvent.end() || found->second.rows.empty()) {
            ReportError(kCmdConverterUnknownCmd, GetName(), v3d_CUtilStr(event));
            continue;
        }
        EventRows& rows = found->second;
        for (std::size_t i = 0; i < rows.rows.size(); ++i) {
            const int state = rows.rows[i].state;
            // There is no break on purpose of the order: later rows have lower states, so the last
            // match is the highest-ranking one. For rows of states 2, 1, 0, all usable, index 2
            // (state 0) stays live; among rows of one state the earliest read wins.
            if (m_states[static_cast<std::size_t>(state)].active && state <= cutOff) rows.live = static_cast<int>(i);
        }
    }
}

// The pointer leads into the table and null means the event has no effect now. Callers must also
// allow for an empty command, which they treat as nothing to send.
const CmdConverter::IOConfig* CmdConverter::FindLiveRow(std::string_view event) const {
    const auto found = m_rowsByEvent.find(event);
    if (found == m_rowsByEvent.end() || found->second.live < 0) return nullptr;
    return &found->second.rows[static_cast<std::size_t>(found->second.live)];
}

// Look-ups for other components

const CmdConverter::CommandEntry& CmdConverter::GetAction(int action) const {
    static const CommandEntry kNone{};
    if (action < 0 || action >= kActionCount) return kNone;
    return m_actions[static_cast<std::size_t>(action)];
}

// With several entries for one command, the first in configuration order is returned.
CmdConverter::InputEntry* CmdConverter::FindCommandEntry(const v3d_CUtilStr& command) const {
    for (const v3d_CUtilPtr<InputEntry>& entry : m_bindings) {
        if (entry->command == command) return entry.Get();
    }
    return nullptr;
}

// With raw set, the name is the input itself and only column 0 exists. Otherwise the name is an
// action and the column picks one of its entries, so column 1 shows the second binding. Null
// covers unknown names, columns out of range and inputs without an icon.
const CmdConverter::InputIcon* CmdConverter::GetInputIcon(bool raw, const v3d_CUtilStr& name, int column) const {
    v3d_CUtilStr input = name;
    if (!raw) {
        const int action = FindAction(name.View());
        if (action < 0) return nullptr;
        const CommandEntry& entry = m_actions[static_cast<std::size_t>(action)];
        if (column < 0 || column >= static_cast<int>(entry.entries.size())) return nullptr;
        input = entry.entries[static_cast<std::size_t>(column)]->input;
    } else if (column != 0) {
        return nullptr;
    }
    // The controller preference picks the table, so a key bound in the chosen column has no icon
    // while the pad (0) is selected.
    switch (base::Globals().prefs.controller) {
        case 1: return FindIcon(kKeyboardIcons, input.View());
        case 0:
            if (const Icon* icon = FindIcon(kPadButtonIcons, input.View())) return icon;
            return FindIcon(kPadAxisIcons, input.View());
        default: return nullptr;
    }
}

// Commands. The command name and the text are the caller's, borrowed for the call, as every slot's.

void CmdConverter::call(V3D_FRM_SLOT_PARAMS()) {
    v3d_FrmUnused(info, sender);
    const std::string_view input = cmd.View();
    if (IsCapturing()) return Capture(input, false, 0.0f);
    SetActionInput(input, true, true);
    SetActionInput(input, false, true);
    if (const IOConfig* row = FindLiveRow(input); row != nullptr && !row->command.IsEmpty()) SendCall(row->command);
}

void CmdConverter::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    v3d_FrmUnused(info, sender);
    const std::string_view input = cmd.View();
    if (IsCapturing()) {
        // Only a press can be captured. Other values still update the pressed counts, so a key
        // held when the capture began does not stay counted after its release, but the target is
        // not told.
        if (param == 1) return Capture(input, false, 0.0f);
        return SetActionInput(input, param != 0, false);
    }
    // One press can send two commands: first those of the actions bound to the input, then the one
    // of a row that names the raw input as its event.
    SetActionInput(input, param != 0, true);
    SendEvent(input, param);
}

void CmdConverter::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    v3d_FrmUnused(info, sender);
    const std::string_view input = cmd.View();
    // Samples taken during a capture go only to the candidate records; the bound entries keep
    // their values.
    if (IsCapturing()) return Capture(input, true, param);
    SetActionAxis(input, param, true);
    SendAxis(input, param);
}

void CmdConverter::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    v3d_FrmUnused(info, sender);
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<CmdConverter, Text> kRows[] = {
        {"activate_state", [](CmdConverter& self, v3d_FrmCaller, Text state) { self.ActivateState(state); }},
        {"deactivate_state", [](CmdConverter& self, v3d_FrmCaller, Text state) { self.DeactivateState(state); }},
        {"toggle_state", [](CmdConverter& self, v3d_FrmCaller, Text state) { self.ToggleState(state); }},
    };
    // State commands are answered before the capture test, so states can still be switched while a
    // capture waits.
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) return;
    if (IsCapturing()) return;

    const IOConfig* row = FindLiveRow(cmd.View());
    if (row == nullptr || row->command.IsEmpty()) return;
    const v3d_CUtilStr command = row->command;
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->callStr(GetName(), this, command, param);
}

// Inputs to actions, actions and inputs to the target

void CmdConverter::SetPressed(InputEntry& entry, bool pressed) {
    if (entry.pressed == pressed) return;
    entry.pressed = pressed;
    // An entry of no action of ours (handed to a capture from elsewhere) counts for none.
    if (entry.action >= 0 && entry.action < kActionCount)
        m_actions[static_cast<std::size_t>(entry.action)].pressedCount += pressed ? 1 : -1;
}

// An action is on while at least one of its entries is pressed. With two keys on one action,
// pressing both sends 1 once, and 0 follows only when the second key is let go.
void CmdConverter::SetActionInput(std::string_view input, bool pressed, bool send) {
    const auto bound = m_bindingsByInput.find(input);
    if (bound == m_bindingsByInput.end()) return;
    // The target may change bindings while it is told, so the changes are sent once all are made.
    std::array<int, kActionCount> changed{};
    // All entries move in the same direction within one call, so an action switches at most once
    // and the array cannot overflow.
    int count = 0;
    for (InputEntry* entry : bound->second) {
        SetPressed(*entry, pressed);
        CommandEntry& action = m_actions[static_cast<std::size_t>(entry->action)];
        const bool on = action.pressedCount > 0;
        if (on == action.state) continue;
        action.state = on;
        changed[static_cast<std::size_t>(count++)] = entry->action;
    }
    if (!send) return;
    for (int i = 0; i < count; ++i) {
        const CommandEntry& action = m_actions[static_cast<std::size_t>(changed[static_cast<std::size_t>(i)])];
        SendEvent(action.name.View(), action.state ? 1 : 0);
    }
}

// An action takes the value of largest magnitude among its entries, with the sign kept: entries at
// 0.5 and -0.8 give -0.8. Entries fed by other inputs count with their last value.
void CmdConverter::SetActionAxis(std::string_view input, float value, bool send) {
    const auto bound = m_bindingsByInput.find(input);
    if (bound == m_bindingsByInput.end()) return;
    struct Pending {
        int action;
        float value;
    };
    std::array<Pending, kActionCount> pending{};
    int count = 0;
    for (InputEntry* entry : bound->second) {
        entry->value = entry->flip ? -value : value;
        CommandEntry& action = m_actions[static_cast<std::size_t>(entry->action)];
        float largest = 0.0f;
        for (const v3d_CUtilPtr<InputEntry>& e : action.entries) {
            if (std::fabs(e->value) > std::fabs(largest)) largest = e->value;
        }
        // A stick held steady at 0.5 is sent once; one resting at 0 passes this test and is sent
        // with each sample.
        if (largest == action.value && std::fabs(largest) > kResendBelow) continue;
        action.value = largest;
        // Two entries of one action on one input send the action once, with its last value.
        auto same = std::find_if(pending.begin(), pending.begin() + count,
                                 [&entry](const Pending& p) { return p.action == entry->action; });
        if (same != pending.begin() + count) {
            same->value = largest;
        } else {
            pending[static_cast<std::size_t>(count++)] = {entry->action, largest};
        }
    }
    if (!send) return;
    for (int i = 0; i < count; ++i) {
        const Pending& p = pending[static_cast<std::size_t>(i)];
        SendAxis(m_actions[static_cast<std::size_t>(p.action)].name.View(), p.value);
    }
}

// A trigger row sends a plain call on a press and nothing on release; other kinds pass the value
// on, so the target also hears the 0.
void CmdConverter::SendEvent(std::string_view event, int value) {
    const IOConfig* row = FindLiveRow(event);
    if (row == nullptr || row->command.IsEmpty()) return;
    if (row->kind == RowKind::Trigger) {
        if (value != 0) SendCall(row->command);
        return;
    }
    SendCallInt(row->command, value);
}

void CmdConverter::SendAxis(std::string_view event, float value) {
    // The two navigation axes never reach the target as axes; they become direction presses that
    // go through callInt.
    if (event == "nav_axis_x") return ConvertNavigation(m_previousNavX, value, "ctrl_dir_right", "ctrl_dir_left");
    if (event == "nav_axis_y") return ConvertNavigation(m_previousNavY, value, "ctrl_dir_down", "ctrl_dir_up");
    const IOConfig* row = FindLiveRow(event);
    if (row != nullptr && !row->command.IsEmpty()) SendCallFloat(row->command, value);
}

void CmdConverter::ConvertNavigation(float& previous, float value, const char* positive, const char* negative) {
    const float p = previous;
    // Stored before any event goes out, so a sample arriving during callInt compares with the new
    // value.
    previous = value;
    const float t = kNavThreshold;
    if (p > t && value < t) return callInt(GetName(), this, positive, 0);
    if (p < -t && value >= -t) return callInt(GetName(), this, negative, 0);
    if (p < t && value > t) return callInt(GetName(), this, positive, 1);
    if (p > -t && value < -t) return callInt(GetName(), this, negative, 1);
}

// The command is copied first: the target may switch states, which moves the rows.

void CmdConverter::SendCall(const v3d_CUtilStr& command) {
    const v3d_CUtilStr cmd = command;
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->call(GetName(), this, cmd);
}

void CmdConverter::SendCallInt(const v3d_CUtilStr& command, int value) {
    const v3d_CUtilStr cmd = command;
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->callInt(GetName(), this, cmd, value);
}

void CmdConverter::SendCallFloat(const v3d_CUtilStr& command, float value) {
    const v3d_CUtilStr cmd = command;
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->callFloat(GetName(), this, cmd, value);
}

// Rebinding

void CmdConverter::BeginCapture(InputEntry* entry, int device, bool axis) {
    // Setting the target is what diverts later inputs to Capture. The timer and records start
    // afresh, so samples from an earlier capture cannot win this one.
    m_captureTarget = entry;
    m_captureDevice = device;
    m_captureAxis = axis;
    m_captureTimer = 0.0f;
    m_captureRecords.clear();
}

// Escape ends the capture without a change, on any device. A key or button finishes it at once,
// while an axis only becomes a candidate that Action confirms later. Inputs that do not fit the
// wanted device and type are ignored and the capture goes on.
void CmdConverter::Capture(std::string_view input, bool isAxis, float value) {
    if (input == "Escape") {
        m_captureTarget = nullptr;
        return;
    }
    const auto startsPad = [input] { return input.starts_with("Pad "); };
    // Device 0 takes keyboard names only; pad inputs fail the table test.
    if (m_captureDevice == 0) {
        if (IsCapturable(kKeyboardIcons, input)) FinishCapture(v3d_CUtilStr(input));
        return;
    }
    if (!m_captureAxis && !isAxis) {
        // Names beginning with "Pad " are accepted without being in the icon table.
        if (startsPad() || IsCapturable(kPadButtonIcons, input)) FinishCapture(v3d_CUtilStr(input));
        return;
    }
    if (m_captureAxis && isAxis && (startsPad() || IsCapturable(kPadAxisIcons, input))) CaptureAxis(input, value);
}

// Updates one axis's record and restarts the hold timer when the lead passes to another axis or
// the leader falls below the hold level. The timer thus measures how long one axis has both led
// and been held.
void CmdConverter::CaptureAxis(std::string_view input, float value) {
    std::string before;
    const bool hadLeader = FindCaptureLeader(&before) != nullptr;
    auto record = m_captureRecords.find(input);
    if (record == m_captureRecords.end()) record = m_captureRecords.emplace(std::string(input), Entry{}).first;
    record->second.last = value;
    // The sum shows how long and how far an axis was pushed one way: 0.8 then 0.9 gives 1.7, and a
    // following 0.5 sets it back to 0. The sign is kept, so 0.8 and -0.8 cancel and a shaking axis
    // does not lead.
    record->second.accumulated = std::fabs(value) < kCaptureHold ? 0.0f : record->second.accumulated + value;
    std::string after;
    const Entry* leader = FindCaptureLeader(&after);
    // The leader cannot be null here, since a record for this input was stored above.
    if ((hadLeader && after != before) || std::fabs(leader->last) < kCaptureHold) m_captureTimer = 0.0f;
}

// The record with the largest sum by magnitude leads; on a tie the one met first stays. With no
// records the result is null and the name is left untouched.
const CmdConverter::Entry* CmdConverter::FindCaptureLeader(std::string* name) const {
    const Entry* leader = nullptr;
    for (const auto& [input, record] : m_captureRecords) {
        if (leader == nullptr || std::fabs(record.accumulated) > std::fabs(leader->accumulated)) {
            leader = &record;
            if (name != nullptr) *name = input;
        }
    }
    return leader;
}

const CmdConverter::Entry* CmdConverter::GetCaptureLeader(v3d_CUtilStr* name) const {
    std::string found;
    const Entry* leader = FindCaptureLeader(&found);
    if (leader != nullptr && name != nullptr) *name = v3d_CUtilStr(found);
    return leader;
}

// Runs the clock of an axis capture; key and button captures leave no records, so for them it only
// restarts the timer.
void CmdConverter::Action(float frameTime) {
    if (!IsCapturing()) return;
    m_captureTimer += frameTime;
    if (!(m_captureTimer > kCaptureTime)) return;
    std::string name;
    const Entry* leader = FindCaptureLeader(&name);
    // The latest sample must still be beyond 0.7, as the timer alone also runs when no axis has
    // moved; otherwise the wait begins again.
    if (leader != nullptr && std::fabs(leader->last) > kCaptureHold) {
        FinishCapture(v3d_CUtilStr(name));
    } else {
        m_captureTimer = 0.0f;
    }
}

// Gives the input to the captured entry and takes it from the entries it would clash with. The
// order matters: an entry captured with the input it already had is cleared in the loop and gets
// it back afterwards.
void CmdConverter::FinishCapture(const v3d_CUtilStr& input) {
    const v3d_CUtilPtr<InputEntry> captured = m_captureTarget.Get();
    if (!captured) return;
    for (const v3d_CUtilPtr<InputEntry>& entry : m_bindings) {
        if (!(entry->input == input)) continue;
        // An entry without groups clashes with all others. Entries in groups "a" and "b" may both
        // keep the same input, while two entries in "a" may not.
        if (entry->groups.empty() || captured->groups.empty() || SharesGroup(*entry, *captured)) {
            entry->input = v3d_CUtilStr();
            SetPressed(*entry, false);
        }
    }
    captured->input = input;
    SetPressed(*captured, false);
    // Keys and buttons leave no records, so x is 0 and their flip is off.
    const Entry* leader = FindCaptureLeader(nullptr);
    const float x = leader != nullptr ? leader->last : 0.0f;
    // The direction pushed during the capture becomes the entry's negative one. A push to 0.9 sets
    // flip, so later samples of 0.9 read as -0.9; a push to -0.9 needs no flip and reads the same.
    captured->flip = x > kFlipAbove;
    captured->value = -std::fabs(x);
    m_captureTarget = nullptr;
    IndexBindings();
}

// Sets a binding directly: unlike FinishCapture, it takes the input from no other entry, so two
// entries may then share it.
void CmdConverter::SetEntryInput(InputEntry* entry, const v3d_CUtilStr& input, bool flip) {
    if (entry == nullptr) return;
    entry->input = input;
    entry->flip = flip;
    IndexBindings();
}

// Saved bindings

void CmdConverter::Save(world::SaveGame& save) const {
    v3d_CUtilQlmField* entries = save.GetOrAddField("entries");
    for (const v3d_CUtilPtr<InputEntry>& entry : m_bindings) {
        if (entry->command.IsEmpty() || (entry->input == entry->defaultInput && !entry->flip)) continue;
        const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        v3d_UtilQlmAddStrField(chunk.Get(), "command", entry->command);
        // An entry whose input was taken away is written too, with an empty string, as long as its
        // default is not empty.
        v3d_UtilQlmAddStrField(chunk.Get(), "input", entry->input);
        if (entry->flip) v3d_UtilQlmAddIntField(chunk.Get(), "flip", 1);
        entries->m_Chunks.PushBack(chunk);
    }
}

// Reads either of two layouts: a flat "list" of alternating commands and inputs, or the "entries"
// chunks that Save writes. A list with values takes precedence, and the chunks are then not read.
void CmdConverter::Load(const world::SaveGame& save) {
    // Needed because Save leaves out entries at their default; without it they would keep the
    // input they had before loading.
    for (const v3d_CUtilPtr<InputEntry>& entry : m_bindings) entry->input = entry->defaultInput;
    m_previousNavX = 0.0f;
    m_previousNavY = 0.0f;
    // A field without values counts as absent, and of an odd list the key without an input is left out.
    const v3d_CUtilQlmField* list = save.FindField("list");
    if (list != nullptr && list->m_Strs.GetCount() > 0) {
        for (int i = 0; i + 1 < list->m_Strs.GetCount(); i += 2) {
            // Commands that no longer exist in the configuration are passed over.
            if (InputEntry* entry = FindCommandEntry(list->m_Strs[i])) entry->input = list->m_Strs[i + 1];
        }
    } else if (const v3d_CUtilQlmField* entries = save.FindField("entries")) {
        for (const v3d_CUtilQlmChunkPtr& chunk : entries->m_Chunks) {
            v3d_CUtilStr command, input;
            if (!world::QlmReadStr(chunk.Get(), "command", command)) continue;
            InputEntry* entry = FindCommandEntry(command);
            if (entry == nullptr) continue;
            if (world::QlmReadStr(chunk.Get(), "input", input)) entry->input = input;
            // The presence of the field is enough; its value is not read.
            if (chunk->FindField("flip") != nullptr) entry->flip = true;
        }
    }
    // Comes last, since the inputs were changed in place above and the look-up still holds the old
    // ones.
    IndexBindings();
}

}  // namespace input
