// The player's settings file as the preferences read it at set-up. What a file gave must survive a
// write and a read again: the settings written from it are read back whole.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "game/prefs/preference.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    prefs::Preference* prefs = prefs::Preference::GetInstance();
    prefs->InitDefaults();
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    if (!prefs->Load(*stream)) return 0;
    const v3d_CUtilQlmChunkPtr saved = prefs->Save();
    const v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, "fuzz", "prefs.dat");
    v3d_UtilQlmStoreChunk(rec.Handler(), "fuzz", mem.Get(), false, v3d_UtilQlmStrToFormat("ascii"), saved.Get());
    mem->SetPos(0);
    if (!prefs->Load(*mem)) std::abort();
    return 0;
}
