/*
 * Turns a resource name into a file path below a fixed directory and opens it as a stream. Init
 * reads the settings and settles the directory; GetResource then checks the name, joins it to the
 * directory and asks the file layer to open the result. The name check works on the text alone, so
 * a refused name never reaches the disk. No member changes after Init, so requests do not depend
 * on one another.
 */
#include "drv/stdres/res_mgr_file.h"

#include <string_view>

#include "comp/util/module_access.h"
#include "util/base/number_text.h"
#include "util/os/file_system.h"
#include "util/os/path.h"
#include "util/quilm/extract.h"
#include "util/stream/cached_file.h"
#include "util/stream/file_stream.h"

namespace {

bool BeginsAbsolute(std::string_view name) noexcept {
    return (!name.empty() && v3d_UtilPathIsSep(name[0])) || v3d_UtilPathHasDrive(name);
}

/// Walks the components as the disk will: empty ones and "." stay where they are, so only ".." moves.
bool ClimbsAboveStart(std::string_view name) noexcept {
    // Depth counts the directories below the start: "a/../x" goes 1, 0, 1 and passes, while
    // "a/../../x" goes 1, 0, -1 and is caught at the second "..". The final depth alone would not
    // tell, since the "x" brings it back to 0.
    int depth = 0;
    std::size_t i = 0;
    while (i <= name.size()) {
        std::size_t end = i;
        while (end < name.size() && !v3d_UtilPathIsSep(name[end])) ++end;
        const std::string_view component = name.substr(i, end - i);
        if (component == "..") {
            if (--depth < 0) return true;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        i = end + 1;
    }
    return false;
}

}  // namespace

v3d_DrvStdResNameFault v3d_DrvStdResCheckName(std::string_view name) noexcept {
    if (v3d_UtilPathStartsWithParent(name)) return v3d_DrvStdResNameFault::GoesBack;
    if (BeginsAbsolute(name)) return v3d_DrvStdResNameFault::IsAbsolute;
    if (ClimbsAboveStart(name)) return v3d_DrvStdResNameFault::GoesBack;
    // Normalising can bring a separator or a drive to the front ("a/../\\x", "a/../c:x"), which joining
    // would then take as a path of its own, away from the reference directory.
    if (!v3d_UtilPathIsRelative(v3d_UtilPathNormalize(name))) return v3d_DrvStdResNameFault::IsAbsolute;
    return v3d_DrvStdResNameFault::None;
}

void v3d_CDrvStdResResMgrFile::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*,
                                    v3d_CUtilMemStack*, v3d_CUtilStorageMgr*, v3d_CCompObj*,
                                    v3d_CUtilQlmChunk* settings) {
    m_handler = handler;
    m_info = info;
    v3d_CUtilStr refDir;
    int cacheSize = 0;
    v3d_CUtilQlmExtract(handler, settings)
        .Get("name_prefix", m_namePrefix, v3d_CUtilStr())
        .Get("ref_dir", refDir, v3d_CUtilStr())
        .Get("allow_any_filename", m_allowAnyFilename, false)
        .Get("strict_filename", m_strictFilename, false)
        .Get("file_cache_size", cacheSize, 0)
        .Get("enable_log", m_enableLog, false)
        .Finish();
    m_fileCacheSize = cacheSize;
    const v3d_CUtilStr expanded = v3d_CompExpandDirs(m_env.Get(), refDir);
    // The test is on the expanded text, so a setting whose placeholders come out empty also means
    // the current directory. The result is absolute, so a later change of the current directory
    // does not move it.
    m_refDir = expanded.IsEmpty() ? v3d_UtilGetCurrentDir() : v3d_UtilPathMakeAbsolute(expanded);
}

void v3d_CDrvStdResResMgrFile::GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*,
                                           const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                                           v3d_DrvResGenerosity) {
    stream = nullptr;
    final = true;
    // With any file name allowed the check is skipped altogether, and joining takes an absolute
    // name as a path of its own.
    if (!m_allowAnyFilename && !AdmitName(info, name)) return;

    const v3d_CUtilStr path = v3d_UtilPathMakeAbsolute(v3d_UtilPathJoin(m_refDir, name));
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file = new v3d_CUtilCachedFile(
        m_handler.Get(), info, m_namePrefix + name, path, OpenFlags(missingIsError), m_fileCacheSize);
    // The file object exists either way; only an open one is handed out, so a missing file leaves
    // the stream null.
    const bool found = file->IsOpen();
    if (m_enableLog) {
        if (found) {
            v3d_UtilMsgInfo(m_handler, kDrvStdResFileLogFound, info, path, v3d_UtilInt64ToStr(file->GetSize()));
        } else {
            v3d_UtilMsgInfo(m_handler, kDrvStdResFileLogNotFound, info, path);
        }
    }
    if (found) stream = file.Get();
}

bool v3d_CDrvStdResResMgrFile::AdmitName(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    switch (v3d_DrvStdResCheckName(name)) {
        case v3d_DrvStdResNameFault::None: return true;
        case v3d_DrvStdResNameFault::GoesBack: v3d_UtilMsgError(m_handler, kDrvStdResNameGoesBack, info, name); break;
        case v3d_DrvStdResNameFault::IsAbsolute: v3d_UtilMsgError(m_handler, kDrvStdResNameIsAbs, info, name); break;
    }
    return false;
}

int v3d_CDrvStdResResMgrFile::OpenFlags(bool missingIsError) const noexcept {
    int flags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::ShareRead;
    // A caller that can do without the file gets a null stream and no report from the file layer.
    if (!missingIsError) flags |= v3d_UtilFileFlag::QuietMissing;
    if (m_strictFilename) flags |= v3d_UtilFileFlag::CheckCase;
    return flags;
}
