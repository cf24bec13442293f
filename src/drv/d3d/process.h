/// The Direct3D driver's process-wide values, all in this one place: the effects level of the shader
/// programs, the adapter identification and chip-workaround flag of the last device made, and the
/// maker of the graphics-device object, which tests replace with a double.
///
/// Every engine of the process writes and reads the same values; `v3d_DrvD3dResetProcess` puts them
/// back to their start. Main thread only.
#pragma once

#include <functional>

#include "platform/gpu/d3d9.h"

struct v3d_CDrvD3dProcessState {
    /// -1 until the command "effects %d" sets 0 to 2; lowers compared shader versions
    /// (drv/d3d/version.h).
    int effectsLevel = -1;
    platform::gpu::DWORD vendorId = 0;
    platform::gpu::DWORD deviceId = 0;
    /// Set by a device creation whose adapter needs the workaround; never cleared.
    bool chipWorkaround = false;
};

v3d_CDrvD3dProcessState& v3d_DrvD3dProcess();
/// The start values, and the device layer's own maker again.
void v3d_DrvD3dResetProcess();

/// Makes a graphics-device object with one reference for the caller; null when there is none.
using v3d_DrvD3dObjectMaker = std::function<platform::gpu::IDirect3D9*()>;
/// An empty maker restores the device layer's `Direct3DCreate9`.
void v3d_DrvD3dSetObjectMaker(v3d_DrvD3dObjectMaker maker);
platform::gpu::IDirect3D9* v3d_DrvD3dMakeObject();
