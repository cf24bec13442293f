// The interaction table resource as a focusable object reads it (Quilm, text or binary): the entries
// must come out in rising id order, and their shown interactions can be asked for and tried.
#include <cstdlib>

#include "frm/actor/actor.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "game/focus/interaction_table.h"
#include "game/world/object_manager.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"

using focus::InteractionTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    env->SetMsgHandler(rec.Handler());
    v3d_CUtilPtr<v3d_CFrmActor> owner = new v3d_CFrmActor;
    owner->SetEnv(env.Get());
    owner->SetName("item");
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    try {
        const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(rec.Handler(), "table.it", stream.Get(), true);
        if (!root) return 0;
        InteractionTable table;
        InteractionTable::ReadTable(*owner, table, root.Get());
        for (std::size_t i = 1; i < table.GetEntries().size(); ++i)
            if (!(table.GetEntries()[i - 1].id < table.GetEntries()[i].id)) std::abort();
        InteractionTable::VerifyShow(*world::ObjectManager::Get(), table, *owner);
        for (const int id : InteractionTable::GetShownIds(table))
            InteractionTable::DoInteraction(id, table, *world::ObjectManager::Get());
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
