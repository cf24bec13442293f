/*
 * Builds a program's command map in two stages: the first fetches and parses the resource, the
 * second walks the tree, and a caller that already holds a tree enters at the second. One field
 * extractor serves a command chunk throughout: the loop takes the id and type from it, the
 * command's Init reads its own fields, and Finish closes it for built types, so that order
 * matters. The start identity stays null until a "start" command is read.
 */
#include "game/story/program.h"

#include "comp/core/res_mgr.h"
#include "frm/actor/actor.h"
#include "frm/actor/env.h"
#include "game/story/command_registry.h"
#include "game/world/save_game.h"
#include "util/quilm/extract.h"
#include "util/quilm/load_store.h"
#include "util/stream/stream.h"

namespace story {

namespace {

constexpr v3d_UtilMsgDef kNotFound{"Program::LoadInstructionset", "[0:] Resource not found. \"[1]\"."};
constexpr v3d_UtilMsgDef kUnknownType{"Program::LoadInstructionset",
                                      "Unknown command type. type = \"[1]\". file = \"[2]\"."};
constexpr v3d_UtilMsgDef kUnbuiltType{"Program::LoadInstructionset.unbuilt",
                                      "[0:]Command type \"[1]\" is not part of this program; the command only goes on "
                                      "to its \"next\". file = \"[2]\"."};
constexpr v3d_UtilMsgDef kDuplicate{"Program::LoadInstructionset",
                                    "[0:] ID already existed in the map. ID = \"[1]\". The old data is now overwritten "
                                    "and lost. Memleak."};
constexpr v3d_UtilMsgDef kNoStart{"Program::LoadInstructionset", "[0:] has no start command."};

constexpr const char* kUnnamed = "Unnamed";

}  // namespace

void Program::LoadInstructionset(const v3d_CUtilStr& resourceName, v3d_CFrmActor& owner, v3d_CFrmAdmin* scope) {
    // Reset before the early returns, so an empty name or a missing resource leaves GetStart()
    // null.
    m_start = world::kNoIdentity;
    if (resourceName.IsEmpty()) return;
    v3d_CDrvResMgr* resMgr = owner.GetEnv() != nullptr ? owner.GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    // Without an environment or a resource manager the stream stays null, and the failure is
    // reported below as a resource not found.
    if (resMgr != nullptr)
        resMgr->GetResource(stream, final, nullptr, owner.GetName(), resourceName, true,
                            v3d_DrvResGenerosity::WantFinal);
    if (!stream) {
        v3d_UtilMsgError(owner.GetMsgHandler(), kNotFound, owner.GetName(), resourceName);
        return;
    }
    const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(owner.GetMsgHandler(), resourceName, stream.Get(), true);
    stream->Close();
    LoadFromTree(root.Get(), resourceName, owner, scope);
}

void Program::LoadFromTree(const v3d_CUtilQlmChunk* root, const v3d_CUtilStr& resourceName, v3d_CFrmActor& owner,
                           v3d_CFrmAdmin* scope) {
    m_start = world::kNoIdentity;
    const v3d_CUtilQlmChunk* script = world::QlmReadChunk(root, "script");
    m_name = kUnnamed;
    world::QlmReadStr(script, "name", m_name);
    v3d_CUtilMsgHandler* handler = owner.GetMsgHandler();
    const ScriptCommandRegistry& registry = ScriptCommandRegistry::Get();
    // The list is one field of chunks; a list written as several fields of that name reads in order.
    const v3d_CUtilQlmFieldArray noFields;
    // A tree without a "script" chunk loops over the empty array, so the load ends at the no-start
    // report with the name "Unnamed".
    for (const v3d_CUtilQlmFieldPtr& commands : script != nullptr ? script->m_Fields : noFields) {
        if (commands == nullptr || commands->m_Name != "commands") continue;
        for (const v3d_CUtilQlmChunkPtr& chunk : commands->m_Chunks) {
            v3d_CUtilQlmExtract fields(handler, chunk.Get());
            const int id = fields.ExtractInt("id", true, 0);
            const v3d_CUtilStr type = fields.ExtractStr("cmdtype", true, v3d_CUtilStr());
            ScriptCommandRegistry::TypeKind kind = ScriptCommandRegistry::TypeKind::Unknown;
            std::unique_ptr<ScriptCommandBase> command = registry.Create(type.View(), kind);
            // The return skips the no-start check as well. With id 1 "start", id 2 of an unknown
            // type and id 3 "delay", the map holds only command 1 and the start is 1.
            if (command == nullptr) {
                v3d_UtilMsgError(handler, kUnknownType, owner.GetName(), type, resourceName);
                return;
            }
            // Only a report: the command is still initialised and stored, so a "next" that names
            // it finds it.
            if (kind == ScriptCommandRegistry::TypeKind::Unbuilt)
                v3d_UtilMsgError(handler, kUnbuiltType, fields.GetInfo(), type, resourceName);
            // With several "start" commands, the last one read wins.
            if (type == "start") m_start = id;
            command->Init(scope, fields, world::Identity(id));
            // Indexing adds an empty slot for a new id, so a non-null slot means an earlier chunk
            // used the same id; the move assignment below then destroys that earlier command.
            std::unique_ptr<ScriptCommandBase>& slot = m_commands[world::Identity(id)];
            if (slot != nullptr) v3d_UtilMsgError(handler, kDuplicate, owner.GetName(), world::Identity::ToStr(id));
            slot = std::move(command);
            // An unbuilt type's other fields are its own: only a built class knows which it reads.
            if (kind == ScriptCommandRegistry::TypeKind::Built) fields.Finish();
        }
    }
    if (m_start.IsNull()) v3d_UtilMsgError(handler, kNoStart, owner.GetName());
}

}  // namespace story
