// A graphics device double for the Direct3D driver's tests: an adapter object and a device that
// answer like the real layer in the few ways the driver depends on, and write every call that
// changes device state into one log, so that tests can see which calls a driver operation made and
// in what order. Objects count their references; `LiveObjects` tells whether the driver released
// everything it made.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/d3d9.h"

namespace {

using namespace platform::gpu;

/// Texts of the logged calls, built the same way as the log writes them.
inline std::string RS(DWORD state, DWORD value) {
    return "RS " + std::to_string(state) + " " + std::to_string(value);
}
inline std::string SS(DWORD sampler, DWORD type, DWORD value) {
    return "SS " + std::to_string(sampler) + " " + std::to_string(type) + " " + std::to_string(value);
}
inline std::string TSS(DWORD stage, DWORD type, DWORD value) {
    return "TSS " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value);
}
// The text holds only the state number; the matrix itself is found in FakeDevice::transforms.
inline std::string Transform(DWORD state) {
    return "Transform " + std::to_string(state);
}

// The record shared by all the doubles of one test. They hold it by reference and lower `live` in
// their destructors, so it has to outlive every one of them. Entries are only appended here, which
// keeps the order of calls across different objects.
struct FakeWorld {
    std::vector<std::string> log;
    int live = 0;

    void Add(std::string text) { log.push_back(std::move(text)); }
    // Take a mark before the operation under test and pass it to Since afterwards: with 5 entries
    // at the mark and 7 later, Since returns the last two.
    std::size_t Mark() const { return log.size(); }
    // Returns copies, so later calls don't change the result. The mark must not be greater than
    // the present size of the log, or the range would start past its end.
    std::vector<std::string> Since(std::size_t mark) const {
        return std::vector<std::string>(log.begin() + std::ptrdiff_t(mark), log.end());
    }
    // Compares whole texts. "SetLight 0" finds nothing, because the logged text goes on with the
    // light's type; CountPrefix is the one for such calls.
    int Count(const std::string& text) const { return int(std::count(log.begin(), log.end(), text)); }
    /// Calls whose text starts with the prefix.
    int CountPrefix(const std::string& prefix) const {
        // A number at the end of a prefix also matches longer numbers: "RS 1" counts "RS 14 0" as
        // well. End the prefix with a space to count one state only.
        return int(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.starts_with(prefix); }));
    }
};

// Reference counting for every double, on top of the interface it stands for. An object starts
// with one reference that belongs to whoever created it, and deletes itself when the last one is
// released, so it has to be made with `new`.
template <class Base>
class FakeCounted : public Base {
public:
    // Construction and destruction are the two places that change `live`, so the number is right
    // however an object's last reference goes.
    explicit FakeCounted(FakeWorld& world) : m_world(world) { ++m_world.live; }
    ~FakeCounted() override { --m_world.live; }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is copied to a local because `m_refs` no longer exists once the object has
        // deleted itself.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    // Reads the count without the AddRef and Release pair that would otherwise be needed to learn
    // it.
    ULONG Refs() const { return m_refs; }

protected:
    FakeWorld& m_world;

private:
    ULONG m_refs = 1;
};

// A surface held in plain memory. Each pixel takes one DWORD whatever the format says, so a depth
// surface has the same layout as a colour one, and all pixels start at 0.
class FakeSurface final : public FakeCounted<IDirect3DSurface9> {
public:
    // The parameters hide the fields of the same names, so the initialisers read the arguments.
    // The cast to size_t makes the product of the extents a size_t calculation where that type is
    // wider than UINT.
    FakeSurface(FakeWorld& world, std::string name, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool)
        : FakeCounted(world),
          name(std::move(name)),
          width(width),
          height(height),
          format(format),
          pool(pool),
          pixels(std::size_t(width) * height) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    // Writes these four fields only; any other field keeps what the caller put there.
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
        desc->Format = format;
        desc->Width = width;
        desc->Height = height;
        desc->Pool = pool;
        return D3D_OK;
    }
    // Ignores the rectangle and the flags: the pointer is that of the first pixel even when a part
    // was asked for. The pitch is in bytes, so a width of 640 gives 2560. The pointer refers to
    // the surface's own storage and ends with the surface.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
        locked->pBits = pixels.data();
        locked->Pitch = INT(width * 4);
        return D3D_OK;
    }
    HRESULT UnlockRect() override { return D3D_OK; }

    std::string name;
    UINT width;
    UINT height;
    D3DFORMAT format;
    D3DPOOL pool;
    std::vector<DWORD> pixels;
};

/// A 2D render-target texture with one level.
class FakeTexture final : public FakeCounted<IDirect3DTexture9> {
public:
    // The texture keeps the reference that its level is created with. A texture therefore adds two
    // to `live`, one for itself and one for the level.
    FakeTexture(FakeWorld& world, UINT width, UINT height) : FakeCounted(world) {
        level = new FakeSurface(world, "tex", width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    }
    // Gives up the texture's own reference only. A level that a caller got from GetSurfaceLevel
    // lives on until that caller releases it too.
    ~FakeTexture() override { level->Release(); }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    // The level number is not looked at here or in LockRect; both answer for the single level.
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* desc) override { return level->GetDesc(desc); }
    HRESULT GetSurfaceLevel(UINT index, IDirect3DSurface9** out) override {
        if (index != 0) return D3DERR_INVALIDCALL;
        // The caller receives a reference of its own and has to release it, or the surface stays
        // in `live` after the texture has gone.
        level->AddRef();
        *out = level;
        return D3D_OK;
    }
    HRESULT LockRect(UINT, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        return level->LockRect(locked, rect, flags);
    }
    HRESULT UnlockRect(UINT) override { return D3D_OK; }

    FakeSurface* level;
};

/// Answers GetData from a script: each call takes the next answer, the last one repeating.
class FakeQuery final : public FakeCounted<IDirect3DQuery9> {
public:
    FakeQuery(FakeWorld& world, int number) : FakeCounted(world), number(number) {}

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
    DWORD GetDataSize() override { return sizeof(DWORD); }
    HRESULT Issue(DWORD flags) override {
        // Only the exact value D3DISSUE_BEGIN is logged as a begin; any other flags count as an
        // end.
        m_world.Add("Issue " + std::to_string(number) + (flags == D3DISSUE_BEGIN ? " begin" : " end"));
        return D3D_OK;
    }
    HRESULT GetData(void* data, DWORD size, DWORD flags) override {
        m_world.Add("GetData " + std::to_string(number) + (flags & D3DGETDATA_FLUSH ? " flush" : ""));
        // An empty script answers S_OK at once. With S_FALSE, S_FALSE, S_OK the first two calls
        // report that the result is not ready, and the third and all later ones succeed, because
        // the last answer is never removed.
        const HRESULT answer = answers.empty() ? S_OK : answers.front();
        if (answers.size() > 1) answers.pop_front();
        // The count is written only with a successful answer and enough room, so a caller that
        // polls too early finds its variable unchanged.
        if (answer == S_OK && data != nullptr && size >= sizeof(DWORD)) *static_cast<DWORD*>(data) = pixels;
        return answer;
    }

    int number;
    std::deque<HRESULT> answers;
    // The number of visible pixels that GetData reports; a test sets it before the driver asks.
    DWORD pixels = 0;
};

// Copied into a device when it is created. A later change to FakeD3d::deviceSetup reaches only the
// next device; for the present one, change the `setup` of the device itself.
struct FakeDeviceSetup {
    bool failQueries = false;
    /// The colour of pixel (x, y) of the last presented frame, as A8R8G8B8.
    DWORD (*frontPixel)(int x, int y) = nullptr;
};

// The device double. Calls that set state are logged, and for many of them the value is also kept
// in a public field for tests to read. Drawing renders nothing, and resources the tests do without
// are refused with an error code.
class FakeDevice final : public FakeCounted<IDirect3DDevice9> {
public:
    FakeDevice(FakeWorld& world, const D3DPRESENT_PARAMETERS& pp, const FakeDeviceSetup& setup)
        : FakeCounted(world), present(pp), setup(setup) {
        // Needs `present` for the extents, and the surface pointers must already be null because
        // Hold releases whatever it finds in a slot. Both are settled before the constructor's
        // body runs.
        MakeBackSurfaces();
    }
    ~FakeDevice() override { DropBackSurfaces(); }

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDeviceCaps(D3DCAPS9*) override { return D3D_OK; }
    // The new parameters are stored before the surfaces are rebuilt, since the extents come from
    // them. This happens even when `resetResult` is set to an error. An old surface that the
    // driver still holds keeps its old size until it is released.
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override {
        m_world.Add("Reset " + std::to_string(pp->BackBufferWidth) + "x" + std::to_string(pp->BackBufferHeight) +
                    " ms" + std::to_string(pp->MultiSampleType) + "." + std::to_string(pp->MultiSampleQuality));
        present = *pp;
        DropBackSurfaces();
        MakeBackSurfaces();
        return resetResult;
    }
    HRESULT Present(const RECT*, const RECT*) override {
        m_world.Add("Present");
        ++presents;
        // Fills the frame with a fixed byte, four bytes a pixel, so 640x480 gives 1228800 bytes.
        // It has to precede the hook, which may read the frame through ReadPresentedFrame.
        presented.assign(std::size_t(present.BackBufferWidth) * present.BackBufferHeight * 4, 0x7F);
        if (hook) hook();
        return D3D_OK;
    }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) override {
        return GetRenderTarget(0, out);
    }
    // Fills the destination over its own extents, not those of the back buffer, by asking
    // `frontPixel` for each position. Without that function every pixel becomes 0. The destination
    // must be a FakeSurface, because the cast is not checked.
    HRESULT GetFrontBufferData(UINT, IDirect3DSurface9* dest) override {
        m_world.Add("GetFrontBufferData");
        auto* surface = static_cast<FakeSurface*>(dest);
        for (UINT y = 0; y < surface->height; ++y)
            for (UINT x = 0; x < surface->width; ++x)
                surface->pixels[y * surface->width + x] = setup.frontPixel ? setup.frontPixel(int(x), int(y)) : 0;
        return D3D_OK;
    }
    HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface9*) override {
        m_world.Add("SetCursorProperties " + std::to_string(x) + " " + std::to_string(y));
        return D3D_OK;
    }
    BOOL ShowCursor(BOOL) override { return 0; }

    // Writes nothing to the log, so a test can see a new texture only through `live`. The level
    // count, usage, format and pool are ignored.
    HRESULT CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9** out) override {
        *out = new FakeTexture(m_world, width, height);
        return D3D_OK;
    }
    // Volume and cube textures, buffers and render target surfaces all fail like this and leave
    // the out pointer unwritten.
    HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                      IDirect3DSurface9** out) override {
        // The extents go into the log and into the surface's name, so a later
        // "SetDepthStencilSurface depth640x480" tells which surface was bound.
        m_world.Add("CreateDepthStencilSurface " + std::to_string(width) + "x" + std::to_string(height));
        *out = new FakeSurface(m_world, "depth" + std::to_string(width) + "x" + std::to_string(height), width, height,
                               format, D3DPOOL_DEFAULT);
        return D3D_OK;
    }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** out) override {
        *out = new FakeSurface(m_world, "plain", width, height, format, pool);
        return D3D_OK;
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return D3D_OK; }
    HRESULT StretchRect(IDirect3DSurface9* src, const RECT*, IDirect3DSurface9* dst, const RECT*,
                        D3DTEXTUREFILTERTYPE filter) override {
        // Logs the two names and the filter, as in "StretchRect tex back 2", and copies no pixels.
        // Both surfaces must be given, since their names are read without a check.
        m_world.Add("StretchRect " + static_cast<FakeSurface*>(src)->name + " " + static_cast<FakeSurface*>(dst)->name +
                    " " + std::to_string(filter));
        return D3D_OK;
    }

    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9* target) override {
        // A null target is refused before anything is logged, so `renderTarget` always points to a
        // surface once the device is built, and GetRenderTarget can use it without a check.
        if (target == nullptr) return D3DERR_INVALIDCALL;
        m_world.Add("SetRenderTarget " + static_cast<FakeSurface*>(target)->name);
        Hold(renderTarget, target);
        return D3D_OK;
    }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9** out) override {
        renderTarget->AddRef();
        *out = renderTarget;
        return D3D_OK;
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override {
        // Here null is allowed, unlike for the render target: it is logged as "-" and empties the
        // slot.
        m_world.Add("SetDepthStencilSurface " +
                    (surface ? static_cast<FakeSurface*>(surface)->name : std::string("-")));
        Hold(depthStencil, surface);
        return D3D_OK;
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override {
        if (depthStencil != nullptr) depthStencil->AddRef();
        *out = depthStencil;
        return D3D_OK;
    }

    HRESULT BeginScene() override {
        m_world.Add("BeginScene");
        return D3D_OK;
    }
    HRESULT EndScene() override {
        m_world.Add("EndScene");
        return D3D_OK;
    }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override {
        char text[96];
        // The colour is written as eight hex digits and the depth without trailing zeros: flags 3,
        // opaque black, depth 1 and stencil 0 give "Clear 3 ff000000 1 0". The casts match the
        // arguments to the format whatever type DWORD is.
        std::snprintf(text, sizeof text, "Clear %lu %08lx %g %lu", (unsigned long)flags, (unsigned long)colour, z,
                      (unsigned long)stencil);
        m_world.Add(text);
        return D3D_OK;
    }

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
        m_world.Add(Transform(state));
        transforms[state] = *m;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override {
        *m = transforms[state];
        return D3D_OK;
    }
    HRESULT SetViewport(const D3DVIEWPORT9* v) override {
        // The text has only the position and extents; the depth range must be read from
        // `viewport`.
        m_world.Add("Viewport " + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) +
                    " " + std::to_string(v->Height));
        viewport = *v;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT9* v) override {
        *v = viewport;
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL9*) override {
        m_world.Add("Material");
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL9*) override { return D3D_OK; }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override {
        // Two lights of one type log the same text for an index, so a test of colour or position
        // has to look in `lights`.
        m_world.Add("SetLight " + std::to_string(index) + " type " + std::to_string(light->Type));
        lights[index] = *light;
        return D3D_OK;
    }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override {
        *light = lights[index];
        return D3D_OK;
    }
    HRESULT LightEnable(DWORD index, BOOL on) override {
        m_world.Add("LightEnable " + std::to_string(index) + " " + std::to_string(on));
        return D3D_OK;
    }
    HRESULT GetLightEnable(DWORD, BOOL*) override { return D3D_OK; }
    HRESULT SetClipPlane(DWORD index, const float* p) override {
        char text[96];
        // The plane (0, 0, 1, -0.5) at index 0 becomes "ClipPlane 0 0 0 1 -0.5".
        std::snprintf(text, sizeof text, "ClipPlane %lu %g %g %g %g", (unsigned long)index, p[0], p[1], p[2], p[3]);
        m_world.Add(text);
        return D3D_OK;
    }
    HRESULT GetClipPlane(DWORD, float*) override { return D3D_OK; }
    // The call is logged and the value stored even when `renderStateResult` is an error, so a test
    // of failing calls still sees what the driver tried to set. A state that was never set reads
    // as 0.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        m_world.Add(RS(state, value));
        renderStates[state] = value;
        return renderStateResult;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        *value = renderStates[state];
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* tex) override {
        // Tells only whether a texture was bound, not which one. No reference is taken, so binding
        // does not prolong a texture's life.
        m_world.Add("SetTexture " + std::to_string(stage) + (tex ? " tex" : " -"));
        return D3D_OK;
    }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture9** out) override {
        *out = nullptr;
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        m_world.Add(TSS(stage, type, value));
        // The key is the pair of stage and type, so the same type on two stages keeps two values.
        // The sampler states work the same way.
        stageStates[{stage, type}] = value;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3D_OK; }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        m_world.Add(SS(sampler, type, value));
        samplerStates[{sampler, type}] = value;
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return D3D_OK; }
    HRESULT SetSoftwareVertexProcessing(BOOL on) override {
        m_world.Add("SoftwareVertexProcessing " + std::to_string(on));
        return D3D_OK;
    }

    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override {
        m_world.Add("DrawIndexedPrimitive");
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                   UINT) override {
        m_world.Add("DrawIndexedPrimitiveUP");
        return D3D_OK;
    }

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3D_OK; }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return D3D_OK; }
    // Vertex and pixel programs never compile on this device. Neither the program pointer nor the
    // message string is written, so a caller can't rely on finding a message.
    HRESULT CreateVertexShader(std::string_view, IDirect3DVertexShader9**, std::string*) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return D3D_OK; }
    HRESULT GetVertexShader(IDirect3DVertexShader9**) override { return D3D_OK; }
    HRESULT SetVertexShaderConstantF(UINT, const float*, UINT) override { return D3D_OK; }
    HRESULT GetVertexShaderConstantF(UINT, float*, UINT) override { return D3D_OK; }
    HRESULT CreatePixelShader(std::string_view, IDirect3DPixelShader9**, std::string*) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3D_OK; }
    HRESULT GetPixelShader(IDirect3DPixelShader9**) override { return D3D_OK; }
    HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) override { return D3D_OK; }
    HRESULT GetPixelShaderConstantF(UINT, float*, UINT) override { return D3D_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3D_OK; }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return D3D_OK; }
    HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return D3D_OK; }
    HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return D3D_OK; }
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) override {
        // This check comes before the one for a null `out`, so a caller that only asks whether
        // queries are supported is also told no when `failQueries` is set.
        if (type != D3DQUERYTYPE_OCCLUSION || setup.failQueries) return D3DERR_NOTAVAILABLE;
        if (out == nullptr) return D3D_OK;
        // Numbers start at 1 and follow the order of creation. The list is never shortened here,
        // so the number of a released query is not given out again.
        auto* query = new FakeQuery(m_world, int(queries.size()) + 1);
        queries.push_back(query);
        m_world.Add("CreateQuery " + std::to_string(query->number));
        *out = query;
        return D3D_OK;
    }

    void SetPresentHook(PresentHook h) override { hook = std::move(h); }
    // The size comes from the present parameters and the bytes from the last Present, so before
    // the first Present the size is set but the bytes are empty.
    PresentedFrame ReadPresentedFrame() override {
        return {int(present.BackBufferWidth), int(present.BackBufferHeight), presented};
    }
    std::uint64_t GetGlCallCount() override { return 0; }

    D3DPRESENT_PARAMETERS present;
    FakeDeviceSetup setup;
    // A test sets these two results to an error to make Reset or SetRenderState fail from then on.
    HRESULT resetResult = D3D_OK;
    HRESULT renderStateResult = D3D_OK;
    int presents = 0;
    PresentHook hook;
    std::vector<std::uint8_t> presented;
    std::map<DWORD, DWORD> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> samplerStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> stageStates;
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<DWORD, D3DLIGHT9> lights;
    D3DVIEWPORT9 viewport;
    /// Borrowed: a query lives while the driver holds it.
    std::vector<FakeQuery*> queries;
    // Each of these four pointers owns a reference. After creation the first two refer to the same
    // surfaces as the last two, which makes two references for each surface.
    FakeSurface* renderTarget = nullptr;
    FakeSurface* depthStencil = nullptr;
    FakeSurface* backBuffer = nullptr;
    FakeSurface* backDepth = nullptr;

private:
    // Puts a surface into a slot that owns a reference; null empties it. The new surface gains its
    // reference before the old one loses its own, because both can be the same object: with a
    // count of 1, releasing first would delete the surface about to be stored.
    static void Hold(FakeSurface*& slot, IDirect3DSurface9* surface) {
        if (surface != nullptr) surface->AddRef();
        if (slot != nullptr) slot->Release();
        slot = static_cast<FakeSurface*>(surface);
    }
    void MakeBackSurfaces() {
        backBuffer = new FakeSurface(m_world, "back", present.BackBufferWidth, present.BackBufferHeight,
                                     D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        backDepth = new FakeSurface(m_world, "backdepth", present.BackBufferWidth, present.BackBufferHeight,
                                    D3DFMT_D24S8, D3DPOOL_DEFAULT);
        Hold(renderTarget, backBuffer);
        Hold(depthStencil, backDepth);
    }
    // The slots are emptied first, whatever they hold by then, such as a texture level bound by
    // the driver. Then the references from creation are dropped. The pointers are cleared so that
    // none is left to a deleted surface.
    void DropBackSurfaces() {
        Hold(renderTarget, nullptr);
        Hold(depthStencil, nullptr);
        if (backBuffer) backBuffer->Release();
        if (backDepth) backDepth->Release();
        backBuffer = nullptr;
        backDepth = nullptr;
    }
};

/// A device as the real layer describes itself; tests change what they test.
inline D3DCAPS9 FakeCaps() {
    D3DCAPS9 caps;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_COLORWRITEENABLE;
    // Power-of-two sizes are the general rule here and the conditional cap loosens it, so
    // rectangle textures may keep other extents by default. A test that needs strict rounding has
    // to take that cap away.
    caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_CUBEMAP |
                       D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2 | D3DPTEXTURECAPS_VOLUMEMAP_POW2;
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxVolumeExtent = 256;
    caps.StencilCaps = D3DSTENCILCAPS_TWOSIDED;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 1;
    caps.MaxVertexBlendMatrices = 3;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    // Both program versions are 3.0, the highest that the driver can find here; setting one to 0
    // describes a device without such programs.
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.DeclTypes = D3DDTCAPS_UBYTE4;
    return caps;
}

// The adapter double. Its public fields are read when the driver makes the call concerned, so a
// change affects later calls only, and caps already handed out stay as they were.
class FakeD3d final : public FakeCounted<IDirect3D9> {
public:
    explicit FakeD3d(FakeWorld& world) : FakeCounted(world) {}
    ~FakeD3d() override {
        // Gives back the reference kept for the tests. Until then the device and its surfaces
        // still count in `live`, even after the driver has released everything.
        if (device) device->Release();
    }

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
        id->Description = description;
        id->VendorId = vendorId;
        id->DeviceId = deviceId;
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT, D3DFORMAT format) override {
        // Only one format has display modes; for any other the count is 0, whatever `modes`
        // contains.
        return format == D3DFMT_X8R8G8B8 ? UINT(modes.size()) : 0;
    }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT mode, D3DDISPLAYMODE* out) override {
        if (mode >= modes.size()) return D3DERR_INVALIDCALL;
        *out = modes[mode];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) override {
        *out = desktop;
        return D3D_OK;
    }
    HMONITOR GetAdapterMonitor(UINT) override { return 0; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) override {
        // Only a depth-stencil use can be refused, either by format or through `depthTextures`.
        // Every other use is accepted for any format.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return depthTextures && format == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT format, BOOL, D3DMULTISAMPLE_TYPE,
                                       DWORD* levels) override {
        // Colour and depth have separate counts so that a test can let them disagree, for example
        // 4 levels for colour and 2 for depth. A count of 0 means that multisampling is refused.
        const DWORD offered = format == D3DFMT_D24S8 ? depthLevels : colourLevels;
        if (offered == 0) return D3DERR_NOTAVAILABLE;
        if (levels != nullptr) *levels = offered;
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* out) override {
        // Only the hardware type is refused, so a driver that falls back to another device type
        // still gets caps.
        if (type == D3DDEVTYPE_HAL && noHardware) return D3DERR_NOTAVAILABLE;
        *out = caps;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND, DWORD behaviour, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override {
        m_world.Add("CreateDevice " + std::to_string(pp->BackBufferWidth) + "x" + std::to_string(pp->BackBufferHeight) +
                    " type " + std::to_string(type) + " behaviour " + std::to_string(behaviour));
        // Recorded before the failure check, so `created` and the log also contain the attempts
        // that failed, in order, and show what the driver changed between them.
        created.push_back(*pp);
        // Counts down to 0: with 2, the first two attempts fail and the third succeeds.
        if (failCreates > 0) {
            --failCreates;
            return D3DERR_NOTAVAILABLE;
        }
        // Only the double's own reference to the earlier device goes here; if the driver still
        // holds one, that device lives on, but `device` no longer leads to it.
        if (device) device->Release();
        device = new FakeDevice(m_world, *pp, deviceSetup);
        // The reference from `new` stays with the double and this second one goes to the driver,
        // whose Release then leaves the count at 1.
        device->AddRef();
        *out = device;
        return D3D_OK;
    }

    D3DCAPS9 caps = FakeCaps();
    std::vector<D3DDISPLAYMODE> modes{{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    D3DDISPLAYMODE desktop{1280, 1024, 60, D3DFMT_X8R8G8B8};
    std::string description = "Fake adapter";
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    DWORD colourLevels = 4;
    DWORD depthLevels = 4;
    bool depthTextures = true;
    bool noHardware = false;
    int failCreates = 0;
    FakeDeviceSetup deviceSetup;
    std::vector<D3DPRESENT_PARAMETERS> created;
    /// The last device made; the double keeps one reference so that tests can look at it after the
    /// driver has let it go.
    FakeDevice* device = nullptr;
};

}  // namespace
