// Visibility tests on recycled occlusion queries, and the small operations answered from the tables.
#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

v3d_CDrvD3dGfxEngVisib::~v3d_CDrvD3dGfxEngVisib() = default;
v3d_CDrvD3dGfxEngBatch::~v3d_CDrvD3dGfxEngBatch() = default;

// Starts a test on a recycled query where one is ready, else on a new one. With a test already
// open it returns at once, so tests do not nest. When no query can be made, current stays null and
// the matching EndVisibTest returns 0.
void v3d_CDrvD3dGfxEng::BeginVisibTest() {
    if (!m_info.occlusionQueries || !m_device || m_visib.current != nullptr) return;
    // The oldest free query first; one still busy keeps its place, and a broken one is dropped.
    while (!m_visib.reuse.IsEmpty()) {
        v3d_CDrvD3dGfxEngVisib* oldest = m_visib.reuse.GetFront();
        DWORD pixels = 0;
        const HRESULT state = oldest->query->GetData(&pixels, sizeof pixels, 0);
        // Entries behind this one were queued later, so the search stops here and a new query is
        // made instead of waiting.
        if (state == S_FALSE) break;
        if (state == S_OK) {
            m_visib.current = oldest;
            m_visib.reuse.PopFront();
            break;
        }
        m_visib.reuse.PopFront();
    }
    if (m_visib.current == nullptr) {
        IDirect3DQuery9* query = nullptr;
        if (SUCCEEDED(Dx("CreateQuery", [&] { return m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query); })) &&
            query != nullptr) {
            m_visib.current = new v3d_CDrvD3dGfxEngVisib(query);
        }
    }
    if (m_visib.current != nullptr) {
        IDirect3DQuery9* query = m_visib.current->query.Get();
        Dx("Issue", [&] { return query->Issue(D3DISSUE_BEGIN); });
    }
}

int v3d_CDrvD3dGfxEng::EndVisibTest() {
    if (m_visib.current == nullptr) return 0;
    IDirect3DQuery9* query = m_visib.current->query.Get();
    Dx("Issue", [&] { return query->Issue(D3DISSUE_END); });
    const int id = m_visib.ids.Alloc();
    m_visib.table.SetAtGrow(id, m_visib.current.Get());
    // BeginVisibTest refuses to start while current is set, so the slot is emptied once the table
    // has the test.
    m_visib.current.Reset();
    return id;
}

bool v3d_CDrvD3dGfxEng::PollVisibTest(int id) {
    if (!m_info.occlusionQueries || !m_visib.table.IsValidIdx(id)) return true;
    if (v3d_CDrvD3dGfxEngVisib* test = m_visib.table.GetAt(id)) {
        DWORD pixels = 0;
        test->query->GetData(&pixels, sizeof pixels, 0);
    }
    return true;
}

// Answers once per id: the test leaves the table here whether or not its result had arrived, and a
// repeated call finds an empty slot and reports visible.
bool v3d_CDrvD3dGfxEng::GetVisibTestResult(int id, bool flush) {
    if (!m_info.occlusionQueries || !m_visib.table.IsValidIdx(id)) return true;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEngVisib> test = m_visib.table.GetAt(id);
    if (test == nullptr) return true;
    DWORD pixels = 0;
    // One look, never a wait: an answer not there yet counts as visible.
    const HRESULT state = test->query->GetData(&pixels, sizeof pixels, flush ? D3DGETDATA_FLUSH : 0);
    // The query may still be busy when it is queued; BeginVisibTest asks it again before using it.
    m_visib.reuse.PushBack(test.Get());
    m_visib.table.SetAt(id, nullptr);
    m_visib.ids.Free(id);
    // Only a finished count of 0 means hidden. S_OK with 12 pixels, S_FALSE and a failed call all
    // give true, so a doubtful object is still drawn.
    return !(state == S_OK && pixels == 0);
}

bool v3d_CDrvD3dGfxEng::IsProgValid(int id) {
    const v3d_CDrvD3dProgObj* prog = FindProg(id);
    return prog != nullptr && prog->IsValid();
}

// GetProg accepts null, so an unknown id and a program that did not compile both end at the
// capability test below, as does a program without a vertex part.
int v3d_CDrvD3dGfxEng::GetProgVertFlag(int id) {
    v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(FindProg(id));
    if (prog != nullptr && prog->HasVertexProg()) return prog->GetVertexFlag();
    return m_info.caps.MaxVertexBlendMatrices >= 4 ? 1 : 0;
}

bool v3d_CDrvD3dGfxEng::IsBatchValid(int id) {
    const v3d_CDrvD3dGfxEngBatch* batch = FindBatch(id);
    return batch != nullptr && batch->valid;
}

void v3d_CDrvD3dGfxEng::CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) {
    v3d_CDrvD3dTex* tex = FindTex(target.texId);
    if (tex == nullptr || !m_device) return;
    v3d_CDrvDxCom<IDirect3DSurface9> level = tex->GetTargetSurface(target.face);
    if (!level) return;
    v3d_CDrvDxCom<IDirect3DSurface9> current;
    if (FAILED(m_device->GetRenderTarget(0, current.Out())) || !current) return;
    // Null rectangles take both surfaces whole, so differing sizes are scaled, with point
    // sampling.
    m_device->StretchRect(current.Get(), nullptr, level.Get(), nullptr, D3DTEXF_POINT);
}
