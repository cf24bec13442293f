/*
 * Builds the adapter list that device creation chooses from. Enumerate walks the ordinals in order
 * and ReadAdapter fills one record for each: first the device type, then the description and the
 * multisample count, and last the modes, which carry copies of those two. GetUsable then searches
 * the finished list, so it answers null until Enumerate has run.
 */
#include "drv/d3d/enum_adapter.h"

#include <algorithm>

using namespace platform::gpu;

v3d_CDrvD3dEnumAdapter::~v3d_CDrvD3dEnumAdapter() = default;

bool v3d_CDrvD3dEnumerator::Enumerate(bool software, bool noStencil) {
    m_software = software;
    m_noStencil = noStencil;
    m_adapters.RemoveAll();
    // The list is emptied before this test, so a null device object leaves no adapters from an
    // earlier run.
    if (!m_d3d) return false;
    const UINT count = v3d_DrvD3dCall(m_trace, "GetAdapterCount", [&] { return m_d3d->GetAdapterCount(); });
    for (UINT ordinal = 0; ordinal < count; ++ordinal) {
        v3d_CUtilPtr<v3d_CDrvD3dEnumAdapter> adapter = ReadAdapter(ordinal);
        // Adapters without modes are stored too, which keeps an adapter's index in the list equal
        // to its ordinal.
        m_adapters.PushBack(adapter.Get());
    }
    return GetUsable() != nullptr;
}

// The pointer is borrowed from m_adapters: without a reference of its own, a caller must not use
// it after the enumerator has gone or has enumerated again.
v3d_CDrvD3dEnumAdapter* v3d_CDrvD3dEnumerator::GetUsable() const {
    for (const auto& adapter : m_adapters)
        if (!adapter->modes.IsEmpty()) return adapter.Get();
    return nullptr;
}

v3d_CUtilPtr<v3d_CDrvD3dEnumAdapter> v3d_CDrvD3dEnumerator::ReadAdapter(UINT ordinal) {
    v3d_CUtilPtr<v3d_CDrvD3dEnumAdapter> adapter = new v3d_CDrvD3dEnumAdapter;
    adapter->ordinal = ordinal;
    D3DCAPS9 caps;
    // A failure here is an answer that selects the device type, so the call goes straight to the
    // device object. The contents of caps are not used.
    if (FAILED(m_d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &caps))) adapter->devType = D3DDEVTYPE_REF;
    D3DADAPTER_IDENTIFIER9 id;
    if (SUCCEEDED(v3d_DrvD3dCall(m_trace, "GetAdapterIdentifier",
                                 [&] { return m_d3d->GetAdapterIdentifier(ordinal, 0, &id); }))) {
        adapter->desc = v3d_CUtilStr(std::string_view(id.Description));
    }
    // Asked once for the adapter, and after devType is settled, because the check is made for that
    // device type.
    const int levels = MultisampleLevels(ordinal, adapter->devType);
    const UINT modeCount = v3d_DrvD3dCall(m_trace, "GetAdapterModeCount",
                                          [&] { return m_d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8); });
    for (UINT i = 0; i < modeCount; ++i) {
        D3DDISPLAYMODE mode;
        if (FAILED(v3d_DrvD3dCall(m_trace, "EnumAdapterModes",
                                  [&] { return m_d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, i, &mode); }))) {
            // One unreadable mode is left out and the rest are still listed, so modes can hold
            // fewer entries than modeCount.
            continue;
        }
        adapter->modes.PushBack({adapter->desc, int(mode.Width), int(mode.Height), 32, 0, levels});
    }
    return adapter;
}

int v3d_CDrvD3dEnumerator::MultisampleLevels(UINT ordinal, D3DDEVTYPE devType) {
    DWORD colour = 0;
    DWORD depth = 0;
    // Only tested: a refusal means no multisampling, not an error.
    if (FAILED(m_d3d->CheckDeviceMultiSampleType(ordinal, devType, D3DFMT_A8R8G8B8, false, D3DMULTISAMPLE_NONMASKABLE,
                                                 &colour)) ||
        FAILED(m_d3d->CheckDeviceMultiSampleType(ordinal, devType, D3DFMT_D24S8, false, D3DMULTISAMPLE_NONMASKABLE,
                                                 &depth))) {
        return 0;
    }
    // A level must work for both surfaces: with 4 colour levels and 2 depth levels the answer is
    // 2.
    return static_cast<int>(std::min(colour, depth));
}
