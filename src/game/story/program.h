/// `Program`: one level script's commands by identity, the command it starts at and its name, loaded
/// once from a script resource by the script object that owns it.
///
/// The resource is a Quilm tree (text or binary) whose "script" chunk holds an optional "name" and
/// "commands", one chunk per command with its int "id", its "cmdtype" and the fields of that type:
///
///     script {
///         name "courtyard_gate"
///         commands {
///             id 100001  cmdtype "start"  next "100002"
///         }
///         commands {
///             id 100002  cmdtype "delay"  delay 2.0  next ""
///         }
///     }
///
/// Loading reports what is wrong and keeps what it can: a missing resource leaves the program empty;
/// an unknown "cmdtype" (compared exactly) stops the load there, keeping the commands read before; a
/// repeated id replaces the earlier command (which is destroyed); a program without a "start" command
/// is reported. Fields a command does not read are reported by the field extractor. The commands never
/// change after loading; look-up bisects the sorted map.
#pragma once

#include <memory>

#include "game/story/script_command.h"
#include "game/world/flat_map.h"
#include "game/world/identity.h"
#include "util/base/str.h"

class v3d_CFrmActor;
class v3d_CFrmAdmin;
class v3d_CUtilQlmChunk;

namespace story {

class Program {
public:
    /// Fills the program from the named resource of the owner's environment (a program is loaded
    /// once); reports go to the owner's message handler at the owner's name. An empty name loads
    /// nothing and reports nothing.
    void LoadInstructionset(const v3d_CUtilStr& resourceName, v3d_CFrmActor& owner, v3d_CFrmAdmin* scope);
    /// The same from a tree already read (the resource name is used in reports only).
    void LoadFromTree(const v3d_CUtilQlmChunk* root, const v3d_CUtilStr& resourceName, v3d_CFrmActor& owner,
                      v3d_CFrmAdmin* scope);

    /// The command of the id, or null.
    ScriptCommandBase* Find(world::Identity id) const {
        const std::unique_ptr<ScriptCommandBase>* found = m_commands.FindValue(id);
        return found != nullptr ? found->get() : nullptr;
    }
    world::Identity GetStart() const noexcept { return m_start; }
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    int GetCommandCount() const noexcept { return m_commands.GetCount(); }

private:
    world::IdFlatMap<std::unique_ptr<ScriptCommandBase>> m_commands;
    world::Identity m_start = world::kNoIdentity;
    v3d_CUtilStr m_name;
};

}  // namespace story
