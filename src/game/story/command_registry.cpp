/*
 * Keeps the fixed list of script command types and builds a command object from a type's name. A
 * name's position in the list is its type index, which also selects its factory; a second, sorted
 * list of indexes makes the lookup by name a binary search. Command groups fill in factories
 * through Register, and Create then uses them. A listed type without a factory becomes a command
 * that just passes control on, so a script using it can still run.
 */
#include "game/story/command_registry.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "game/base/singletons.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

// The position is the type's index, so the order need not be alphabetical. The number of names
// must equal kTypeCount: too many do not compile, and too few leave null entries that the
// constructor would read as strings.
constexpr std::array<const char*, ScriptCommandRegistry::kTypeCount> kTypeNames = {
    "start",
    "end",
    "noop",
    "delay",
    "die",
    "displaytextaction",
    "test",
    "enablepos",
    "moveto",
    "walkto",
    "rigidpath",
    "rigidinteractivepath",
    "reachto",
    "lookat",
    "changecamera",
    "lockactivecamera",
    "camera_lookat",
    "setmainchar",
    "start_sound",
    "stop_sound",
    "mute_sound",
    "hacking",
    "lockpick",
    "binkoperate",
    "set_sound_volume",
    "checksensor",
    "camerashaker",
    "checkdistance",
    "checkvisibility",
    "checkvisibility2",
    "error",
    "modifymode",
    "choicelist",
    "playspeech",
    "checkpoint",
    "frontend",
    "start_conversation",
    "stop_conversation",
    "checkmetastate",
    "setmetastate",
    "animreset",
    "turntowards",
    "sethealth",
    "checkattackresult",
    "checkbool",
    "checkintless",
    "addjournalentry",
    "addmessageentry",
    "checkintequals",
    "setbool",
    "setint",
    "addint",
    "changeclothes",
    "startcombat",
    "setcombattarget",
    "singleaction",
    "checkmode",
    "play_sound_once",
    "changelocation",
    "setresult",
    "dispatch",
    "linkpos",
    "avataraction",
    "startanimationchoice",
    "syncstartanimation",
    "waitanimation",
    "checkcriteria",
    "set_camerapath_position",
    "camera_fov",
    "fork",
    "startscript",
    "stopscript",
    "set_light_color",
    "set_light_multiplier",
    "override_event",
    "set_floor_material",
    "checkmainchar",
    "checkjoypad",
    "storecamera",
    "restorecamera",
    "checknearfocus",
    "fadeinsplash",
    "fadeoutsplash",
    "set_reverb_type",
    "set_soundmufflervolume_params",
    "hasinvitem",
    "invitemselected",
    "setchapter",
    "checkchapter",
    "setcurrentweapon",
    "checkhealthbelow",
    "setalignment",
    "motioninputlock",
    "cachelocation",
    "applymovement",
    "randombranch",
    "lookatneartoggle",
    "randomwait",
    "start_speedtrail",
    "modifyfsfilter",
    "modifydeltatime",
    "setalphavalue",
    "waitforskip",
    "stopwalk",
    "stopreach",
    "setstateandwait",
    "setstateandbranch",
    "pushstateandwait",
    "popstateandwait",
    "ifstate",
    "waitforstate",
    "modifyactioncamera",
    "wind",
    "show_tutor",
    "hide_tutor",
    "waitfornocombat",
    "patrol",
    "ifinput",
    "setretargeting",
};

}  // namespace

// Sorts indexes, not names, so that the positions in kTypeNames stay valid. "addint" sorts first,
// for example, so the first sorted entry is its index, 51.
ScriptCommandRegistry::ScriptCommandRegistry() {
    std::iota(m_sorted.begin(), m_sorted.end(), short{0});
    std::sort(m_sorted.begin(), m_sorted.end(), [](short a, short b) {
        return std::string_view(kTypeNames[static_cast<std::size_t>(a)]) <
               std::string_view(kTypeNames[static_cast<std::size_t>(b)]);
    });
}

// One shared instance, so that factories registered by one group are seen by later calls to
// Create.
ScriptCommandRegistry& ScriptCommandRegistry::Get() {
    return *base::GameSingleton<ScriptCommandRegistry>::Get();
}

// The names come in index order, matching what FindType returns.
std::span<const char* const, ScriptCommandRegistry::kTypeCount> ScriptCommandRegistry::TypeNames() noexcept {
    return kTypeNames;
}

// Returns the type's index, or -1; "die" gives 4. The match is exact and case-sensitive, and the
// search relies on the same ordering as the constructor's sort.
int ScriptCommandRegistry::FindType(std::string_view type) const noexcept {
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), type, [](short i, std::string_view name) {
        return std::string_view(kTypeNames[static_cast<std::size_t>(i)]) < name;
    });
    // lower_bound finds the first name not less than the one sought, which may be a different name
    // or the end, so both are checked.
    if (at == m_sorted.end() || std::string_view(kTypeNames[static_cast<std::size_t>(*at)]) != type) return -1;
    return *at;
}

// Registering a type again replaces its factory. Rows before one that throws stay registered.
void ScriptCommandRegistry::Register(std::span<const ScriptCommandRow> rows) {
    for (const ScriptCommandRow& row : rows) {
        const int at = FindType(row.type);
        // A bad row is a mistake in the program's own tables, not in a script, hence an exception.
        if (at < 0) throw std::logic_error(std::string("not a script command type: ") + row.type);
        m_factories[static_cast<std::size_t>(at)] = row.make;
    }
}

// Sets kind on every path, so the caller can tell an unknown name (null result) from a listed type
// with no factory, which still yields a usable command.
std::unique_ptr<ScriptCommandBase> ScriptCommandRegistry::Create(std::string_view type, TypeKind& kind) const {
    const int at = FindType(type);
    if (at < 0) {
        kind = TypeKind::Unknown;
        return nullptr;
    }
    if (ScriptCommandFactory make = m_factories[static_cast<std::size_t>(at)]) {
        kind = TypeKind::Built;
        return make();
    }
    kind = TypeKind::Unbuilt;
    return std::make_unique<ContinuationOnlyCommand>();
}

// Reads just "next", so a type with other continuations, such as "next_true", does not follow
// those while it has no factory.
void ContinuationOnlyCommand::Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) {
    m_next = ReadIdentityField(fields, "next", false);
}

world::Identity ContinuationOnlyCommand::Execute(Context&, float) {
    return m_next;
}

}  // namespace story
