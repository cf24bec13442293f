/// The data of a conversation (`conv`): choice lists of choices the player can be offered; a choice
/// leads to one of its action records, which plays a cut-scene (speech lines, scripts, camera changes,
/// character states, variable changes, waits and sounds) and then ends the conversation or goes on to
/// another choice list. Read once from the conversation's "choicelists" (conversation.h shows the
/// layout) and owned by it; what changes while playing is kept in the game variables.
///
/// Which choices are offered: a choice's condition ("always", "if Keyword", "if Script", "if Boolean",
/// "if NOT Boolean", "if Chapter in range"; other texts are "always") must hold and one of its records
/// must be enabled: a record that does not "exhaust" always is, an exhaustible one while its game bool
/// "action_enabled" is true. Which record a choice plays: "circular" walks the records from the one
/// after the last played (the game int under the choice's id; a value that is no record starts at the
/// first) to the first enabled one; "random" picks an enabled one by the calendar second. Playing a
/// record sets its "enable_keywords" bools, uses up an exhaustible record and advances the choice's int.
///
/// Faults in the data are reported by the field extractor at their position and survived: unknown
/// fields of lists, choices, records and cut-scene chunks; an "actiontype" outside 0 to 6 ends the
/// reading of that cut-scene's actions. An action whose key identity is negative (or a wait of at most
/// 0.001 s) is left out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/story/interval_set.h"
#include "game/world/identity.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CUtilMsgHandler;

namespace story {

namespace conv {

/// One step of a cut-scene. Actions report missing objects through the object manager and otherwise
/// do nothing; they look their objects up each time, so an object that goes away is simply absent.
class CutSceneAction {
public:
    virtual ~CutSceneAction() = default;
    virtual void Start() = 0;
    virtual void Stop() {}
    virtual bool IsRunning() { return false; }
    /// The next action may not start while this one runs.
    virtual bool BlocksNext() const { return blockNext; }
    /// The cut-scene may not end while this one runs.
    virtual bool BlocksExit() const { return blockExit; }
    virtual void Update(float /*frameTime*/) {}

    bool blockNext = false;
    bool blockExit = false;
};

class CutScene {
public:
    /// One frame: starts at most one action, or ends once no exit-blocking action runs.
    void Update(float frameTime);
    /// Stops every action; the cut-scene is over and would start from its first action.
    void Stop();

    std::vector<std::unique_ptr<CutSceneAction>> actions;
    bool running = false;
    int next = 0;
};

/// An action record of a choice.
class Action {
public:
    bool IsEnabled() const;
    /// Enables the keywords, uses up an exhaustible record and starts the cut-scene from its first action.
    void Apply();

    world::Identity actionEnabled = world::kNoIdentity;
    bool exhaust = false;
    std::vector<world::Identity> enableKeywords;
    bool quit = false;
    world::Identity gotoChoiceList = world::kNoIdentity;
    world::Identity firstLine = world::kNoIdentity;
    CutScene cutScene;
};

class Choice {
public:
    enum class Condition : int { Always, IfKeyword, IfScript, IfBoolean, IfNotBoolean, IfChapterInRange };
    enum class Select : int { Circular, Random };

    /// Recomputes available and selected.
    void Evaluate();
    /// Plays the selected record (none: nothing) and advances the choice's game int; answers the record.
    Action* Choose();

    world::Identity id = world::kNoIdentity;
    Condition condition = Condition::Always;
    world::Identity keywordEnabled = world::kNoIdentity;
    world::Identity criteriaScript = world::kNoIdentity;
    world::Identity criteriaBoolean = world::kNoIdentity;
    IntervalSet_t chapterRange;
    world::Identity keyword = world::kNoIdentity;
    world::Identity preview = world::kNoIdentity;
    Select actionSelect = Select::Circular;
    std::vector<std::unique_ptr<Action>> actions;
    bool available = false;
    Action* selected = nullptr;

private:
    bool ConditionHolds() const;
    Action* SelectAction();
};

class ChoiceList {
public:
    world::Identity id = world::kNoIdentity;
    std::vector<std::unique_ptr<Choice>> choices;
};

using ChoiceLists = std::vector<std::unique_ptr<ChoiceList>>;

/// The lists of "choicelists", one chunk each; reports go to the handler.
ChoiceLists ReadChoiceLists(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkArray& chunks);

/// The record pick of a random choice at the calendar second t, among count enabled records.
int RandomPick(std::int64_t t, int count) noexcept;

}  // namespace conv

}  // namespace story
