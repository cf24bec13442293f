/*
 * Supplies neutral answers for the operations a driver may leave out: queries report nothing,
 * creation gives id 0 and the state calls do nothing, so a driver overrides only what it supports.
 */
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

int v3d_CDrvGfxEng::CreateSpecialVideoTex(const v3d_CUtilStr&, int, int) {
    return 0;
}

v3d_DrvVideoFrameKind v3d_CDrvGfxEng::GetVideoFrameKind(int) {
    return v3d_DrvVideoFrameKind::None;
}

// Leaves the record untouched; after false the caller owes no `UnlockVideoFrame`.
bool v3d_CDrvGfxEng::LockVideoFrame(int, v3d_SDrvVideoFrame&) {
    return false;
}

void v3d_CDrvGfxEng::UnlockVideoFrame(int) {}

void v3d_CDrvGfxEng::EnableFog(bool) {}

// Override together with `RestoreState`, since either alone leaves the pair without effect.
void v3d_CDrvGfxEng::SaveState() {}

void v3d_CDrvGfxEng::RestoreState() {}
