/*
 * Reads choice lists out of data chunks and holds the rules for offering and playing them.
 * ReadChoiceLists builds the tree from lists down to cut-scene actions. At play time Evaluate
 * tests a choice's condition and picks its record, Choose applies that record, and
 * CutScene::Update then starts its actions frame by frame. Evaluate has to come before Choose,
 * which plays the record picked then. Progress such as used-up records and the circular position
 * lives in the shared game variables and not in these objects.
 */
#include "game/story/conversation_data.h"

#include <cstdint>

#include "frm/actor/actor.h"
#include "game/story/cutscene_actions.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "platform/clock.h"
#include "util/quilm/extract.h"

namespace story {

namespace conv {
namespace {

constexpr const char* kChapter = "chapter";

world::VariableSet& Vars() {
    return world::GameState::Get()->vars;
}

bool GameBool(world::Identity id) {
    bool value = false;
    Vars().GetBool(id, value);
    return value;
}

int GameInt(world::Identity id) {
    int value = 0;
    Vars().ints.Get(id, value);
    return value;
}

Choice::Condition ConditionOf(const v3d_CUtilStr& text) {
    static constexpr struct {
        const char* name;
        Choice::Condition condition;
    } kNames[] = {
        {"if Keyword", Choice::Condition::IfKeyword},
        {"if Script", Choice::Condition::IfScript},
        {"if Chapter in range", Choice::Condition::IfChapterInRange},
        {"if Boolean", Choice::Condition::IfBoolean},
        {"if NOT Boolean", Choice::Condition::IfNotBoolean},
    };
    for (const auto& entry : kNames)
        if (text == entry.name) return entry.condition;
    return Choice::Condition::Always;
}

/// The cut-scene chunks of a record, all read into its one cut-scene.
void ReadCutScene(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkArray& chunks, CutScene& scene) {
    // Several chunks append to the same action list in order, while canskip is handed only to the
    // actions of its own chunk.
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilQlmExtract fields(handler, chunk);
        bool canSkip = false;
        v3d_CUtilQlmChunkArray actions;
        fields.Require("canskip", canSkip, false).Require("actions", actions).Finish();
        for (const v3d_CUtilQlmChunkPtr& actionChunk : actions) {
            // The fields of an action chunk are its kind's; others are not compared with them.
            v3d_CUtilQlmExtract actionFields(handler, actionChunk);
            std::unique_ptr<CutSceneAction> action;
            // False ends this chunk's actions, though the next chunk is still read; true with a
            // null action means the step is left out.
            if (!ReadCutSceneAction(actionFields, canSkip, action)) break;
            if (action) scene.actions.push_back(std::move(action));
        }
    }
}

std::unique_ptr<Action> ReadAction(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    auto action = std::make_unique<Action>();
    v3d_CUtilQlmExtract fields(handler, chunk);
    int enabled = -1;
    int gotoList = -1;
    int firstLine = -1;
    v3d_CUtilArray<int> keywords;
    v3d_CUtilQlmChunkArray scenes;
    fields.Require("action_enabled", enabled, -1).Get("exhaust", action->exhaust, false);
    fields.Require("enable_keywords", keywords).Get("quit", action->quit, false);
    fields.Require("goto_choicelist", gotoList, -1).Require("firstline", firstLine, -1);
    fields.Require("cutscene", scenes).Finish();
    action->actionEnabled = enabled;
    action->gotoChoiceList = gotoList;
    action->firstLine = firstLine;
    for (int keyword : keywords) action->enableKeywords.emplace_back(keyword);
    ReadCutScene(handler, scenes, action->cutScene);
    return action;
}

std::unique_ptr<Choice> ReadChoice(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    auto choice = std::make_unique<Choice>();
    v3d_CUtilQlmExtract fields(handler, chunk);
    int id = -1;
    int keywordEnabled = -1;
    int script = -1;
    int boolean = -1;
    int keyword = -1;
    int preview = -1;
    v3d_CUtilStr condition;
    v3d_CUtilStr range;
    v3d_CUtilStr select;
    v3d_CUtilQlmChunkArray actions;
    fields.Require("id", id, -1).Require("keyword_enabled", keywordEnabled, -1);
    fields.Get("condition", condition, v3d_CUtilStr("always")).Get("criteriascript", script, -1);
    fields.Get("criteriaboolean", boolean, -1).Get("criteriachapterrange", range, v3d_CUtilStr());
    fields.Get("actionselect", select, v3d_CUtilStr("circular")).Require("keyword", keyword, -1);
    fields.Require("preview", preview, -1).Require("actions", actions).Finish();
    choice->id = id;
    choice->condition = ConditionOf(condition);
    choice->keywordEnabled = keywordEnabled;
    choice->criteriaScript = script;
    choice->criteriaBoolean = boolean;
    choice->chapterRange.Parse(range.View());
    choice->keyword = keyword;
    choice->preview = preview;
    choice->actionSelect = select == "random" ? Choice::Select::Random : Choice::Select::Circular;
    for (const v3d_CUtilQlmChunkPtr& actionChunk : actions) choice->actions.push_back(ReadAction(handler, actionChunk));
    return choice;
}

}  // namespace

ChoiceLists ReadChoiceLists(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkArray& chunks) {
    ChoiceLists lists;
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        auto list = std::make_unique<ChoiceList>();
        v3d_CUtilQlmExtract fields(handler, chunk);
        int id = -1;
        v3d_CUtilQlmChunkArray choices;
        fields.Require("id", id, -1).Require("choices", choices).Finish();
        list->id = id;
        for (const v3d_CUtilQlmChunkPtr& choiceChunk : choices)
            list->choices.push_back(ReadChoice(handler, choiceChunk));
        lists.push_back(std::move(list));
    }
    return lists;
}

// Hashes the second into a non-negative number and takes it modulo count, so calls within one
// second with the same count agree. Unsigned arithmetic lets the products wrap, and the mask
// clears the top bit. With t = 0, n is 0 and v is 1376312589: count 2 gives 1 and count 3 gives 0.
// The early return for a count of 0 avoids a division by zero.
int RandomPick(std::int64_t t, int count) noexcept {
    if (count <= 0) return 0;
    const auto seconds = static_cast<std::uint32_t>(t);
    const std::uint32_t n = seconds ^ (seconds << 13);
    const std::uint32_t v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return static_cast<int>(v % static_cast<std::uint32_t>(count));
}

// Works in two phases. While actions remain, a frame updates the action started last and the
// coming one, then starts the latter unless the former blocks it. After that, frames update the
// actions in order and end the cut-scene when no exit-blocker runs. Two actions that block nothing
// take three frames: the first starts action 0, the second action 1, and the third clears running.
void CutScene::Update(float frameTime) {
    const auto count = static_cast<int>(actions.size());
    if (next < count) {
        const int index = next;
        CutSceneAction* prev = index > 0 ? actions[static_cast<std::size_t>(index - 1)].get() : nullptr;
        CutSceneAction* cur = actions[static_cast<std::size_t>(index)].get();
        if (prev != nullptr) prev->Update(frameTime);
        cur->Update(frameTime);
        if (prev != nullptr && prev->BlocksNext() && prev->IsRunning()) return;
        // Starting may stop the whole cut-scene (a script that ends the conversation): count only
        // while it still stands where it did.
        next = index + 1;
        // next is already advanced, so a Stop made from inside Start can set it back to 0 without
        // being overwritten here.
        cur->Start();
        return;
    }
    running = false;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        CutSceneAction& action = *actions[i];
        action.Update(frameTime);
        if (action.BlocksExit() && action.IsRunning()) {
            running = true;
            return;
        }
    }
}

void CutScene::Stop() {
    for (std::size_t i = 0; i < actions.size(); ++i) actions[i]->Stop();
    running = false;
    next = 0;
}

bool Action::IsEnabled() const {
    return !exhaust || GameBool(actionEnabled);
}

void Action::Apply() {
    for (world::Identity keyword : enableKeywords) Vars().SetBool(keyword, true);
    // Comes after the keywords, so a record that lists its own action_enabled id among them still
    // ends up used up.
    if (exhaust) Vars().SetBool(actionEnabled, false);
    cutScene.next = 0;
    cutScene.running = true;
}

bool Choice::ConditionHolds() const {
    switch (condition) {
        case Condition::Always: return true;
        case Condition::IfKeyword: return GameBool(keywordEnabled);
        case Condition::IfScript: {
            if (criteriaScript == world::kNoIdentity) return false;
            auto* script =
                dynamic_cast<ScriptObject*>(world::ObjectManager::Get()->GetObjectReportError(criteriaScript));
            if (script == nullptr) return false;
            const v3d_CFrmActorHold hold(script);
            script->StartScript();
            bool result = false;
            // The script gets one step of zero length and has to answer within it: the condition
            // holds only if ProcessMain returns true and also leaves result true.
            return script->GetRunner().ProcessMain(0.0f, result) && result;
        }
        case Condition::IfBoolean: return GameBool(criteriaBoolean);
        case Condition::IfNotBoolean: return !GameBool(criteriaBoolean);
        case Condition::IfChapterInRange: {
            float chapter = 0.0f;
            Vars().floats.Get(v3d_CUtilStr(kChapter), chapter);
            return chapterRange.Contains(ChapterHundredths(chapter));
        }
    }
    return false;
}

void Choice::Evaluate() {
    available = ConditionHolds();
    if (available) {
        // The condition alone is not enough: with all records used up the choice is not offered.
        // selected is therefore non-null whenever available is true, since SelectAction finds one
        // of the enabled records.
        available = false;
        for (const std::unique_ptr<Action>& action : actions)
            if (action->IsEnabled()) available = true;
    }
    selected = available ? SelectAction() : nullptr;
}

// Picks a record and stores its position in the choice's game int. The circular walk wraps: with 3
// records, a saved 2 and record 2 used up, it tries 2, then 0, and stores 0 if that one is
// enabled. A random pick leaves the stored position as it was.
Action* Choice::SelectAction() {
    int position = GameInt(id);
    const auto count = static_cast<int>(actions.size());
    Action* picked = nullptr;
    if (actionSelect == Select::Random) {
        std::vector<Action*> enabled;
        for (const std::unique_ptr<Action>& action : actions)
            if (action->IsEnabled()) enabled.push_back(action.get());
        if (!enabled.empty())
            picked = enabled[static_cast<std::size_t>(
                RandomPick(platform::UnixSecondsNow(), static_cast<int>(enabled.size())))];
    } else if (count > 0) {
        // A saved position is an ordinary game int: one that names no record starts at the first.
        const int start = position >= 0 && position < count ? position : 0;
        for (int step = 0; step < count; ++step) {
            const int index = (start + step) % count;
            if (actions[static_cast<std::size_t>(index)]->IsEnabled()) {
                position = index;
                picked = actions[static_cast<std::size_t>(index)].get();
                break;
            }
        }
    }
    Vars().SetInt(id, position);
    return picked;
}

// Plays the record picked by the last Evaluate, then raises the stored position by one so that the
// next circular walk starts behind it: after record 2 of 3 it becomes 3, which names no record and
// so restarts at 0.
Action* Choice::Choose() {
    Action* played = selected;
    if (played != nullptr) played->Apply();
    const int count = GameInt(id);
    // Added as unsigned so that the largest int wraps to a negative value instead of overflowing;
    // the circular walk starts at 0 for that too.
    Vars().SetInt(id, static_cast<int>(static_cast<std::uint32_t>(count) + 1u));
    return played;
}

}  // namespace conv

}  // namespace story
