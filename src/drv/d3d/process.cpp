/*
 * Keeps the process-wide driver state and the replaceable object maker in function-local statics,
 * which are built on first use and so do not depend on initialisation order between source files.
 */
#include "drv/d3d/process.h"

#include <utility>

namespace {

v3d_DrvD3dObjectMaker& Maker() {
    static v3d_DrvD3dObjectMaker maker;
    return maker;
}

}  // namespace

v3d_CDrvD3dProcessState& v3d_DrvD3dProcess() {
    static v3d_CDrvD3dProcessState state;
    return state;
}

void v3d_DrvD3dResetProcess() {
    v3d_DrvD3dProcess() = {};
    Maker() = nullptr;
}

void v3d_DrvD3dSetObjectMaker(v3d_DrvD3dObjectMaker maker) {
    Maker() = std::move(maker);
}

platform::gpu::IDirect3D9* v3d_DrvD3dMakeObject() {
    if (Maker()) return Maker()();
    return platform::gpu::Direct3DCreate9(platform::gpu::D3D_SDK_VERSION);
}
