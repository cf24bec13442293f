// The sound-group data file as the sound group manager reads it (Quilm, text or binary), every group
// the reader yields kept until the end of the run.
#include "fuzz/fuzz_input.h"
#include "game/sound/sound_group.h"
#include "util/quilm/load_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    try {
        const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
            v3d_UtilQlmOpenSeqRead(rec.Handler(), "sound_groups.qlm", stream.Get(), true);
        if (!reader) return 0;
        const std::vector<std::unique_ptr<sound::SoundGroup>> groups = sound::SoundGroup_ReadFile(*reader);
        reader->Finish();
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
