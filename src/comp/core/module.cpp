#include "comp/core/module.h"

#include <cstring>

v3d_CUtilStr v3d_CCompModuleEntry::GetBuildId() const {
    return v3d_CompBuildId;
}

bool v3d_CompMatchBuildTag(const char* buildTag) noexcept {
    // Comparing up to and including the zero byte means a longer text with the tag in front fails too.
    return buildTag != nullptr && std::strcmp(buildTag, v3d_CompBuildTag) == 0;
}
