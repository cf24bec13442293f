/// `ScriptCommandBase`: one command of a level script, as its program holds it.
///
/// A script is a list of identified commands; each names the one that follows it. The loader
/// (program.h) makes the command object of the command's type from the registry (command_registry.h)
/// and calls `Init` once with the command's chunk; from then on the object never changes, because one
/// command object serves every context that runs its program. Whatever a command must remember between
/// frames lives in the running context's local variables (script_context.h) under the keys below.
///
/// `Execute` performs one step for a context and answers the command to run next: its own identity
/// while it waits, -1 (or any negative identity) to end the script.
///
///     class NoopCommand final : public ScriptCommandBase {
///     public:
///         void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
///             m_next = ReadNext(fields);
///         }
///         Identity Execute(Context&, float) override { return m_next; }
///     private:
///         Identity m_next = kNoIdentity;
///     };
#pragma once

#include "game/world/identity.h"

class v3d_CFrmAdmin;
class v3d_CUtilQlmExtract;

namespace story {

class Context;

/// Keys of the context's local variables that commands share; two commands that use one key never
/// wait at the same time in one context.
namespace ScriptLocals {

/// Float: the remaining time of a running timer.
inline constexpr const char* kDelay = "delay";
inline constexpr const char* kLastPhase = "last_phase";
inline constexpr const char* kCurrentRemaining = "current_remaining";
/// Bool: present while a command that started an operation waits for it.
inline constexpr int kStarted = 0;
/// Bool: the script's result, read when it has finished.
inline constexpr int kResult = 1;
inline constexpr int kChoicesAsked = 3;

}  // namespace ScriptLocals

class ScriptCommandBase {
public:
    ScriptCommandBase() = default;
    ScriptCommandBase(const ScriptCommandBase&) = delete;
    ScriptCommandBase& operator=(const ScriptCommandBase&) = delete;
    virtual ~ScriptCommandBase() = default;

    /// Reads the command's fields; scope is the owning script object's name scope, id the command's own.
    virtual void Init(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields, const world::Identity& id) = 0;
    /// One step for the context; dt is the frame time in seconds.
    virtual world::Identity Execute(Context& context, float dt) = 0;
};

/// Reads the identity text field (required unless told otherwise); the empty text gives -1.
world::Identity ReadIdentityField(v3d_CUtilQlmExtract& fields, const char* name, bool required = true);
/// The continuation "next".
inline world::Identity ReadNext(v3d_CUtilQlmExtract& fields) {
    return ReadIdentityField(fields, "next");
}

}  // namespace story
