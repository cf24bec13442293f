/*
 * Builds a complete configuration tree from constants alone; nothing is read from disk or from the
 * machine. App_BuildDefaultConfig makes an empty root and hangs one sub-chunk on it per section,
 * most of them made by a small builder of their own. Builders list plain values as Setting
 * records, which Chunk and Fill turn into fields, and attach nested chunks with Set. The control
 * bindings take another path: Mapping writes one field per row of kBindings, because their field
 * names repeat. App_DefaultBindings exposes the same table without the tree, so both agree on rows
 * and order.
 */
#include "app/shell/default_config.h"

#include <initializer_list>

namespace {

// clang-format off
constexpr v3d_AppBinding kBindings[] = {
    // Keyboard
    {"button", "Keyboard", "Escape", "Escape"},
    {"trigger", "Keyboard", "Print Screen", "store_next_screenshot"},
    {"button", "Keyboard", "Space", "Space"},
    {"button", "Keyboard", "Return", "Return"},
    {"button", "Keyboard", "Keypad Enter", "Keypad Enter"},
    {"button", "Keyboard", "Scroll Lock", "ctrl_key_scroll_lock"},
    {"button", "Keyboard", "Up", "Up"},
    {"button", "Keyboard", "Down", "Down"},
    {"button", "Keyboard", "Left", "Left"},
    {"button", "Keyboard", "Right", "Right"},
    {"button", "Keyboard", "Keypad 8", "ctrl_dir_up"},
    {"button", "Keyboard", "Keypad 2", "ctrl_dir_down"},
    {"button", "Keyboard", "Keypad 4", "ctrl_dir_left"},
    {"button", "Keyboard", "Keypad 6", "ctrl_dir_right"},
    {"button", "Keyboard", "Left Shift", "Shift"},
    {"button", "Keyboard", "Right Shift", "Shift"},
    {"button", "Keyboard", "Left Ctrl", "Ctrl"},
    {"button", "Keyboard", "Right Ctrl", "Ctrl"},
    {"button", "Keyboard", "Left Alt", "Alt"},
    {"button", "Keyboard", "Right Alt", "Alt"},
    {"button", "Keyboard", "Open Bracket", "["},
    {"button", "Keyboard", "Close Bracket", "]"},
    {"button", "Keyboard", "Minus", "-"},
    {"button", "Keyboard", "Equal", "="},
    {"button", "Keyboard", "Comma", ","},
    {"button", "Keyboard", "Semicolon", ";"},
    {"button", "Keyboard", "Period", "."},
    {"button", "Keyboard", "Apostrophe", "'"},
    {"button", "Keyboard", "Slash", "/"},
    {"button", "Keyboard", "Backslash", "Backslash"},
    {"button", "Keyboard", "0", "0"},
    {"button", "Keyboard", "1", "1"},
    {"button", "Keyboard", "2", "2"},
    {"button", "Keyboard", "3", "3"},
    {"button", "Keyboard", "4", "4"},
    {"button", "Keyboard", "5", "5"},
    {"button", "Keyboard", "6", "6"},
    {"button", "Keyboard", "7", "7"},
    {"button", "Keyboard", "8", "8"},
    {"button", "Keyboard", "9", "9"},
    {"button", "Keyboard", "a", "a"},
    {"button", "Keyboard", "b", "b"},
    {"button", "Keyboard", "c", "c"},
    {"button", "Keyboard", "d", "d"},
    {"button", "Keyboard", "e", "e"},
    {"button", "Keyboard", "f", "f"},
    {"button", "Keyboard", "g", "g"},
    {"button", "Keyboard", "h", "h"},
    {"button", "Keyboard", "i", "i"},
    {"button", "Keyboard", "j", "j"},
    {"button", "Keyboard", "k", "k"},
    {"button", "Keyboard", "l", "l"},
    {"button", "Keyboard", "m", "m"},
    {"button", "Keyboard", "n", "n"},
    {"button", "Keyboard", "o", "o"},
    {"button", "Keyboard", "p", "p"},
    {"button", "Keyboard", "q", "q"},
    {"button", "Keyboard", "r", "r"},
    {"button", "Keyboard", "s", "s"},
    {"button", "Keyboard", "t", "t"},
    {"button", "Keyboard", "u", "u"},
    {"button", "Keyboard", "v", "v"},
    {"button", "Keyboard", "w", "w"},
    {"button", "Keyboard", "x", "x"},
    {"button", "Keyboard", "y", "y"},
    {"button", "Keyboard", "z", "z"},
    {"button", "Keyboard", "F1", "F1"},
    {"button", "Keyboard", "F2", "F2"},
    {"button", "Keyboard", "F3", "F3"},
    {"button", "Keyboard", "F4", "F4"},
    {"button", "Keyboard", "F5", "F5"},
    {"button", "Keyboard", "F6", "F6"},
    {"button", "Keyboard", "F7", "F7"},
    {"button", "Keyboard", "F8", "F8"},
    {"button", "Keyboard", "F9", "F9"},
    {"button", "Keyboard", "F10", "F10"},
    {"button", "Keyboard", "F11", "F11"},
    {"button", "Keyboard", "F12", "F12"},
    {"button", "Keyboard", "Insert", "key_ins"},
    {"button", "Keyboard", "Delete", "key_del"},
    {"button", "Keyboard", "Home", "key_home"},
    {"button", "Keyboard", "Page Up", "key_page_up"},
    {"button", "Keyboard", "Page Down", "key_page_down"},
    {"button", "Keyboard", "Tab", "Tab"},
    {"button", "Keyboard", "Break", "Pause"},
    {"trigger", "Keyboard", "Keypad Add", "key_increase_time"},
    {"trigger", "Keyboard", "Keypad Subtract", "key_decrease_time"},
    // Mouse
    {"button", "Mouse", "Left Button", "ctrl_mouse_left"},
    {"button", "Mouse", "Right Button", "ctrl_mouse_right"},
    {"button", "Mouse", "Middle Button", "ctrl_mouse_middle"},
    {"motion", "Mouse", "X Axis", "pre_move_cursor_x"},
    {"motion", "Mouse", "Y Axis", "pre_move_cursor_y"},
    {"motion", "Mouse", "Z Axis", "move_cursor_z"},
    {"position", "Mouse", "X Axis", "set_cursor_x"},
    {"position", "Mouse", "Y Axis", "set_cursor_y"},
    // Game controllers: the FireStorm's sticks match a wider pattern than its buttons and hat.
    // *WingMan Cordless Gamepad
    {"position", "*WingMan Cordless Gamepad", "X Axis", "ctrl_left_stick_x"},
    {"position", "*WingMan Cordless Gamepad", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*WingMan Cordless Gamepad", "Slider", "ctrl_right_stick_y"},
    {"position", "*WingMan Cordless Gamepad", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"button", "*WingMan Cordless Gamepad", "Button 0", "ctrl_action_1"},
    {"button", "*WingMan Cordless Gamepad", "Button 3", "ctrl_action_2"},
    {"button", "*WingMan Cordless Gamepad", "Button 4", "ctrl_action_3"},
    {"button", "*WingMan Cordless Gamepad", "Button 1", "ctrl_action_4"},
    {"button", "*WingMan Cordless Gamepad", "Button 6", "ctrl_trigger_L1"},
    {"button", "*WingMan Cordless Gamepad", "Button 7", "ctrl_trigger_R1"},
    {"position", "*WingMan Cordless Gamepad", "POV X Axis", "ctrl_pov_x"},
    {"position", "*WingMan Cordless Gamepad", "POV Y Axis", "ctrl_pov_y"},
    // *XBCD XBox Gamepad
    {"position", "*XBCD XBox Gamepad", "X Axis", "ctrl_left_stick_x"},
    {"position", "*XBCD XBox Gamepad", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*XBCD XBox Gamepad", "X Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*XBCD XBox Gamepad", "Y Rotation Axis", "ctrl_right_stick_y"},
    {"button", "*XBCD XBox Gamepad", "1", "ctrl_action_1"},
    {"button", "*XBCD XBox Gamepad", "3", "ctrl_action_2"},
    {"button", "*XBCD XBox Gamepad", "4", "ctrl_action_3"},
    {"button", "*XBCD XBox Gamepad", "2", "ctrl_action_4"},
    {"button", "*XBCD XBox Gamepad", "5", "ctrl_special_1"},
    {"button", "*XBCD XBox Gamepad", "6", "ctrl_special_2"},
    {"button", "*XBCD XBox Gamepad", "7", "ctrl_system_1"},
    {"button", "*XBCD XBox Gamepad", "8", "ctrl_system_2"},
    {"button", "*XBCD XBox Gamepad", "9", "ctrl_thumb_left"},
    {"button", "*XBCD XBox Gamepad", "10", "ctrl_thumb_right"},
    {"button", "*XBCD XBox Gamepad", "11", "ctrl_trigger_L1"},
    {"button", "*XBCD XBox Gamepad", "12", "ctrl_trigger_R1"},
    {"button", "*XBCD XBox Gamepad", "13", "ctrl_dir_up"},
    {"button", "*XBCD XBox Gamepad", "14", "ctrl_dir_right"},
    {"button", "*XBCD XBox Gamepad", "15", "ctrl_dir_down"},
    {"button", "*XBCD XBox Gamepad", "16", "ctrl_dir_left"},
    {"position", "*XBCD XBox Gamepad", "POV X Axis", "ctrl_pov_x"},
    {"position", "*XBCD XBox Gamepad", "POV Y Axis", "ctrl_pov_y"},
    // *Microsoft Xbox*
    {"position", "*Microsoft Xbox*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*Microsoft Xbox*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*Microsoft Xbox*", "X Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*Microsoft Xbox*", "Y Rotation Axis", "ctrl_right_stick_y"},
    {"button", "*Microsoft Xbox*", "Button 0", "ctrl_action_1"},
    {"button", "*Microsoft Xbox*", "Button 2", "ctrl_action_2"},
    {"button", "*Microsoft Xbox*", "Button 3", "ctrl_action_3"},
    {"button", "*Microsoft Xbox*", "Button 1", "ctrl_action_4"},
    {"button", "*Microsoft Xbox*", "Button 6", "ctrl_system_2"},
    {"button", "*Microsoft Xbox*", "Button 7", "ctrl_system_1"},
    {"button", "*Microsoft Xbox*", "Button 8", "ctrl_thumb_left"},
    {"button", "*Microsoft Xbox*", "Button 9", "ctrl_thumb_right"},
    {"button", "*Microsoft Xbox*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*Microsoft Xbox*", "Button 5", "ctrl_trigger_R1"},
    {"position", "*Microsoft Xbox*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*Microsoft Xbox*", "POV Y Axis", "ctrl_pov_y"},
    // *FireStorm*Dual Power 2*
    {"position", "*FireStorm*Dual Power 2*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*FireStorm*Dual Power 2*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*FireStorm*Dual Power 2*", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*FireStorm*Dual Power 2*", "Slider", "ctrl_right_stick_y"},
    // *FireStorm Dual Power 2*
    {"button", "*FireStorm Dual Power 2*", "Button 0", "ctrl_action_1"},
    {"button", "*FireStorm Dual Power 2*", "Button 1", "ctrl_action_2"},
    {"button", "*FireStorm Dual Power 2*", "Button 2", "ctrl_action_3"},
    {"button", "*FireStorm Dual Power 2*", "Button 3", "ctrl_action_4"},
    {"button", "*FireStorm Dual Power 2*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*FireStorm Dual Power 2*", "Button 6", "ctrl_trigger_R1"},
    {"position", "*FireStorm Dual Power 2*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*FireStorm Dual Power 2*", "POV Y Axis", "ctrl_pov_y"},
    // *:P880
    {"position", "*:P880", "X Axis", "ctrl_left_stick_x"},
    {"position", "*:P880", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*:P880", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*:P880", "Z Axis", "ctrl_right_stick_y"},
    {"button", "*:P880", "Button 2", "ctrl_action_1"},
    {"button", "*:P880", "Button 0", "ctrl_action_2"},
    {"button", "*:P880", "Button 1", "ctrl_action_3"},
    {"button", "*:P880", "Button 3", "ctrl_action_4"},
    {"button", "*:P880", "Button 6", "ctrl_trigger_L1"},
    {"button", "*:P880", "Button 7", "ctrl_trigger_R1"},
    {"button", "*:P880", "Button 8", "ctrl_thumb_left"},
    {"button", "*:P880", "Button 9", "ctrl_thumb_right"},
    {"button", "*:P880", "Button 5", "ctrl_special_1"},
    {"button", "*:P880", "Button 4", "ctrl_special_2"},
    {"button", "*:P880", "Button 10", "ctrl_system_1"},
    {"button", "*:P880", "Button 11", "ctrl_system_2"},
    {"position", "*:P880", "POV X Axis", "ctrl_pov_x"},
    {"position", "*:P880", "POV Y Axis", "ctrl_pov_y"},
    // *:AIRFLO*
    {"position", "*:AIRFLO*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*:AIRFLO*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*:AIRFLO*", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*:AIRFLO*", "Z Axis", "ctrl_right_stick_y"},
    {"button", "*:AIRFLO*", "Button 0", "ctrl_action_1"},
    {"button", "*:AIRFLO*", "Button 2", "ctrl_action_2"},
    {"button", "*:AIRFLO*", "Button 3", "ctrl_action_3"},
    {"button", "*:AIRFLO*", "Button 1", "ctrl_action_4"},
    {"button", "*:AIRFLO*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*:AIRFLO*", "Button 6", "ctrl_trigger_L1"},
    {"button", "*:AIRFLO*", "Button 5", "ctrl_trigger_R1"},
    {"button", "*:AIRFLO*", "Button 7", "ctrl_trigger_R1"},
    {"button", "*:AIRFLO*", "Button 11", "ctrl_thumb_left"},
    {"button", "*:AIRFLO*", "Button 12", "ctrl_thumb_right"},
    {"button", "*:AIRFLO*", "Button 5", "ctrl_special_1"},
    {"button", "*:AIRFLO*", "Button 4", "ctrl_special_2"},
    {"button", "*:AIRFLO*", "Button 9", "ctrl_system_1"},
    {"button", "*:AIRFLO*", "Button 10", "ctrl_system_1"},
    {"button", "*:AIRFLO*", "Button 8", "ctrl_system_2"},
    {"position", "*:AIRFLO*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*:AIRFLO*", "POV Y Axis", "ctrl_pov_y"},
    // *Thrustmaster*Upad
    {"position", "*Thrustmaster*Upad", "X Axis", "ctrl_left_stick_x"},
    {"position", "*Thrustmaster*Upad", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*Thrustmaster*Upad", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*Thrustmaster*Upad", "Slider", "ctrl_right_stick_y"},
    {"button", "*Thrustmaster*Upad", "Button 0", "ctrl_action_1"},
    {"button", "*Thrustmaster*Upad", "Button 1", "ctrl_action_2"},
    {"button", "*Thrustmaster*Upad", "Button 3", "ctrl_action_3"},
    {"button", "*Thrustmaster*Upad", "Button 2", "ctrl_action_4"},
    {"button", "*Thrustmaster*Upad", "Button 5", "ctrl_trigger_L1"},
    {"button", "*Thrustmaster*Upad", "Button 7", "ctrl_trigger_R1"},
    {"button", "*Thrustmaster*Upad", "Button 10", "ctrl_thumb_left"},
    {"button", "*Thrustmaster*Upad", "Button 11", "ctrl_thumb_right"},
    {"button", "*Thrustmaster*Upad", "Button 6", "ctrl_special_1"},
    {"button", "*Thrustmaster*Upad", "Button 4", "ctrl_special_2"},
    {"button", "*Thrustmaster*Upad", "Button 9", "ctrl_system_1"},
    {"button", "*Thrustmaster*Upad", "Button 8", "ctrl_system_2"},
    {"position", "*Thrustmaster*Upad", "POV X Axis", "ctrl_pov_x"},
    {"position", "*Thrustmaster*Upad", "POV Y Axis", "ctrl_pov_y"},
    // *Saitek P3000*
    {"position", "*Saitek P3000*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*Saitek P3000*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*Saitek P3000*", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*Saitek P3000*", "Slider", "ctrl_right_stick_y"},
    {"button", "*Saitek P3000*", "Button 2", "ctrl_action_1"},
    {"button", "*Saitek P3000*", "Button 0", "ctrl_action_2"},
    {"button", "*Saitek P3000*", "Button 1", "ctrl_action_3"},
    {"button", "*Saitek P3000*", "Button 3", "ctrl_action_4"},
    {"button", "*Saitek P3000*", "Button 6", "ctrl_trigger_L1"},
    {"button", "*Saitek P3000*", "Button 7", "ctrl_trigger_R1"},
    {"button", "*Saitek P3000*", "Button 8", "ctrl_thumb_left"},
    {"button", "*Saitek P3000*", "Button 9", "ctrl_thumb_right"},
    {"button", "*Saitek P3000*", "Button 5", "ctrl_special_1"},
    {"button", "*Saitek P3000*", "Button 4", "ctrl_special_2"},
    {"button", "*Saitek P3000*", "Button 10", "ctrl_system_1"},
    {"button", "*Saitek P3000*", "Button 12", "ctrl_system_2"},
    {"position", "*Saitek P3000*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*Saitek P3000*", "POV Y Axis", "ctrl_pov_y"},
    // *:NYKO AirFlo*
    {"position", "*:NYKO AirFlo*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*:NYKO AirFlo*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*:NYKO AirFlo*", "Z Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*:NYKO AirFlo*", "Z Axis", "ctrl_right_stick_y"},
    {"button", "*:NYKO AirFlo*", "Button 0", "ctrl_action_1"},
    {"button", "*:NYKO AirFlo*", "Button 2", "ctrl_action_2"},
    {"button", "*:NYKO AirFlo*", "Button 3", "ctrl_action_3"},
    {"button", "*:NYKO AirFlo*", "Button 1", "ctrl_action_4"},
    {"button", "*:NYKO AirFlo*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*:NYKO AirFlo*", "Button 6", "ctrl_trigger_L1"},
    {"button", "*:NYKO AirFlo*", "Button 5", "ctrl_trigger_R1"},
    {"button", "*:NYKO AirFlo*", "Button 7", "ctrl_trigger_R1"},
    {"button", "*:NYKO AirFlo*", "Button 11", "ctrl_thumb_left"},
    {"button", "*:NYKO AirFlo*", "Button 12", "ctrl_thumb_right"},
    {"button", "*:NYKO AirFlo*", "Button 5", "ctrl_special_1"},
    {"button", "*:NYKO AirFlo*", "Button 4", "ctrl_special_2"},
    {"button", "*:NYKO AirFlo*", "Button 9", "ctrl_system_1"},
    {"button", "*:NYKO AirFlo*", "Button 10", "ctrl_system_1"},
    {"button", "*:NYKO AirFlo*", "Button 8", "ctrl_system_2"},
    {"position", "*:NYKO AirFlo*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*:NYKO AirFlo*", "POV Y Axis", "ctrl_pov_y"},
    // *XBOX 360 For Windows*
    {"position", "*XBOX 360 For Windows*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*XBOX 360 For Windows*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*XBOX 360 For Windows*", "X Rotation Axis", "ctrl_right_stick_x"},
    {"position", "*XBOX 360 For Windows*", "Y Rotation Axis", "ctrl_right_stick_y"},
    {"button", "*XBOX 360 For Windows*", "Button 0", "ctrl_action_1"},
    {"button", "*XBOX 360 For Windows*", "Button 2", "ctrl_action_2"},
    {"button", "*XBOX 360 For Windows*", "Button 3", "ctrl_action_3"},
    {"button", "*XBOX 360 For Windows*", "Button 1", "ctrl_action_4"},
    {"button", "*XBOX 360 For Windows*", "Button 6", "ctrl_system_2"},
    {"button", "*XBOX 360 For Windows*", "Button 7", "ctrl_system_1"},
    {"button", "*XBOX 360 For Windows*", "Button 8", "ctrl_thumb_left"},
    {"button", "*XBOX 360 For Windows*", "Button 9", "ctrl_thumb_right"},
    {"button", "*XBOX 360 For Windows*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*XBOX 360 For Windows*", "Button 5", "ctrl_trigger_R1"},
    {"position", "*XBOX 360 For Windows*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*XBOX 360 For Windows*", "POV Y Axis", "ctrl_pov_y"},
    // *:Logitech*
    {"position", "*:Logitech*", "X Axis", "ctrl_left_stick_x"},
    {"position", "*:Logitech*", "Y Axis", "ctrl_left_stick_y"},
    {"position", "*:Logitech*", "Z Axis", "ctrl_right_stick_x"},
    {"position", "*:Logitech*", "Z Rotation Axis", "ctrl_right_stick_y"},
    {"button", "*:Logitech*", "Button 1", "ctrl_action_1"},
    {"button", "*:Logitech*", "Button 0", "ctrl_action_2"},
    {"button", "*:Logitech*", "Button 3", "ctrl_action_3"},
    {"button", "*:Logitech*", "Button 2", "ctrl_action_4"},
    {"button", "*:Logitech*", "Button 9", "ctrl_system_1"},
    {"button", "*:Logitech*", "Button 8", "ctrl_system_2"},
    {"button", "*:Logitech*", "Button 4", "ctrl_trigger_L1"},
    {"button", "*:Logitech*", "Button 6", "ctrl_trigger_L1"},
    {"button", "*:Logitech*", "Button 5", "ctrl_trigger_R1"},
    {"button", "*:Logitech*", "Button 7", "ctrl_trigger_R1"},
    {"button", "*:Logitech*", "Button 10", "ctrl_thumb_left"},
    {"button", "*:Logitech*", "Button 11", "ctrl_thumb_right"},
    {"position", "*:Logitech*", "POV X Axis", "ctrl_pov_x"},
    {"position", "*:Logitech*", "POV Y Axis", "ctrl_pov_y"},
};
// clang-format on

/// One setting of a sub-chunk: a name and an int, a float or a string.
struct Setting {
    // Tells Fill which of i, f and s carries the value; the other two hold zero or null and are
    // not read.
    enum class Kind { Int, Float, Str };

    // The three makers fill the struct by position, so their values must follow the declaration
    // order name, kind, i, f, s. Int("width", 720) becomes {"width", Kind::Int, 720, 0, nullptr}.
    static Setting Int(const char* name, int value) { return {name, Kind::Int, value, 0, nullptr}; }
    // The maker that is called decides the stored type, not the look of the number:
    // Float("texscale", 1.0f) ends in QlmField_SetFloat, whereas Int("texscale", 1) would end in
    // QlmField_SetInt.
    static Setting Float(const char* name, float value) { return {name, Kind::Float, 0, value, nullptr}; }
    static Setting Str(const char* name, const char* value) { return {name, Kind::Str, 0, 0, value}; }

    // Key of the field inside its chunk. Fill looks it up before adding, so a name repeated within
    // one chunk leads back to the same field, and the later value is the one that stays.
    const char* name;
    Kind kind;
    int i;
    float f;
    // Borrowed, not owned: the text must live at least until Fill has read it. The builders pass
    // string literals, which last for the whole run.
    const char* s;
};

// The string counterpart of QlmField_SetInt and QlmField_SetFloat, used by Fill so that all three
// kinds leave a field with a single value.
void SetStr(v3d_CUtilQlmField* field, const char* value) {
    // Cleared first because PushBack appends: a field already holding "a" and set to "b" would
    // otherwise end up with both strings.
    QlmField_Clear(field);
    field->m_Strs.PushBack(value);
}

// Attaches a finished sub-chunk under a name, the step that turns flat chunks into a tree. The
// parent is only borrowed, while the sub-chunk comes in by value, so a builder's result or a
// pointer the caller gives up can be passed straight on.
void Set(v3d_CUtilQlmChunk* chunk, const char* name, v3d_CUtilQlmChunkPtr sub) {
    // The field is looked up by name, so a second call with the same name addresses the same field
    // and does not add another. That makes this unsuitable for lists with repeated names, which
    // Mapping builds by hand.
    QlmField_SetChunk(QlmChunk_GetOrAddField(chunk, name), std::move(sub));
}

/// Each setting found by name or appended, then given its one value.
void Fill(v3d_CUtilQlmChunk* chunk, std::initializer_list<Setting> settings) {
    for (const Setting& setting : settings) {
        // The chunk may already have fields. Gfx and Info depend on that: they attach a sub-chunk
        // first and add their plain values to the same chunk afterwards.
        v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(chunk, setting.name);
        // There is no default branch, so a new Kind needs a case of its own here; without one the
        // field would be added but never receive the setting's value.
        switch (setting.kind) {
            case Setting::Kind::Int: QlmField_SetInt(field, setting.i); break;
            case Setting::Kind::Float: QlmField_SetFloat(field, setting.f); break;
            case Setting::Kind::Str: SetStr(field, setting.s); break;
        }
    }
}

// Makes a new chunk of plain values, ready to be returned or given to Set. With distinct names the
// fields stand in the order of the list, since each lookup in the fresh chunk finds nothing and
// appends.
v3d_CUtilQlmChunkPtr Chunk(std::initializer_list<Setting> settings) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    // Fill works through the raw pointer while the local smart pointer keeps the chunk alive.
    Fill(chunk.Get(), settings);
    return chunk;
}

// Pairs a "type" string with a nested "param" chunk, a shape that returns in Gfx and in the driver
// chunk of Input. The level is part of a value's address: the caption is at context/param/caption,
// not at context/caption.
v3d_CUtilQlmChunkPtr Context() {
    v3d_CUtilQlmChunkPtr context = Chunk({Setting::Str("type", "drv_winctx.ctx")});
    // The screenshot pattern is a relative path and is stored as plain text, with its "#"
    // characters untouched; nothing is created on disk here.
    Set(context.Get(), "param",
        Chunk({Setting::Str("caption", "Velmora"), Setting::Str("screenshot_filepattern", "screenshot/shot####.bmp")}));
    return context;
}

// Supplies gfx/param, one level below the values that Gfx sets itself. The integers are 0 except
// for the three push buffer numbers, of which the first, 2097152, is 8 times the second, 262144.
v3d_CUtilQlmChunkPtr Direct3DSettings() {
    // Each name is the key its value is stored under, so changing a letter, even in
    // "tripple_buffering", makes a different field. The entry "req_vert_shad_ver" is text, "1x1",
    // and therefore goes in through Str.
    return Chunk({
        Setting::Int("log_dx_calls", 0),
        Setting::Int("ref_driver", 0),
        Setting::Int("alphakey_workaround", 0),
        Setting::Int("tripple_buffering", 0),
        Setting::Int("force_sw_vertexbuf", 0),
        Setting::Int("force_hw_vertexbuf", 0),
        Setting::Int("pure_device", 0),
        Setting::Int("disable_fpu_preserve", 0),
        Setting::Int("no_dynamic_vertexbuf", 0),
        Setting::Int("use_draw_indexed_primitive_up", 0),
        Setting::Str("req_vert_shad_ver", "1x1"),
        Setting::Int("faked_fullscreen", 0),
        Setting::Int("push_buffer_size", 2097152),
        Setting::Int("push_buffer_kickoff_size", 262144),
        Setting::Int("push_buffer_index_size_limit", 2560),
    });
}

// Assembles the graphics section in three steps, which also sets the field order: type, then
// param, then the plain values from device to reportfullscr. Driver settings and display mode stay
// on separate levels, so the width is at gfx/width while pure_device is at gfx/param/pure_device.
v3d_CUtilQlmChunkPtr Gfx() {
    v3d_CUtilQlmChunkPtr gfx = Chunk({Setting::Str("type", "drv_d3d.gfxmgr")});
    // Attached before the remaining values are filled in, which places "param" directly after
    // "type".
    Set(gfx.Get(), "param", Direct3DSettings());
    // None of these names is "type" or "param", so this pass adds fields and leaves the first two
    // as they are. The mode is 720 by 480 at depth 32 with fullscreen set to 1, and the other
    // integers are 0.
    Fill(gfx.Get(), {
                        Setting::Str("device", ""),
                        Setting::Int("width", 720),
                        Setting::Int("height", 480),
                        Setting::Int("depth", 32),
                        Setting::Int("frequency", 0),
                        Setting::Int("fullscreen", 1),
                        Setting::Int("nostencil", 0),
                        Setting::Int("nobatchobj", 0),
                        Setting::Int("reportinfo", 0),
                        Setting::Int("quality", 0),
                        Setting::Int("software", 0),
                        Setting::Int("singlebuffer", 0),
                        Setting::Int("synch", 0),
                        Setting::Int("noextensions", 0),
                        Setting::Int("wire", 0),
                        Setting::Int("reportfullscr", 0),
                    });
    return gfx;
}

// Shared by the sections proj_display and proj_world, which differ only in their openings. Both
// callers keep the vertical opening at about three quarters of the horizontal one: 0.75 / 1.0 =
// 0.75 and 0.629 / 0.839 = 0.7497. Nothing here derives that ratio, so a change to one opening
// needs a matching change to the other if the ratio is to stay.
v3d_CUtilQlmChunkPtr Projection(float openX, float openY) {
    // The centre is the same 0, 0 for both projections and is stored as floats like the openings.
    return Chunk({Setting::Float("open_x", openX), Setting::Float("open_y", openY), Setting::Float("center_x", 0.0f),
                  Setting::Float("center_y", 0.0f)});
}

// Starts with every integer switch at 0 except wiredepthtest and fillwire. Those two are 1
// although meshwire, boundwire and collwire are 0, so turning on one of the three later finds the
// other two settings already in place.
v3d_CUtilQlmChunkPtr Viewport() {
    // The three sizes in pixels are floats and the switches are integers; 5.0f has to go through
    // Float to be stored as a float, since Int would take a whole number only.
    return Chunk({
        Setting::Float("render_cull_pix", 0.0f),
        Setting::Float("render_mesh_pix", 5.0f),
        Setting::Float("visib_mesh_pix", 5.0f),
        Setting::Int("visibtest", 0),
        Setting::Int("strictvisib", 0),
        Setting::Int("meshwire", 0),
        Setting::Int("boundwire", 0),
        Setting::Int("collwire", 0),
        Setting::Int("loginstnames", 0),
        Setting::Int("wiredepthtest", 1),
        Setting::Int("fillwire", 1),
        Setting::Int("hide", 0),
    });
}

// Makes the view section: four plain values and, last, a nested chunk for user parameters.
v3d_CUtilQlmChunkPtr View() {
    v3d_CUtilQlmChunkPtr view = Chunk({
        Setting::Float("texscale", 1.0f),
        Setting::Int("texcompress", 0),
        Setting::Float("cursor_hit_pix", 10.0f),
        Setting::Str("gfxmodepat", "*"),
    });
    // The sub-chunk is empty on purpose of structure only: the field "userparam" exists and holds
    // a chunk, so the tree has this node although there is no value below it.
    Set(view.Get(), "userparam", QlmChunk_New());
    return view;
}

// Makes the section of the information switches, all of them 0, with the paint measures in a chunk
// of their own. The one number on this level that is not 0 is msg_limit, at 4.
v3d_CUtilQlmChunkPtr Info() {
    v3d_CUtilQlmChunkPtr info = QlmChunk_New();
    // Comes before the plain values, so "paint" is the first field of the section. Offsets and
    // character sizes are all stored as 0.0f.
    Set(info.Get(), "paint",
        Chunk({Setting::Float("offs_x_pix", 0.0f), Setting::Float("offs_y_pix", 0.0f),
               Setting::Float("char_size_x_pix", 0.0f), Setting::Float("char_size_y_pix", 0.0f)}));
    // Adds to the chunk that already holds "paint"; no name here equals it, so the nested chunk
    // stays attached.
    Fill(info.Get(), {
                         Setting::Int("general", 0),
                         Setting::Int("frametime", 0),
                         Setting::Int("mem", 0),
                         Setting::Int("viewport", 0),
                         Setting::Int("gfxbase", 0),
                         Setting::Int("gfxstat", 0),
                         Setting::Int("cursorcoord", 0),
                         Setting::Int("clientmotion", 0),
                         Setting::Int("msg", 0),
                         Setting::Str("frametime_logfile", ""),
                         Setting::Int("msg_limit", 4),
                         Setting::Int("msg_alsoinfo", 0),
                     });
    return info;
}

// Builds three levels from the inside out: the driver's param chunk goes into the driver chunk,
// and that goes into the input section. The smoothing and dead zone values belong to the top
// level, so the dead zone of 0.1 is at input/deadzone, while the thread period of 0.1 is at
// input/driverlist/param/thread_period.
v3d_CUtilQlmChunkPtr Input() {
    v3d_CUtilQlmChunkPtr input = Chunk(
        {Setting::Float("smooth_move", 0.0f), Setting::Float("smooth_rot", 0.0f), Setting::Float("deadzone", 0.1f)});
    // Despite the plural name this is a single driver chunk with its own pattern, type and param,
    // attached directly as the value of "driverlist". It needs a variable because Set must still
    // add "param" to it.
    v3d_CUtilQlmChunkPtr drivers =
        Chunk({Setting::Str("ctx_pattern", "application"), Setting::Str("type", "drv_dinput.inputmgr")});
    // Has to happen while drivers still owns its chunk, that is before the move below.
    Set(drivers.Get(), "param",
        Chunk({Setting::Int("no_keyboard_mouse", 0), Setting::Int("ignore_di_errors", 0),
               Setting::Int("attached_only", 0), Setting::Float("reset_time_limit", 1.0f),
               Setting::Float("thread_period", 0.1f)}));
    // The pointer is given away here, so drivers must not be used after this line.
    Set(input.Get(), "driverlist", std::move(drivers));
    return input;
}

// Turns the binding table into fields, one per row and in table order. The row for Escape becomes
// a field named "button" with the strings "Keyboard", "Escape", "Escape". Rows may share a device
// and event: on "*:AIRFLO*" the event "Button 4" stands for both ctrl_trigger_L1 and
// ctrl_special_2, and both rows are kept.
v3d_CUtilQlmChunkPtr Mapping() {
    v3d_CUtilQlmChunkPtr mapping = QlmChunk_New();
    // The number of fields is known beforehand, one per row, so room for all is requested once.
    // The cast is there because std::size gives an unsigned size_t while the count is passed as an
    // int.
    mapping->m_Fields.SetCapacity(static_cast<int>(std::size(kBindings)));
    for (const v3d_AppBinding& binding : kBindings) {
        // Created directly and not through QlmChunk_GetOrAddField, since the name is only the kind
        // of binding. A lookup by name would find the first "button" again for every later one and
        // reduce the table to one field each for button, trigger, motion and position.
        v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
        field->m_Name = binding.kind;
        // The strings carry no names of their own, so their position gives the meaning: device,
        // event, command. Changing the order of these three calls would change what each entry
        // says.
        field->m_Strs.PushBack(binding.device);
        field->m_Strs.PushBack(binding.event);
        field->m_Strs.PushBack(binding.command);
        // Ownership moves into the chunk; the loop makes a new field for the next row.
        mapping->m_Fields.PushBack(std::move(field));
    }
    return mapping;
}

}  // namespace

// Gives direct access to the rows for callers that do not want to walk the tree. Changes made to a
// built configuration do not show up here.
std::span<const v3d_AppBinding> App_DefaultBindings() {
    // The span refers to the table itself, which is a constant with static lifetime, so it stays
    // valid for the whole run and nothing is copied.
    return kBindings;
}

// Each call builds a new tree, so a caller can alter its result without affecting a later call.
// Every section name is used once, which matters because Set looks fields up by name and a
// repeated one would not add a section.
v3d_CUtilQlmChunkPtr App_BuildDefaultConfig() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    Set(root.Get(), "context", Context());
    // This section and "log" are only two integers each, so they are made in place without a
    // builder.
    Set(root.Get(), "image", Chunk({Setting::Int("simtime", 0), Setting::Int("nointerp", 0)}));
    Set(root.Get(), "gfx", Gfx());
    // The two projections come from the same builder; the display one has the wider opening, 1.0
    // by 0.75 against 0.839 by 0.629.
    Set(root.Get(), "proj_display", Projection(1.0f, 0.75f));
    Set(root.Get(), "proj_world", Projection(0.839f, 0.629f));
    Set(root.Get(), "viewport", Viewport());
    Set(root.Get(), "view", View());
    Set(root.Get(), "log", Chunk({Setting::Int("evtmgr", 0), Setting::Int("stat", 0)}));
    Set(root.Get(), "info", Info());
    Set(root.Get(), "input", Input());
    // The only section whose fields must be read as a sequence: looking up "button" by name cannot
    // tell its many rows apart.
    Set(root.Get(), "mapping", Mapping());
    return root;
}
