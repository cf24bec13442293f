#include "drv/bitmap/module.h"

#include "drv/bitmap/bitmap_reader.h"

namespace {

// Configuration names the reader by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CDrvBitmapReader>("reader"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_DrvBitmapEntry(const char* buildTag) {
    static v3d_CCompTableModule module("drv_bitmap", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_DrvBitmapComponents() {
    return kComponents;
}
