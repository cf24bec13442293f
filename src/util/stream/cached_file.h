/// A file behind a stream cache, opened by the cache itself: how the engine reads and writes its
/// files. The volatile kind writes a `v3d_CUtilVolatileFile`, so its output replaces the file at the
/// path only at an error-free `Close`.
///
/// The cache owns its file. Construction opens it and does not answer the open result: the caller asks
/// `IsOpen` (the open has reported its failure by then, or thrown without a handler). `Open` reopens
/// and answers the result. A negative cache size means `kDefaultCacheSize`. As with every cache, a
/// writer must end with `Close` (or `Flush`): destroying the stream drops its unwritten window, and a
/// volatile one removes its output.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/stream/file_stream.h"
#include "util/stream/stream_cache.h"

class v3d_CUtilCachedFile : public v3d_CUtilStreamCache {
public:
    static constexpr int kDefaultCacheSize = 4096;

    v3d_CUtilCachedFile() = default;
    v3d_CUtilCachedFile(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                        const v3d_CUtilStr& path, int flags, int cacheSize = -1);

    /// Closes what was open (writing it back), then opens a new file; answers a `v3d_UtilFileResult`.
    int Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name, const v3d_CUtilStr& path,
             int flags, int cacheSize = -1);
};

class v3d_CUtilCachedVolatileFile : public v3d_CUtilStreamCache {
public:
    v3d_CUtilCachedVolatileFile() = default;
    v3d_CUtilCachedVolatileFile(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                const v3d_CUtilStr& path, int flags, int cacheSize = -1);

    int Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name, const v3d_CUtilStr& path,
             int flags, int cacheSize = -1);
};
