// A spy on the real device layer for the drawing tests: an adapter object whose devices pass every
// call on to the layer's own and write the calls that drawing makes, with their arguments, into one
// log. Tests see both the pixels the layer drew and the calls that drew them.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/d3d9.h"

namespace {

using namespace platform::gpu;

// One list shared by the adapter spy and its devices, in the order the calls came in. The methods
// only append, so a test takes Mark() before the drawing and hands it to Since() afterwards to get
// just the calls made in between.
struct SpyLog {
    std::vector<std::string> calls;

    void Add(std::string text) { calls.push_back(std::move(text)); }
    std::size_t Mark() const { return calls.size(); }
    // The mark must come from this log: one above calls.size() would put the start behind the end.
    // A mark equal to the size gives an empty list. The result is a copy, so later calls do not
    // change it.
    std::vector<std::string> Since(std::size_t mark) const {
        return std::vector<std::string>(calls.begin() + std::ptrdiff_t(mark), calls.end());
    }
    /// The calls since the mark whose text starts with the prefix.
    std::vector<std::string> Since(std::size_t mark, std::string_view prefix) const {
        // Matching is by plain prefix, so "SetTexture" also picks up the "SetTextureStageState"
        // entries, and "DrawIndexedPrimitive" the "DrawIndexedPrimitiveUP" ones. A trailing space,
        // as in "SetTexture ", keeps to the one call, since Args puts a space before the first
        // number.
        std::vector<std::string> out;
        for (std::size_t i = mark; i < calls.size(); ++i)
            if (calls[i].starts_with(prefix)) out.push_back(calls[i]);
        return out;
    }
};

// Puts a space before each value, the first included, so the result can be joined straight to a
// call's name: Args({3, 1, 4}) gives " 3 1 4". long long holds both signed and unsigned 32-bit
// values, so a DWORD of 0xFFFFFFFF prints as 4294967295 and an INT of -1 as -1.
inline std::string Args(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) out += " " + std::to_string(v);
    return out;
}

// A logged method writes its entry before it forwards the call, so calls that the layer then
// refuses are in the log too. Methods without m_log.Add, such as Clear, SetViewport, SetLight and
// SetSamplerState, leave no trace, so their absence from the log proves nothing. Resources handed
// out are the layer's own objects, so calls made on a buffer or texture itself are not seen.
class SpyDevice final : public IDirect3DDevice9 {
public:
    // Takes over the caller's reference to inner without an AddRef; the last Release gives it
    // back. The log is held by reference and must outlive the device.
    SpyDevice(IDirect3DDevice9* inner, SpyLog& log) : m_inner(inner), m_log(log) {}

    ULONG AddRef() override { return ++m_refs; }
    // The spy counts its own references and holds just one on the layer's device, dropped when the
    // count reaches zero. The count is copied to a local first because m_refs no longer exists
    // after delete this, and m_inner is released before it for the same reason.
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }

    HRESULT TestCooperativeLevel() override { return m_inner->TestCooperativeLevel(); }
    HRESULT GetDeviceCaps(D3DCAPS9* p) override { return m_inner->GetDeviceCaps(p); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* p) override {
        m_log.Add("Reset");
        return m_inner->Reset(p);
    }
    HRESULT Present(const RECT* s, const RECT* d) override { return m_inner->Present(s, d); }
    HRESULT GetBackBuffer(UINT a, UINT b, D3DBACKBUFFER_TYPE t, IDirect3DSurface9** p) override {
        return m_inner->GetBackBuffer(a, b, t, p);
    }
    HRESULT GetFrontBufferData(UINT a, IDirect3DSurface9* s) override { return m_inner->GetFrontBufferData(a, s); }
    HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* s) override {
        return m_inner->SetCursorProperties(x, y, s);
    }
    BOOL ShowCursor(BOOL b) override { return m_inner->ShowCursor(b); }
    HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture9** t) override {
        return m_inner->CreateTexture(w, h, l, u, f, p, t);
    }
    HRESULT CreateVolumeTexture(UINT w, UINT h, UINT d, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p,
                                IDirect3DVolumeTexture9** t) override {
        return m_inner->CreateVolumeTexture(w, h, d, l, u, f, p, t);
    }
    HRESULT CreateCubeTexture(UINT e, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DCubeTexture9** t) override {
        return m_inner->CreateCubeTexture(e, l, u, f, p, t);
    }
    HRESULT CreateVertexBuffer(UINT len, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out) override {
        // The fvf argument is not in the entry: a call with length 1024, usage 8, fvf 0 and pool 0
        // reads "CreateVertexBuffer 1024 8 0".
        m_log.Add("CreateVertexBuffer" + Args({len, usage, pool}));
        return m_inner->CreateVertexBuffer(len, usage, fvf, pool, out);
    }
    HRESULT CreateIndexBuffer(UINT len, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** out) override {
        m_log.Add("CreateIndexBuffer" + Args({len, usage, format, pool}));
        return m_inner->CreateIndexBuffer(len, usage, format, pool, out);
    }
    HRESULT CreateRenderTarget(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE m, DWORD q, BOOL l,
                               IDirect3DSurface9** s) override {
        return m_inner->CreateRenderTarget(w, h, f, m, q, l, s);
    }
    HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE m, DWORD q, BOOL d,
                                      IDirect3DSurface9** s) override {
        return m_inner->CreateDepthStencilSurface(w, h, f, m, q, d, s);
    }
    HRESULT CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL p, IDirect3DSurface9** s) override {
        return m_inner->CreateOffscreenPlainSurface(w, h, f, p, s);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* a, IDirect3DSurface9* b) override {
        return m_inner->GetRenderTargetData(a, b);
    }
    HRESULT StretchRect(IDirect3DSurface9* a, const RECT* ar, IDirect3DSurface9* b, const RECT* br,
                        D3DTEXTUREFILTERTYPE f) override {
        return m_inner->StretchRect(a, ar, b, br, f);
    }
    HRESULT SetRenderTarget(DWORD i, IDirect3DSurface9* s) override { return m_inner->SetRenderTarget(i, s); }
    HRESULT GetRenderTarget(DWORD i, IDirect3DSurface9** s) override { return m_inner->GetRenderTarget(i, s); }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* s) override { return m_inner->SetDepthStencilSurface(s); }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** s) override { return m_inner->GetDepthStencilSurface(s); }
    HRESULT BeginScene() override { return m_inner->BeginScene(); }
    HRESULT EndScene() override { return m_inner->EndScene(); }
    HRESULT Clear(DWORD c, const D3DRECT* r, DWORD f, D3DCOLOR col, float z, DWORD s) override {
        return m_inner->Clear(c, r, f, col, z, s);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
        // The entry names only the state; the matrix itself goes into transforms, where a later
        // call for the same state replaces it.
        m_log.Add("SetTransform" + Args({state}));
        // Null must not be read here, but the call still goes on, so the result is the layer's own
        // answer to null.
        if (m != nullptr) transforms[state] = *m;
        return m_inner->SetTransform(state, m);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override { return m_inner->GetTransform(s, m); }
    HRESULT SetViewport(const D3DVIEWPORT9* v) override { return m_inner->SetViewport(v); }
    HRESULT GetViewport(D3DVIEWPORT9* v) override { return m_inner->GetViewport(v); }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override {
        m_log.Add("SetMaterial");
        if (m != nullptr) material = *m;
        return m_inner->SetMaterial(m);
    }
    HRESULT GetMaterial(D3DMATERIAL9* m) override { return m_inner->GetMaterial(m); }
    HRESULT SetLight(DWORD i, const D3DLIGHT9* l) override { return m_inner->SetLight(i, l); }
    HRESULT GetLight(DWORD i, D3DLIGHT9* l) override { return m_inner->GetLight(i, l); }
    HRESULT LightEnable(DWORD i, BOOL on) override {
        m_log.Add("LightEnable" + Args({i, on}));
        return m_inner->LightEnable(i, on);
    }
    HRESULT GetLightEnable(DWORD i, BOOL* on) override { return m_inner->GetLightEnable(i, on); }
    HRESULT SetClipPlane(DWORD i, const float* p) override {
        m_log.Add("SetClipPlane");
        // Exactly four floats are read, the plane's coefficients. There is one slot for every
        // plane index and the index is not logged, so the slot shows whichever plane was set last.
        if (p != nullptr) std::copy(p, p + 4, clipPlane);
        return m_inner->SetClipPlane(i, p);
    }
    HRESULT GetClipPlane(DWORD i, float* p) override { return m_inner->GetClipPlane(i, p); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        // Values are logged as the raw DWORD. A float passed through its bits shows up as an
        // integer: 0.5f reads as 1056964608.
        m_log.Add("SetRenderState" + Args({s, v}));
        return m_inner->SetRenderState(s, v);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return m_inner->GetRenderState(s, v); }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
        // A texture is logged as 1 and null as 0, since a pointer would differ from run to run:
        // unbinding stage 2 reads "SetTexture 2 0".
        m_log.Add("SetTexture" + Args({stage, t != nullptr}));
        return m_inner->SetTexture(stage, t);
    }
    HRESULT GetTexture(DWORD s, IDirect3DBaseTexture9** t) override { return m_inner->GetTexture(s, t); }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD v) override {
        m_log.Add("SetTextureStageState" + Args({stage, type, v}));
        return m_inner->SetTextureStageState(stage, type, v);
    }
    HRESULT GetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
        return m_inner->GetTextureStageState(s, t, v);
    }
    HRESULT SetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) override {
        return m_inner->SetSamplerState(s, t, v);
    }
    HRESULT GetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD* v) override {
        return m_inner->GetSamplerState(s, t, v);
    }
    HRESULT SetSoftwareVertexProcessing(BOOL b) override { return m_inner->SetSoftwareVertexProcessing(b); }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT min, UINT num, UINT start, UINT prims) override {
        // The arguments keep the call's order. Two triangles of a list over four vertices read
        // "DrawIndexedPrimitive 4 0 0 4 0 2": type, base, lowest vertex, vertex count, first
        // index, primitive count. A negative base keeps its sign.
        m_log.Add("DrawIndexedPrimitive" + Args({type, base, min, num, start, prims}));
        return m_inner->DrawIndexedPrimitive(type, base, min, num, start, prims);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min, UINT num, UINT prims, const void* indices,
                                   D3DFORMAT format, const void* vertices, UINT stride) override {
        m_log.Add("DrawIndexedPrimitiveUP" + Args({type, min, num, prims, format, stride}));
        // The addresses are kept out of the text and stored instead, so that a test can compare
        // them with the arrays it expects. Nothing is copied: the memory is the caller's and may
        // be read through them only while the caller keeps it.
        lastUpIndices = indices;
        lastUpVertices = vertices;
        return m_inner->DrawIndexedPrimitiveUP(type, min, num, prims, indices, format, vertices, stride);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* e, IDirect3DVertexDeclaration9** d) override {
        m_log.Add("CreateVertexDeclaration");
        return m_inner->CreateVertexDeclaration(e, d);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* d) override {
        m_log.Add("SetVertexDeclaration");
        return m_inner->SetVertexDeclaration(d);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** d) override { return m_inner->GetVertexDeclaration(d); }
    HRESULT CreateVertexShader(std::string_view g, IDirect3DVertexShader9** s, std::string* e) override {
        return m_inner->CreateVertexShader(g, s, e);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* s) override { return m_inner->SetVertexShader(s); }
    HRESULT GetVertexShader(IDirect3DVertexShader9** s) override { return m_inner->GetVertexShader(s); }
    HRESULT SetVertexShaderConstantF(UINT r, const float* d, UINT n) override {
        return m_inner->SetVertexShaderConstantF(r, d, n);
    }
    HRESULT GetVertexShaderConstantF(UINT r, float* d, UINT n) override {
        return m_inner->GetVertexShaderConstantF(r, d, n);
    }
    HRESULT CreatePixelShader(std::string_view g, IDirect3DPixelShader9** s, std::string* e) override {
        return m_inner->CreatePixelShader(g, s, e);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* s) override { return m_inner->SetPixelShader(s); }
    HRESULT GetPixelShader(IDirect3DPixelShader9** s) override { return m_inner->GetPixelShader(s); }
    HRESULT SetPixelShaderConstantF(UINT r, const float* d, UINT n) override {
        return m_inner->SetPixelShaderConstantF(r, d, n);
    }
    HRESULT GetPixelShaderConstantF(UINT r, float* d, UINT n) override {
        return m_inner->GetPixelShaderConstantF(r, d, n);
    }
    HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer9* b, UINT offset, UINT stride) override {
        // The buffer is not logged, so binding another buffer with the same stream, offset and
        // stride gives an identical entry.
        m_log.Add("SetStreamSource" + Args({n, offset, stride}));
        return m_inner->SetStreamSource(n, b, offset, stride);
    }
    HRESULT GetStreamSource(UINT n, IDirect3DVertexBuffer9** b, UINT* o, UINT* s) override {
        return m_inner->GetStreamSource(n, b, o, s);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* b) override {
        m_log.Add("SetIndices");
        return m_inner->SetIndices(b);
    }
    HRESULT GetIndices(IDirect3DIndexBuffer9** b) override { return m_inner->GetIndices(b); }
    HRESULT CreateQuery(D3DQUERYTYPE t, IDirect3DQuery9** q) override { return m_inner->CreateQuery(t, q); }
    void SetPresentHook(PresentHook h) override { m_inner->SetPresentHook(std::move(h)); }
    PresentedFrame ReadPresentedFrame() override { return m_inner->ReadPresentedFrame(); }
    std::uint64_t GetGlCallCount() override { return m_inner->GetGlCallCount(); }

    // Latest matrix for each transform state passed to SetTransform. A state that was never set
    // has no key, and indexing the map with it would add one, so look it up with find or count
    // first.
    std::map<DWORD, D3DMATRIX> transforms;
    D3DMATERIAL9 material;
    float clipPlane[4] = {};
    const void* lastUpIndices = nullptr;
    const void* lastUpVertices = nullptr;

private:
    IDirect3DDevice9* m_inner;
    SpyLog& m_log;
    // Starts at one for the reference that the creator hands to its caller, so a single Release
    // without any AddRef destroys the spy.
    ULONG m_refs = 1;
};

/// The layer's adapter object, whose devices are spied on; `device` is the last one made.
class SpyD3d final : public IDirect3D9 {
public:
    // Ownership works as in SpyDevice: the caller's reference to inner is taken over and the log
    // is only borrowed. Devices made here write to that same log, which must outlive them too.
    SpyD3d(IDirect3D9* inner, SpyLog& log) : m_inner(inner), m_log(log) {}

    ULONG AddRef() override { return ++m_refs; }
    // Devices are not touched here. A SpyDevice has its own count and no pointer back to the
    // adapter, so the spies may be released in either order.
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }
    UINT GetAdapterCount() override { return m_inner->GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9* i) override {
        return m_inner->GetAdapterIdentifier(a, f, i);
    }
    UINT GetAdapterModeCount(UINT a, D3DFORMAT f) override { return m_inner->GetAdapterModeCount(a, f); }
    HRESULT EnumAdapterModes(UINT a, D3DFORMAT f, UINT m, D3DDISPLAYMODE* d) override {
        return m_inner->EnumAdapterModes(a, f, m, d);
    }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* m) override { return m_inner->GetAdapterDisplayMode(a, m); }
    HMONITOR GetAdapterMonitor(UINT a) override { return m_inner->GetAdapterMonitor(a); }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT c) override {
        return m_inner->CheckDeviceFormat(a, t, af, u, r, c);
    }
    HRESULT CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT f, BOOL w, D3DMULTISAMPLE_TYPE m,
                                       DWORD* q) override {
        return m_inner->CheckDeviceMultiSampleType(a, t, f, w, m, q);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS9* c) override { return m_inner->GetDeviceCaps(a, t, c); }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD b, D3DPRESENT_PARAMETERS* p,
                         IDirect3DDevice9** out) override {
        // The layer fills a local pointer, so the caller is never handed a device that bypasses
        // the log.
        IDirect3DDevice9* inner = nullptr;
        const HRESULT made = m_inner->CreateDevice(a, t, w, b, p, &inner);
        // On failure neither *out nor device is written, so device still points at the one made
        // before, if there was one.
        if (FAILED(made) || inner == nullptr) return made;
        // The new spy starts with one reference, the caller's, and takes over the one that the
        // layer gave on inner. No AddRef is needed, and device itself holds none.
        device = new SpyDevice(inner, m_log);
        *out = device;
        return made;
    }

    /// Borrowed: lives while the driver holds it.
    SpyDevice* device = nullptr;

private:
    IDirect3D9* m_inner;
    SpyLog& m_log;
    ULONG m_refs = 1;
};

}  // namespace
