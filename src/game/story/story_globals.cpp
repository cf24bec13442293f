/*
 * Starts scripts for callers that know only the story port, and answers the port's questions about
 * unread messages and journal entries. The constructor enters the object in the port and the
 * destructor takes it out, so the port's calls arrive here while the object lives. Criterion and
 * action scripts are processed within the call itself, whereas StartScript only starts the script
 * and leaves the processing to others.
 */
#include "game/story/story_globals.h"

#include "game/base/singletons.h"
#include "game/story/script_object.h"
#include "game/world/data_object.h"
#include "game/world/object_manager.h"

namespace story {

StoryGlobals::StoryGlobals() {
    base::GamePort<base::StoryPort>::Set(this);
}

StoryGlobals::~StoryGlobals() {
    base::GamePort<base::StoryPort>::Clear(this);
}

StoryGlobals& StoryGlobals::Get() {
    return *base::GameSingleton<StoryGlobals>::Get();
}

StoryGlobals* StoryGlobals::Find() noexcept {
    return base::GameSingleton<StoryGlobals>::Find();
}

base::StoryPort::CriterionRun StoryGlobals::RunCriterionScript(v3d_CFrmActor* object) {
    auto* script = dynamic_cast<ScriptObject*>(object);
    if (script == nullptr) return {};
    // The script's own commands may drop references to it, so it is held until its runner has
    // returned.
    const v3d_CFrmActorHold hold(script);
    script->StartScript();
    CriterionRun run;
    run.isScript = true;
    run.finished = script->GetRunner().ProcessMain(0.0f, run.result);
    return run;
}

bool StoryGlobals::StartActionScript(v3d_CFrmActor* object) {
    auto* script = dynamic_cast<ScriptObject*>(object);
    if (script == nullptr) return false;
    const v3d_CFrmActorHold hold(script);
    script->StartScript();
    script->GetRunner().Process(0.0f);
    return true;
}

bool StoryGlobals::StartScript(v3d_CFrmActor* object) {
    auto* script = dynamic_cast<ScriptObject*>(object);
    if (script == nullptr) return false;
    script->StartScript();
    return true;
}

bool StoryGlobals::HasUnreadMessage() {
    for (const MessageEntry& entry : messages)
        if (!entry.read) return true;
    return false;
}

bool StoryGlobals::HasUnreadJournalEntry() {
    const auto found = journals.find(MainCharacterIdentity());
    // Three entries with read at 2 give true. A character without a journal gives false, and find
    // adds no empty one.
    return found != journals.end() && found->second.read < static_cast<int>(found->second.entries.size());
}

world::Identity MainCharacterIdentity() {
    const auto* character = dynamic_cast<const world::DataObjectBase*>(base::MainCharacter().GetMainCharacter());
    return character != nullptr ? character->GetIdentity() : world::kNoIdentity;
}

}  // namespace story
