/*
 * Answers the fonts' questions about bound inputs from the command converter: first which input an
 * action has, then how that input is drawn.
 */
#include "game/frontend/input_display.h"

#include "game/input/cmd_converter.h"
#include "game/input/key_names.h"

using input::CmdConverter;

namespace frontend {

// Leaves the output untouched when it returns false, as for an unknown action or a negative index.
bool ConverterInputDisplay::GetBoundInput(std::string_view command, int index, v3d_CUtilStr& input) {
    const int action = CmdConverter::FindAction(command);
    if (action < 0 || index < 0) return false;
    int bound = 0;
    for (const v3d_CUtilPtr<CmdConverter::InputEntry>& entry : CmdConverter::GetInstance()->GetAction(action).entries) {
        if (!entry || entry->input.IsEmpty()) continue;
        // The index counts bound entries. With entries empty, A, B, index 1 skips the empty one
        // and gives B.
        if (bound++ == index) {
            input = entry->input;
            return true;
        }
    }
    return false;
}

gui::InputDisplayItem ConverterInputDisplay::GetItem(const v3d_CUtilStr& input) {
    gui::InputDisplayItem item;
    const CmdConverter::InputIcon* icon = CmdConverter::GetInstance()->GetInputIcon(true, input, 0);
    if (icon == nullptr) return item;
    // A sheet takes precedence over a number; with neither, the key's name is used.
    if (icon->sheet != nullptr) {
        item.kind = gui::InputDisplayItem::Kind::Icon;
        item.texture = gui::GetPainter().LoadTexture(v3d_CUtilStr(icon->sheet));
        item.uv = {icon->u0, icon->v0, icon->u1, icon->v1};
    } else if (icon->iconNumber != 0) {
        item.kind = gui::InputDisplayItem::Kind::GuiText;
        item.guiText = icon->iconNumber;
    } else {
        item.kind = gui::InputDisplayItem::Kind::KeyName;
        item.keyName = input::KeyNames_GetDisplayName(input.View());
    }
    return item;
}

// Calling it again sets the same static object.
void InputDisplay_Connect() {
    static ConverterInputDisplay display;  // process-wide: stateless, the port's server for the run
    base::GamePort<gui::InputDisplay>::Set(&display);
}

}  // namespace frontend
