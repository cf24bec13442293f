/// How the interface's texts show inputs: the markup "{input:action}" and "{state:input}" of the fonts
/// (game/gui/font.h) asks this display, which answers from the command converter's bindings of the
/// moment and its icon tables (game/input/cmd_converter.h), so a text always shows the key bound now.
///
/// An action's inputs are the inputs of its binding entries, in their order; an unbound entry is
/// skipped. An input shows as its icon where its table row has a sheet, as the interface text of its
/// row's number where it has one, and otherwise by its key's name in the player's keyboard layout
/// (game/input/key_names.h). Which table is searched follows the "controller" preference; an input the
/// table lacks shows nothing. `InputDisplay_Connect` makes it the fonts' input display. Main thread only.
#pragma once

#include "game/gui/gui_ports.h"

namespace frontend {

class ConverterInputDisplay final : public gui::InputDisplay {
public:
    bool GetBoundInput(std::string_view command, int index, v3d_CUtilStr& input) override;
    gui::InputDisplayItem GetItem(const v3d_CUtilStr& input) override;
};

void InputDisplay_Connect();

}  // namespace frontend
