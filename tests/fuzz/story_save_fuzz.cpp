// The story's part of a saved game as the save-game manager hands it to the conversation log, the
// journal, the message log, a script object's runner and a sensor volume: whatever a load kept is written again and
// reads back the same, and a ring never holds more than its capacity.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "game/base/reset.h"
#include "game/story/conversation_log.h"
#include "game/story/journal.h"
#include "game/story/message_log.h"
#include "game/story/script_runner.h"
#include "game/story/sensor_volume.h"
#include "game/world/save_game.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

struct StoryRecords {
    story::ConversationLog log;
    story::ScriptRunner runner;
    story::SensorVolume volume;

    void Load(world::SaveGame& save) {
        log.Load(save);
        story::Journal::Load(save);
        story::MessageLog::Load(save);
        runner.Load(save, 100200);
        volume.Load(save);
    }
    std::vector<std::uint8_t> Save() {
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(10);
        log.Save(*save);
        story::Journal::Save(*save);
        story::MessageLog::Save(*save);
        runner.Save(*save);
        volume.Save(*save);
        save->WriteNames();
        const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "story", "story");
        v3d_UtilQlmStoreChunkBinary(nullptr, "story", out.Get(), false, save->GetChunk());
        return {out->GetData().begin(), out->GetData().end()};
    }
};

v3d_CUtilQlmChunkPtr Read(std::span<const std::uint8_t> bytes, v3d_CUtilMsgHandler* handler) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "story", "story");
    if (!bytes.empty()) in->Write(static_cast<int>(bytes.size()), bytes.data());
    in->SetPos(0);
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmLoadChunkBinary(chunk, handler, "story", in.Get(), true, false);
    return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    base::ResetGameBase();
    for (const int version : {8, 10}) {
        MsgRecorder rec;
        // Saves are binary; the text form is read as well, so that a corpus can start from text.
        const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
        v3d_CUtilQlmChunkPtr chunk;
        try {
            chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "story", stream.Get(), true);
        } catch (const v3d_CUtilMsg&) {
            continue;
        }
        if (!chunk) continue;  // the manager loads nothing from a file that does not read
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(chunk, version);
        if (!save->ReadNames()) continue;
        StoryRecords first;
        first.Load(*save);
        for (const int character : story::ConversationLog::kCharacters) {
            const story::ConversationLog::Ring* ring = first.log.GetLog(character);
            if (ring->GetCount() > ring->GetCapacity()) std::abort();
        }
        const std::vector<std::uint8_t> written = first.Save();
        const v3d_CUtilPtr<world::SaveGame> again = new world::SaveGame(Read(written, rec.Handler()), 10);
        if (!again->ReadNames()) std::abort();
        StoryRecords second;
        second.Load(*again);
        if (second.Save() != written) std::abort();
    }
    base::ResetGameBase();
    return 0;
}
