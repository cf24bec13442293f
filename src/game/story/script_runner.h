/// `ScriptRunner`: the contexts of one script object: its main context and the contexts forked from
/// it, stepped once a frame.
///
/// Order in a frame: the forked contexts in the order they were made (a context forked during the walk
/// runs in the same frame), then the main context (so a context that the main context forks runs from
/// the next frame). More than 32 forked contexts at a visit discard them all, without a report; one
/// walk runs at most 1,024 forked contexts, so a chain of forks that fork and end cannot hold the frame:
/// the rest run in the next frame.
///
/// Commands may start, fork and stop contexts of the runner that is processing them. A context let go
/// during its own step stays alive until the step returns and then counts as finished; a main context
/// made by such a `Start` runs from the next frame.
///
/// Saved fields, beside the owner's: "run" (1 with a main context), "con" (the main context's
/// record) and "secondary" (one chunk per forked context, each with its own "con"). Loading first
/// destroys every context; a context announced without a record starts at its program's start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/story/script_context.h"
#include "game/world/identity.h"

namespace world {
class ObjectManager;
class SaveGame;
}  // namespace world

namespace story {

class ScriptRunner {
public:
    static constexpr int kMaxForked = 32;
    static constexpr int kMaxForkedRunsPerFrame = 1024;

    ScriptRunner() = default;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    ~ScriptRunner();

    /// Replaces the main context by a new one, not started; the forked contexts go on.
    void Start(world::Identity script, world::ObjectManager* manager);
    /// A copy of the context being processed, appended to the forked list; null outside processing.
    Context* Fork();
    /// One frame of every context; true when none runs any longer.
    bool Process(float frameTime);
    /// One frame of the main context alone; true when there is none or it finished, and then result
    /// holds its result flag (it is not written otherwise).
    bool ProcessMain(float frameTime, bool& result);
    /// Lets go of every context but keep (null: all).
    void Stop(const Context* keep);

    void Save(world::SaveGame& save) const;
    /// owner is the identity of the owning script object: a context announced without its record runs
    /// the owner's script.
    void Load(world::SaveGame& save, world::Identity owner);

    Context* GetMain() const noexcept { return m_main.get(); }
    int GetForkedCount() const noexcept { return static_cast<int>(m_forked.size()); }
    Context* GetForked(int i) const noexcept { return m_forked[static_cast<std::size_t>(i)].get(); }
    /// The context being processed, or null.
    Context* GetCurrent() const noexcept { return m_current; }
    bool HasContexts() const noexcept { return m_main != nullptr || !m_forked.empty(); }

private:
    /// The first forked context not yet visited by this walk, or -1.
    int NextUnvisited() const noexcept;
    int IndexOf(const Context* context) const noexcept;
    bool RunContext(Context& context, float frameTime);
    /// Destroys the context, or, while it is being processed, keeps it until its step returns.
    void Retire(std::unique_ptr<Context> context);
    /// Destroys the retired contexts whose steps have returned.
    void Bury();
    void DiscardForked();

    std::unique_ptr<Context> m_main;
    std::vector<std::unique_ptr<Context>> m_forked;
    std::vector<std::unique_ptr<Context>> m_retired;
    Context* m_current = nullptr;
    std::uint64_t m_walk = 0;
};

}  // namespace story
