/*
 * Wraps the resource manager, the bitmap loader and the message handler for the textures, and
 * splits and rejoins numbered file names. Open delivers the stream that Decode reads, while Split
 * prepares a name once so that With can build any number of file names from it.
 */
#include "frm/eng/render/tex_load.h"

#include <string>

#include "drv/util/load_bitmap.h"

v3d_CUtilPtr<v3d_CUtilStream> v3d_CEngFrmTexLoadEnv::Open(v3d_CUtilNotify* watcher, const v3d_CUtilStr& info,
                                                          const v3d_CUtilStr& name, bool missingIsError,
                                                          v3d_DrvResGenerosity generosity) const {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (resMgr == nullptr) return stream;
    // GetResource requires this output, but its value isn't passed on to the caller.
    bool final = false;
    resMgr->GetResource(stream, final, watcher, info, name, missingIsError, generosity);
    return stream;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CEngFrmTexLoadEnv::Decode(const v3d_CUtilStr& info, v3d_CUtilStream* stream) const {
    return v3d_DrvUtilLoadBitmap(msgHandler.Get(), info, bitmapParser.Get(), stream, {});
}

void v3d_CEngFrmTexLoadEnv::ReportNotLoaded(const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                            const char* formats) const {
    v3d_UtilMsgInfo(msgHandler.Get(), v3d_EngFrmMsgTexNotLoaded, info, name, v3d_CUtilStr(formats));
}

v3d_CEngFrmNameRun v3d_CEngFrmNameRun::Split(const v3d_CUtilStr& name, char marker) {
    const std::string_view text = name.View();
    v3d_CEngFrmNameRun run;
    const std::size_t start = text.find(marker);
    if (start == std::string_view::npos) {
        // Without a marker the whole name becomes the suffix, so With puts its text in front of
        // it.
        run.suffix = name;
        return run;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] == marker) ++end;
    run.prefix = v3d_CUtilStr(text.substr(0, start));
    run.length = static_cast<int>(end - start);
    run.suffix = v3d_CUtilStr(text.substr(end));
    // Searching from the end of the first run finds a second one: "a##b#.dds" splits into "a",
    // length 2 and "b#.dds" and isn't legal, yet With("07") still gives "a07b#.dds".
    run.legal = text.find(marker, end) == std::string_view::npos;
    return run;
}

v3d_CUtilStr v3d_CEngFrmNameRun::With(std::string_view text) const {
    std::string joined(prefix.View());
    joined += text;
    joined += suffix.View();
    return v3d_CUtilStr(std::string_view(joined));
}
