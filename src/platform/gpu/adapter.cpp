#include "platform/gpu/d3d9.h"

namespace platform::gpu {

IDirect3D9* Direct3DCreate9(UINT) {
    return nullptr;
}

}  // namespace platform::gpu
