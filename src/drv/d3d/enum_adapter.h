/// The adapters of the graphics device and the display modes each offers, as the Direct3D driver
/// lists them for the mode list and for choosing where to make its device.
///
/// An adapter's modes are its D3DFMT_X8R8G8B8 display modes, each as 32 colour bits, extra 0 and the
/// smaller of the multisample quality-level counts of the colour (D3DFMT_A8R8G8B8) and depth
/// (D3DFMT_D24S8) formats in full screen. Its device type is D3DDEVTYPE_HAL, or D3DDEVTYPE_REF when the
/// adapter answers no capabilities for a hardware device. Device calls are guarded and traced with the
/// trace record given; the enumerator holds the device object for its own life. Main thread only.
#pragma once

#include "drv/d3d/dx_call.h"
#include "drv/d3d/dx_com.h"
#include "drv/interf/gfx_mode.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/ptr_array.h"

class v3d_CDrvD3dEnumAdapter : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dEnumAdapter() override;

    platform::gpu::UINT ordinal = 0;
    platform::gpu::D3DDEVTYPE devType = platform::gpu::D3DDEVTYPE_HAL;
    v3d_CUtilStr desc;
    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
};

class v3d_CDrvD3dEnumerator {
public:
    v3d_CDrvD3dEnumerator(platform::gpu::IDirect3D9* d3d, const v3d_CDrvD3dTrace& trace) : m_d3d(d3d), m_trace(trace) {}

    /// Lists every adapter; true when at least one offers a mode. The software (vertex processing)
    /// and stencil-less requests are recorded; the device layer processes vertices alike and always
    /// gives the depth surface 8 stencil bits.
    bool Enumerate(bool software, bool noStencil);

    const v3d_CUtilPtrArray<v3d_CDrvD3dEnumAdapter>& GetAdapters() const { return m_adapters; }
    /// The first adapter that offers a mode; null when none does.
    v3d_CDrvD3dEnumAdapter* GetUsable() const;

private:
    v3d_CUtilPtr<v3d_CDrvD3dEnumAdapter> ReadAdapter(platform::gpu::UINT ordinal);
    int MultisampleLevels(platform::gpu::UINT ordinal, platform::gpu::D3DDEVTYPE devType);

    v3d_CDrvDxCom<platform::gpu::IDirect3D9> m_d3d;
    v3d_CDrvD3dTrace m_trace;
    v3d_CUtilPtrArray<v3d_CDrvD3dEnumAdapter> m_adapters;
    bool m_software = false;
    bool m_noStencil = false;
};
