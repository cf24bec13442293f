/// `ScriptCommandRegistry`: which class each script command type makes.
///
/// The script loader knows the 119 command type names, compared exactly; the classes behind them come
/// in groups (flow and variables, story and interface, sound and world, camera, states, animation,
/// movement, characters), each of which may link above the subsystems it drives. A group registers its
/// rows once the program starts (`Register`); the loader then asks the registry for a new command of a
/// type. A listed type whose group is not part of this program still loads: it is made as a command
/// that only follows its "next", and the loader says so.
///
///     constexpr ScriptCommandRow kFlowRows[] = {
///         ScriptCommandOf<NoopCommand>("noop"),
///         ScriptCommandOf<DelayCommand>("delay"),
///     };
///     ScriptCommandRegistry::Get().Register(kFlowRows);
///
/// One registry per process (a game singleton); main thread only. Type look-up bisects the names.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "game/story/script_command.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace story {

using ScriptCommandFactory = std::unique_ptr<ScriptCommandBase> (*)();

/// One command type and how its command is made.
struct ScriptCommandRow {
    const char* type;
    ScriptCommandFactory make;
};

template <class C>
constexpr ScriptCommandRow ScriptCommandOf(const char* type) {
    return {type, []() -> std::unique_ptr<ScriptCommandBase> { return std::make_unique<C>(); }};
}

class ScriptCommandRegistry final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    static constexpr int kTypeCount = 119;

    /// What `Create` found for a type name.
    enum class TypeKind {
        Unknown,  ///< not a command type
        Unbuilt,  ///< a command type whose group this program lacks: made as a plain continuation
        Built,    ///< made by its registered class
    };

    ScriptCommandRegistry();

    /// The live registry, made on first use.
    static ScriptCommandRegistry& Get();
    /// The command type names in the order of the script format.
    static std::span<const char* const, kTypeCount> TypeNames() noexcept;

    /// Registers each row's class for its type; a row whose type is not listed is a contract error
    /// (thrown). A later row for a type replaces the earlier.
    void Register(std::span<const ScriptCommandRow> rows);
    template <std::size_t N>
    void Register(const ScriptCommandRow (&rows)[N]) {
        Register(std::span<const ScriptCommandRow>(rows));
    }

    /// A new command of the type, or null for a name that is no type.
    std::unique_ptr<ScriptCommandBase> Create(std::string_view type, TypeKind& kind) const;
    /// The position of the type in `TypeNames`, or -1.
    int FindType(std::string_view type) const noexcept;

private:
    std::array<ScriptCommandFactory, kTypeCount> m_factories{};
    /// Positions of the names in byte order, for bisection.
    std::array<short, kTypeCount> m_sorted{};
};

/// The command that a listed but unbuilt type loads as: it reads "next" when present and goes on there.
class ContinuationOnlyCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields, const world::Identity& id) override;
    world::Identity Execute(Context& context, float dt) override;

private:
    world::Identity m_next = world::kNoIdentity;
};

}  // namespace story
