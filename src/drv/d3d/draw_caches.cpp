#include "drv/d3d/draw_caches.h"

#include <algorithm>
#include <cstring>

using namespace platform::gpu;

platform::gpu::IDirect3DVertexDeclaration9* v3d_CDrvD3dDeclCache::Get(IDirect3DDevice9* device,
                                                                      const v3d_DrvD3dDeclElements& elements,
                                                                      int count) {
    const std::size_t bytes = sizeof(D3DVERTEXELEMENT9) * std::size_t(count + 1);
    auto same = [&](const Entry& e) {
        return e.count == count && std::memcmp(e.elements.data(), elements.data(), bytes) == 0;
    };
    // Draws of one layout tend to follow each other.
    if (m_last < m_entries.size() && same(m_entries[m_last])) return m_entries[m_last].decl.Get();
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), same);
    if (found != m_entries.end()) {
        m_last = std::size_t(found - m_entries.begin());
        return found->decl.Get();
    }
    if (device == nullptr) return nullptr;
    Entry entry;
    entry.elements = elements;
    entry.count = count;
    if (FAILED(device->CreateVertexDeclaration(elements.data(), entry.decl.Out()))) return nullptr;
    m_entries.push_back(std::move(entry));
    m_last = m_entries.size() - 1;
    return m_entries.back().decl.Get();
}
