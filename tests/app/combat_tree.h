// Fighters for the real program's trees: the sample's guard (sample/init/data/config/client/world/
// guard.cdr) made again under other names, sides and places, as the combat tests and the frame
// benchmark build their levels. Each fighter is an extern of its own file with its own figure's tree.
#pragma once

#include <cmath>
#include <string>

namespace combat_tree {

inline constexpr const char* kGuardCdr = "data/config/client/world/guard.cdr";

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The tree of a figure of the sample at (x, y) facing the heading (radians from +y towards -x).
inline std::string FigureTree(const std::string& node, float x, float y, float heading) {
    return "format \"vorak3d_std_inst_3x0\"\ndata { root { name \"" + node +
           "\" model \"figure\" shader \"figure\" transl " + std::to_string(x) + " " + std::to_string(y) +
           " 0.0 quat 0.0 0.0 " + std::to_string(std::sin(heading / 2)) + " " + std::to_string(std::cos(heading / 2)) +
           " } }\n";
}

/// The guard's file for a fighter whose actors begin with who + "_", its figure node named who, its
/// tree in tree, of the character id (and the name id after it), the side and the driver given.
inline std::string FighterCdr(const std::string& guard, const std::string& who, const std::string& tree, int id,
                              const char* alignment, bool npc) {
    std::string text = ReplaceAll(ReplaceAll(guard, "guard_", who + "_"), "\"guard\"", "\"" + who + "\"");
    text = ReplaceAll(text, "data/config/client/world/guard.tre", tree);
    text = ReplaceAll(text, "id 731004", "id " + std::to_string(id));
    text = ReplaceAll(text, "name_id 731103", "name_id " + std::to_string(id + 1));
    text = ReplaceAll(text, "alignment \"foe\"", std::string("alignment \"") + alignment + "\"");
    return ReplaceAll(text, "npc 1", npc ? "npc 1" : "npc 0");
}

/// The extern that includes a fighter's file.
inline std::string FighterExtern(const std::string& who, const std::string& file) {
    return "  { type \"mod_core.extern\" param { name \"" + who + "_ext\" res \"" + file + "\" } }\n";
}

}  // namespace combat_tree
