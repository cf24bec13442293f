// The text database's file: its language records, then each language's table, looked up.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "game/gui/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    const std::vector<gui::TextLanguage> languages = gui::TextFile_ReadLanguages(*stream, rec.Handler(), "texts.dat");
    for (const gui::TextLanguage& language : languages) {
        gui::TextTable table;
        table.Read(*stream, language, rec.Handler(), "texts.dat");
        for (const std::int32_t id : {100087, 100136, 100001, 0, -1}) (void)table.Find(id).size();
    }
    // The reader bounds every field by the file: it never reads past the end.
    if (stream->ReadsPastEnd() != 0) std::abort();
    return 0;
}
