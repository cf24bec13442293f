#include "util/stream/cached_file.h"

#include "util/base/ptr.h"
#include "util/stream/file_stream.h"
#include "util/stream/volatile_file.h"

namespace {

template <class F>
int OpenBehindCache(v3d_CUtilStreamCache& cache, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                    const v3d_CUtilStr& name, const v3d_CUtilStr& path, int flags, int cacheSize) {
    cache.Close();
    const v3d_CUtilPtr<F> file(new F);
    const int result = file->Open(handler, info, name, path, flags);
    cache.Attach(file.Get(), cacheSize < 0 ? v3d_CUtilCachedFile::kDefaultCacheSize : cacheSize);
    return result;
}

}  // namespace

v3d_CUtilCachedFile::v3d_CUtilCachedFile(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& name, const v3d_CUtilStr& path, int flags, int cacheSize) {
    Open(handler, info, name, path, flags, cacheSize);
}

int v3d_CUtilCachedFile::Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                              const v3d_CUtilStr& path, int flags, int cacheSize) {
    return OpenBehindCache<v3d_CUtilFile>(*this, handler, info, name, path, flags, cacheSize);
}

v3d_CUtilCachedVolatileFile::v3d_CUtilCachedVolatileFile(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         const v3d_CUtilStr& name, const v3d_CUtilStr& path, int flags,
                                                         int cacheSize) {
    Open(handler, info, name, path, flags, cacheSize);
}

int v3d_CUtilCachedVolatileFile::Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                      const v3d_CUtilStr& path, int flags, int cacheSize) {
    return OpenBehindCache<v3d_CUtilVolatileFile>(*this, handler, info, name, path, flags, cacheSize);
}
