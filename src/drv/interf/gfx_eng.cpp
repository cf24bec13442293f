#include "drv/interf/gfx_eng.h"

v3d_CDrvGfxEng::~v3d_CDrvGfxEng() = default;

bool v3d_CDrvGfxEng::GetScreenshot(v3d_CUtilBitmap&, int, int, int, int) {
    return false;
}

bool v3d_CDrvGfxEng::IsDeviceLost() {
    return false;
}

bool v3d_CDrvGfxEng::IsMultisampled() {
    return false;
}

bool v3d_CDrvGfxEng::NeedsChipWorkaround() {
    return false;
}

std::uint32_t v3d_CDrvGfxEng::GetAdapterVendor() {
    return 0;
}

void v3d_CDrvGfxEng::EnableFog(bool) {}

void v3d_CDrvGfxEng::SaveState() {}

void v3d_CDrvGfxEng::RestoreState() {}
