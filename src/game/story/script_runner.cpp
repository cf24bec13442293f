/*
 * Owns the main and forked contexts of a script object and steps them, while the commands being
 * run may start, fork or stop contexts of the same runner. `Process` therefore looks for the next
 * forked context afresh after every step and runs the main one last. A context removed during its
 * own step moves to `m_retired`, and `Bury` destroys it once the step is off the stack.
 * `m_current` names the context in its step, which is what `Fork` copies.
 */
#include "game/story/script_runner.h"

#include "game/world/object_manager.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kRun = "run";
constexpr const char* kCon = "con";
constexpr const char* kSecondary = "secondary";

}  // namespace

ScriptRunner::~ScriptRunner() {
    Stop(nullptr);
}

void ScriptRunner::Start(world::Identity script, world::ObjectManager* manager) {
    Retire(std::move(m_main));
    m_main = std::make_unique<Context>(script, manager);
}

Context* ScriptRunner::Fork() {
    if (m_current == nullptr) return nullptr;
    auto copy = std::make_unique<Context>(*m_current);
    Context* made = copy.get();
    // The list owns the copy, and the returned pointer stays good when the vector grows, because
    // only the owning pointers move.
    m_forked.push_back(std::move(copy));
    return made;
}

bool ScriptRunner::RunContext(Context& context, float frameTime) {
    // Restored afterwards, so that a run nested inside another context's step leaves `Fork`
    // copying the outer context again.
    Context* const outer = m_current;
    m_current = &context;
    const bool finished = context.Process(frameTime);
    m_current = outer;
    return finished;
}

// Searches from the front each time, as a step may have added or removed entries. New contexts
// carry stamp 0 and walks count from 1, so a fresh fork is always found as unvisited.
int ScriptRunner::NextUnvisited() const noexcept {
    for (std::size_t i = 0; i < m_forked.size(); ++i)
        if (m_forked[i] != nullptr && m_forked[i]->walkStamp != m_walk) return static_cast<int>(i);
    return -1;
}

int ScriptRunner::IndexOf(const Context* context) const noexcept {
    for (std::size_t i = 0; i < m_forked.size(); ++i)
        if (m_forked[i].get() == context) return static_cast<int>(i);
    return -1;
}

bool ScriptRunner::Process(float frameTime) {
    bool allFinished = true;
    ++m_walk;
    for (int runs = 0;; ++runs) {
        if (static_cast<int>(m_forked.size()) > kMaxForked) {
            DiscardForked();
            break;
        }
        const int next = NextUnvisited();
        if (next < 0) break;
        // Reached only with a context still unvisited, so the answer must be false or the owner
        // would take the scripts for finished.
        if (runs == kMaxForkedRunsPerFrame) {
            allFinished = false;
            break;
        }
        Context* context = m_forked[static_cast<std::size_t>(next)].get();
        context->walkStamp = m_walk;
        const bool finished = RunContext(*context, frameTime);
        // The step may have shifted or emptied the list, so `next` can no longer be trusted. The
        // address is still unique, because a removed context stays in `m_retired` until `Bury`; -1
        // means the step let it go.
        const int at = IndexOf(context);
        if (at >= 0 && finished) {
            Retire(std::move(m_forked[static_cast<std::size_t>(at)]));
            m_forked.erase(m_forked.begin() + at);
        } else if (at >= 0) {
            allFinished = false;
        }
        Bury();
    }
    bool result = false;
    const bool mainFinished = ProcessMain(frameTime, result);
    return allFinished && mainFinished;
}

bool ScriptRunner::ProcessMain(float frameTime, bool& result) {
    Context* context = m_main.get();
    if (context == nullptr) return true;
    const bool finished = RunContext(*context, frameTime);
    if (!finished) {
        Bury();
        return false;
    }
    // A context that its own step replaced or stopped is already retired: read it before it goes.
    const bool flag = context->GetResult();
    // If the step called `Start`, `m_main` is already the new context and must stay; the answer is
    // then false and `result` is left alone.
    if (m_main.get() == context) Retire(std::move(m_main));
    const bool none = m_main == nullptr;
    if (none) result = flag;
    Bury();
    return none;
}

void ScriptRunner::Stop(const Context* keep) {
    if (m_main != nullptr && m_main.get() != keep) Retire(std::move(m_main));
    std::vector<std::unique_ptr<Context>> forked;
    // The list is emptied first and refilled with `keep` alone, so no entry is erased while the
    // loop walks over it.
    forked.swap(m_forked);
    for (std::unique_ptr<Context>& context : forked) {
        if (context.get() == keep) {
            m_forked.push_back(std::move(context));
        } else {
            Retire(std::move(context));
        }
    }
}

void ScriptRunner::DiscardForked() {
    std::vector<std::unique_ptr<Context>> forked;
    forked.swap(m_forked);
    for (std::unique_ptr<Context>& context : forked) Retire(std::move(context));
}

// Takes ownership in every case. Destroying a context during its step would pull its members from
// under `Context::Process`, so such a context is marked and parked instead.
void ScriptRunner::Retire(std::unique_ptr<Context> context) {
    if (context == nullptr) return;
    if (!context->IsProcessing()) return;  // destroyed here
    context->MarkDiscarded();
    m_retired.push_back(std::move(context));
}

void ScriptRunner::Bury() {
    // The test is needed because a nested run can get here while an outer context, already
    // retired, is still in its step.
    std::erase_if(m_retired, [](const std::unique_ptr<Context>& context) { return !context->IsProcessing(); });
}

void ScriptRunner::Save(world::SaveGame& save) const {
    save.SetInt(kRun, m_main != nullptr ? 1 : 0);
    if (m_main != nullptr) m_main->Save(save);
    for (const std::unique_ptr<Context>& context : m_forked) {
        // Each forked context gets a chunk of its own, which keeps its "con" apart from the main
        // context's "con" in `save`.
        const v3d_CUtilPtr<world::SaveGame> holder = save.NewPart();
        context->Save(*holder);
        save.GetOrAddField(kSecondary)->m_Chunks.PushBack(holder->GetChunkPtr());
    }
}

void ScriptRunner::Load(world::SaveGame& save, world::Identity owner) {
    Stop(nullptr);
    if (!save.HasFields()) return;
    world::ObjectManager* manager = world::ObjectManager::Find();
    int run = 0;
    if (save.ReadInt(kRun, run) && run == 1) {
        Start(owner, manager);
        // `Start` gives the owner's script and no position; the record then overwrites both where
        // it has values, and a null record leaves them.
        m_main->Load(save, save.ReadChunk(kCon));
    }
    const v3d_CUtilQlmField* secondary = save.FindField(kSecondary);
    if (secondary == nullptr) return;
    for (const v3d_CUtilQlmChunkPtr& chunk : secondary->m_Chunks) {
        auto context = std::make_unique<Context>(owner, manager);
        context->Load(save, world::QlmReadChunk(chunk.Get(), kCon));
        m_forked.push_back(std::move(context));
    }
}

}  // namespace story
