/*
 * Runs the engine's life, its frames and its render targets. Construct opens the window, makes the
 * device and hooks the window up to presented frames; Shutdown takes this down in an order that
 * keeps the device alive until its users have let go. EndRender closes, presents and reopens the
 * scene, and goes through ResetDevice when a lost device can be recovered, as SetMode and
 * UpdateClientSize do when the back buffer changes. BeginTarget redirects drawing to a texture and
 * UpdateClientSize brings it back to the back buffer. Resources live in tables indexed by the ids
 * handed out.
 */
#include "drv/d3d/gfx_eng.h"

#include <algorithm>

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/enum_adapter.h"
#include "drv/d3d/process.h"
#include "platform/immediate_exit.h"
#include "platform/window.h"
#include "util/mem/mem_stack.h"
#include "util/os/message_box.h"
#include "util/stream/storage.h"

using namespace platform::gpu;

namespace {

/// The log is written out first: the box may be the last thing the process does.
void ExitWithBox(v3d_CUtilMsgHandler* handler, const char* text) {
    // Without a handler there is nothing to flush, and the box is still shown.
    if (handler != nullptr) {
        for (v3d_CUtilMsgEval* eval = handler->GetFirstEval(); eval != nullptr; eval = eval->GetNextEval())
            eval->Flush();
    }
    v3d_UtilMessageBox(kDrvD3dAbortCaption, text, kUtilMsgBoxIconError);
    platform::ExitImmediately(1);
}

// Returns a reference to the one stored function, so that v3d_DrvD3dSetAbort writes the same slot
// that Abort reads. It starts out as ExitWithBox.
v3d_DrvD3dAbortFn& AbortFn() {
    static v3d_DrvD3dAbortFn abort = ExitWithBox;
    return abort;
}

// Has static storage because GetBoneMatrix returns a reference to it.
constexpr D3DMATRIX kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Looks the window up from its handle at each use instead of keeping a pointer, which could
// outlive the window. Callers must test the result for null.
platform::Window* WindowOf(v3d_DrvWnd wnd) {
    return wnd == v3d_DrvWnd::None ? nullptr : platform::Window::FromHandle(static_cast<std::uintptr_t>(wnd));
}

}  // namespace

void v3d_DrvD3dSetAbort(v3d_DrvD3dAbortFn abort) {
    // Passing null puts the default back.
    AbortFn() = abort != nullptr ? abort : ExitWithBox;
}

v3d_CDrvD3dGfxEng::v3d_CDrvD3dGfxEng(const Setup& setup)
    : m_handler(setup.handler),
      m_infoText(setup.info),
      m_factory(setup.factory),
      m_memStack(setup.memStack),
      m_resMgr(setup.resMgr),
      m_storage(setup.storage),
      m_ctx(setup.ctx),
      m_param(v3d_CDrvD3dParam::Read(setup.handler, setup.settings)),
      m_flags(setup.flags) {
    // The trace has to be filled before Construct, which hands it to the enumerator and makes
    // guarded calls with it.
    m_trace.handler = setup.handler;
    m_trace.logCalls = m_param.logDxCalls;
    std::fill(std::begin(m_transf.palette), std::end(m_transf.palette), kIdentity);
    Construct(setup);
}

v3d_CDrvD3dGfxEng::~v3d_CDrvD3dGfxEng() {
    Shutdown();
}

void v3d_CDrvD3dGfxEng::Abort(const char* text) {
    AbortFn()(m_handler.Get(), text);
}

void v3d_CDrvD3dGfxEng::Construct(const Setup& setup) {
    m_info.fullscreen = v3d_DrvGfxHas(setup.flags, v3d_DrvGfxFlag::Fullscreen) && !m_param.fakedFullscreen;
    // The cast also gives null for a null context, so both cases take the branch below. m_win
    // takes no reference; m_ctx keeps the object alive.
    m_win = dynamic_cast<v3d_CDrvWin32CtxInterf*>(setup.ctx);
    if (m_win == nullptr) {
        v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kDrvD3dWrongContext, m_infoText));
        ResetDeviceState();
        return;
    }
    m_d3d.Adopt(v3d_DrvD3dMakeObject());
    // Construction goes on after this report: the enumerator lists nothing for a null object, so
    // the missing-adapter branch below ends it.
    if (!m_d3d) v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kDrvD3dCreateD3d, m_infoText));
    v3d_CDrvD3dEnumerator enumerator(m_d3d.Get(), m_trace);
    enumerator.Enumerate(v3d_DrvGfxHas(setup.flags, v3d_DrvGfxFlag::Software),
                         v3d_DrvGfxHas(setup.flags, v3d_DrvGfxFlag::NoStencil));
    // Borrowed from the local enumerator, which lives to the end of this method and so covers both
    // CreateDevice calls.
    const v3d_CDrvD3dEnumAdapter* adapter = enumerator.GetUsable();
    if (adapter == nullptr) {
        Abort(kDrvD3dNoModes);
        // Reached only when a replacement abort function returns, since ExitWithBox ends the
        // process.
        v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kDrvD3dNoAdapter, m_infoText));
        ResetDeviceState();
        return;
    }
    const HMONITOR monitor = Dx("GetAdapterMonitor", [&] { return m_d3d->GetAdapterMonitor(adapter->ordinal); });
    OpenWindow(setup, monitor);
    CreateDevice(*adapter, setup.width, setup.height, setup.depth, setup.frequency, setup.multisample);
    // The second try also drops the requested refresh rate and multisampling, so that neither can
    // be what makes it fail.
    if (!m_device) CreateDevice(*adapter, 1024, 768, 32, 0, 0);
    if (!m_device) {
        Abort(kDrvD3dNoDevice);
        ResetDeviceState();
        return;
    }
    m_info.lost = false;
    BuildTexEnv();
    ResetDeviceState();
    InstallPresentHook();
    SetTargetSize(m_info.screenWidth, m_info.screenHeight);
    m_textures.quality = -1;
}

bool v3d_CDrvD3dGfxEng::OpenWindow(const Setup& setup, HMONITOR monitor) {
    // The window must be able to take the device's OpenGL context when it is made.
    platform::RequestOpenGlWindows(true);
    m_win->CreateWnd(m_handler.Get(), m_infoText, m_info.fullscreen, static_cast<v3d_DrvMonitor>(monitor), setup.width,
                     setup.height, setup.depth, setup.frequency);
    m_wnd = m_win->GetWnd(m_handler.Get(), m_infoText);
    return m_wnd != v3d_DrvWnd::None;
}

void v3d_CDrvD3dGfxEng::InstallPresentHook() {
    if (!m_device || WindowOf(m_wnd) == nullptr) return;
    // The window reads the frame from the device only when it is asked for it; the device tells it of
    // each frame by the window's handle, so that a frame presented after the window has gone is dropped.
    IDirect3DDevice9* device = m_device.Get();
    // The callback holds a plain device pointer, so the source must be taken off the window before
    // the device is released, as Shutdown does. The row stride is four bytes a pixel: 3200 for a
    // frame 800 wide.
    WindowOf(m_wnd)->SetFrameSource([device](platform::Window& window) {
        const PresentedFrame frame = device->ReadPresentedFrame();
        window.KeepPresentedFrame(frame.width, frame.height, frame.rgba, frame.width * 4, false);
    });
    // Copied to a local so that the hook captures the handle by value and not the engine.
    const v3d_DrvWnd wnd = m_wnd;
    m_device->SetPresentHook([wnd] {
        if (platform::Window* window = WindowOf(wnd)) window->MarkFramePresented();
    });
}

// The result of GetPresentedFrame is dropped on purpose. The call is made for its effect: the
// window runs the frame source and keeps its own copy of the pixels.
void v3d_CDrvD3dGfxEng::KeepPresentedFrame() {
    platform::Window* window = WindowOf(m_wnd);
    if (window != nullptr) window->GetPresentedFrame();
}

void v3d_CDrvD3dGfxEng::Shutdown() {
    if (m_shutdown) return;
    // Set before any work, so that a second call, such as the destructor's after an explicit
    // Shutdown, returns at once.
    m_shutdown = true;
    // The frame presented last stays with the window, read before the device goes.
    KeepPresentedFrame();
    // Must follow KeepPresentedFrame, which needs the source, and precede the release of the
    // device that the source points to.
    if (platform::Window* window = WindowOf(m_wnd)) window->SetFrameSource({});
    if (m_win != nullptr) m_win->NotifyWndDestroyed();
    if (m_device) m_device->SetPresentHook({});
    m_progs.current.Reset();
    m_progs.table.RemoveAll();
    m_progs.ids.Reset();
    m_progs.env.Reset();
    m_progs.ctx.Reset();
    m_geom.batches.RemoveAll();
    m_geom.batchIds.Reset();
    m_visib.current.Reset();
    m_visib.reuse.RemoveAll();
    m_visib.table.RemoveAll();
    m_visib.ids.Reset();
    // Has to come before ReleaseDeviceObjects, because unbinding the samplers still needs the
    // device.
    ReleaseD3d();
    ReleaseDeviceObjects();
    m_textures.env.Reset();
}

// The surfaces are released first and the device last. Two holders can refer to the same surface,
// for example colour and backBuffer after UpdateClientSize; each gives up only its own reference.
void v3d_CDrvD3dGfxEng::ReleaseDeviceObjects() {
    for (v3d_CDrvDxCom<IDirect3DSurface9>* surface :
         {&m_surfaces.colour, &m_surfaces.depth, &m_surfaces.backBuffer, &m_surfaces.backDepth, &m_surfaces.targetDepth,
          &m_surfaces.cursor}) {
        if (*surface) Dx("Release", [&] { surface->Reset(); });
    }
    // Cleared with the surface, because EnsureTargetDepth takes the larger of the request and
    // these sizes and would otherwise grow from a surface that is gone.
    m_surfaces.targetDepthWidth = 0;
    m_surfaces.targetDepthHeight = 0;
    if (m_device) Dx("Release", [&] { m_device.Reset(); });
    m_inScene = false;
}

// Direct3D 9 refuses to reset a device while default-pool resources are still referenced, so the
// engine's holders are emptied here before Reset. FetchBackSurfaces runs after the reset, and
// EnsureTargetDepth makes the target depth again on demand.
void v3d_CDrvD3dGfxEng::ReleaseDefaultPoolObjects() {
    ReleaseDynBufs();
    m_surfaces.targetDepth.Reset();
    m_surfaces.targetDepthWidth = 0;
    m_surfaces.targetDepthHeight = 0;
    m_surfaces.colour.Reset();
    m_surfaces.depth.Reset();
    m_surfaces.backBuffer.Reset();
    m_surfaces.backDepth.Reset();
}

// Resets with m_info.present as it stands, so callers write the new size and multisampling there
// first. The steps around Reset are ordered: keep the frame, end the scene, release the surfaces,
// reset, then fetch the surfaces, states and textures anew.
bool v3d_CDrvD3dGfxEng::ResetDevice() {
    if (!m_device) return false;
    // A reset loses the device's copy of the frame presented last; the window keeps its own.
    KeepPresentedFrame();
    const bool wasInScene = m_inScene;
    if (m_inScene) Dx("EndScene", [&] { return m_device->EndScene(); });
    m_inScene = false;
    ReleaseDefaultPoolObjects();
    const HRESULT result = Dx("Reset", [&] { return m_device->Reset(&m_info.present); });
    FetchBackSurfaces();
    ResetDeviceState();
    for (const auto& tex : m_textures.table)
        if (tex != nullptr) tex->OnDeviceReset();
    // Reopens only a scene that was open on entry. EndRender has already closed its scene when it
    // calls this, so there the scene stays closed until EndRender opens it.
    if (wasInScene) m_inScene = SUCCEEDED(Dx("BeginScene", [&] { return m_device->BeginScene(); }));
    // A failed reset leaves the lost flag as it was.
    if (SUCCEEDED(result)) m_info.lost = false;
    return SUCCEEDED(result);
}

// The arguments are both input and output: without a window the values passed in are kept, so
// callers put a sensible fallback there first. An empty client area comes out as 1 by 1.
void v3d_CDrvD3dGfxEng::ClientSize(int& width, int& height) const {
    if (const platform::Window* window = WindowOf(m_wnd)) {
        const platform::Rect client = window->GetClientRect();
        width = client.Width();
        height = client.Height();
    }
    // Every division by the target size needs at least one pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void v3d_CDrvD3dGfxEng::SetTargetSize(int width, int height) {
    m_info.targetWidth = width;
    m_info.targetHeight = height;
    // Clip space is 2 units wide, so half a pixel is 1/width. A target of 800 by 600 gives
    // -0.00125 and about 0.00167, a shift left and up that lines texels up with pixels under the
    // Direct3D 9 rasterisation rules. A size of zero gives no shift instead of a division by zero.
    m_transf.halfPixelX = width > 0 ? -1.0f / float(width) : 0.0f;
    m_transf.halfPixelY = height > 0 ? 1.0f / float(height) : 0.0f;
    // The offsets depend on the target size, so the transforms are marked as changed even when no
    // matrix was set.
    m_transf.projectionChanged = true;
    m_transf.changed = true;
}

// The display number is ignored. The window changes first, then the presentation parameters are
// derived from it, and the device is reset last. The new sizes and flags are recorded even when
// the reset fails; only the return value tells.
bool v3d_CDrvD3dGfxEng::SetMode(int, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                                int multisample) {
    if (!m_device || m_win == nullptr) return false;
    const bool fullscreen = v3d_DrvGfxHas(flags, v3d_DrvGfxFlag::Fullscreen) && !m_param.fakedFullscreen;
    m_win->SetDisplayMode(m_handler.Get(), m_infoText, fullscreen, static_cast<v3d_DrvMonitor>(m_info.monitor), width,
                          height, depth, frequency);
    m_info.fullscreen = fullscreen;
    D3DPRESENT_PARAMETERS& pp = m_info.present;
    pp.Windowed = !fullscreen;
    if (fullscreen) {
        // A full-screen request without a usable size takes the adapter's current display mode.
        if (width <= 0 || height <= 0) {
            D3DDISPLAYMODE mode;
            Dx("GetAdapterDisplayMode", [&] { return m_d3d->GetAdapterDisplayMode(m_info.adapter, &mode); });
            width = int(mode.Width);
            height = int(mode.Height);
        }
        width = std::max(width, 1);
        height = std::max(height, 1);
    } else {
        // In a window the back buffer follows the real client area, which can differ from the size
        // asked for. It is read after SetDisplayMode so that it reflects the new window.
        ClientSize(width, height);
    }
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    // Direct3D 9 requires a rate of 0 in windowed mode; in full screen 0 means the default rate,
    // which a negative request also becomes.
    pp.FullScreen_RefreshRateInHz = fullscreen ? UINT(std::max(frequency, 0)) : 0;
    pp.PresentationInterval =
        v3d_DrvGfxHas(flags, v3d_DrvGfxFlag::Synch) ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    m_info.screenWidth = width;
    m_info.screenHeight = height;
    const int level = ClampMultisample(multisample, m_info.adapter, m_info.devType);
    pp.MultiSampleType = level > 0 ? D3DMULTISAMPLE_NONMASKABLE : D3DMULTISAMPLE_NONE;
    // Levels count from 1 and qualities from 0: level 3 becomes quality 2, while level 0 turns
    // multisampling off.
    pp.MultiSampleQuality = level > 0 ? DWORD(level - 1) : 0;
    m_info.multisampled = level > 0;
    const bool reset = ResetDevice();
    // ResetDevice restores a scene only if one was open, so this opens one when there was none or
    // when reopening failed.
    if (!m_inScene) m_inScene = SUCCEEDED(Dx("BeginScene", [&] { return m_device->BeginScene(); }));
    SetTargetSize(width, height);
    m_flags = flags;
    return reset;
}

// Ends one frame and leaves the device inside the scene of the next. The scene must be closed
// before Present, and it is opened again after any reset.
void v3d_CDrvD3dGfxEng::EndRender() {
    if (!m_device) return;
    if (m_inScene) Dx("EndScene", [&] { return m_device->EndScene(); });
    m_inScene = false;
    const HRESULT presented = Dx("Present", [&] { return m_device->Present(nullptr, nullptr); });
    if (SUCCEEDED(presented)) ++m_presentCount;
    // Asked on each frame, because it tells a device that is still lost from one that is ready to
    // be reset. While it answers D3DERR_DEVICELOST the engine only marks the loss; once it answers
    // D3DERR_DEVICENOTRESET, ResetDevice runs and clears the mark on success.
    const HRESULT level = Dx("TestCooperativeLevel", [&] { return m_device->TestCooperativeLevel(); });
    if (presented == D3DERR_DEVICELOST || FAILED(level)) {
        m_info.lost = true;
        if (level == D3DERR_DEVICENOTRESET) ResetDevice();
    }
    m_inScene = SUCCEEDED(Dx("BeginScene", [&] { return m_device->BeginScene(); }));
    if (m_win != nullptr) m_win->StoreScreenshotIfDue();
    // Counts each call with a device, whereas m_presentCount counts only the presents that
    // succeeded.
    ++m_info.frameCount;
}

// Makes the back buffer the target again, after first fitting it to the client area. In full
// screen the client size is ignored and the back buffer keeps its size.
void v3d_CDrvD3dGfxEng::UpdateClientSize(int) {
    if (!m_device) return;
    int width = m_info.screenWidth;
    int height = m_info.screenHeight;
    ClientSize(width, height);
    if (!m_info.fullscreen && (width != m_info.screenWidth || height != m_info.screenHeight)) {
        m_info.present.BackBufferWidth = UINT(width);
        m_info.present.BackBufferHeight = UINT(height);
        m_info.screenWidth = width;
        m_info.screenHeight = height;
        ResetDevice();
    }
    // Must follow the possible reset, which releases the old back surfaces and fetches new ones.
    m_surfaces.colour = m_surfaces.backBuffer;
    m_surfaces.depth = m_surfaces.backDepth;
    ApplyTargetSurfaces();
    SetTargetSize(m_info.screenWidth, m_info.screenHeight);
    SetViewport(0, 0, 1, 1);
    InstallCursor();
}

void v3d_CDrvD3dGfxEng::ApplyTargetSurfaces() {
    if (!m_device) return;
    IDirect3DSurface9* colour = m_surfaces.colour.Get();
    IDirect3DSurface9* depth = m_surfaces.depth.Get();
    Dx("SetRenderTarget", [&] { return m_device->SetRenderTarget(0, colour); });
    // A null depth surface is allowed and leaves the device without a depth buffer.
    Dx("SetDepthStencilSurface", [&] { return m_device->SetDepthStencilSurface(depth); });
}

bool v3d_CDrvD3dGfxEng::EnsureTargetDepth(int width, int height) {
    if (m_surfaces.targetDepth && m_surfaces.targetDepthWidth >= width && m_surfaces.targetDepthHeight >= height) {
        return true;
    }
    // One surface serves every target: it only ever grows.
    const int w = std::max(width, m_surfaces.targetDepthWidth);
    const int h = std::max(height, m_surfaces.targetDepthHeight);
    // The old surface is let go before the new one is made, and the sizes are set again only on
    // success, so a failure leaves no surface and a size of zero.
    m_surfaces.targetDepth.Reset();
    m_surfaces.targetDepthWidth = 0;
    m_surfaces.targetDepthHeight = 0;
    const HRESULT made = Dx("CreateDepthStencilSurface", [&] {
        // Made without multisampling to match the texture surfaces it is used with, since Direct3D
        // 9 needs colour and depth of the same multisample type.
        return m_device->CreateDepthStencilSurface(UINT(w), UINT(h), m_info.depthFormat, D3DMULTISAMPLE_NONE, 0, false,
                                                   m_surfaces.targetDepth.Out());
    });
    if (FAILED(made)) return false;
    m_surfaces.targetDepthWidth = w;
    m_surfaces.targetDepthHeight = h;
    return true;
}

// Uses only the first entry of targets. Each check that fails returns before anything is changed,
// so drawing then continues into the previous target.
void v3d_CDrvD3dGfxEng::BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) {
    if (targets.empty() || !m_device || width < 1 || height < 1) return;
    v3d_CDrvD3dTex* tex = FindTex(targets.front().texId);
    if (tex == nullptr) return;
    v3d_CDrvDxCom<IDirect3DSurface9> surface = tex->GetTargetSurface(targets.front().face);
    if (!surface) return;
    EnsureTargetDepth(width, height);
    // The holder takes its own reference, so the surface outlives the local one.
    m_surfaces.colour = surface;
    m_surfaces.depth = m_surfaces.targetDepth;
    ApplyTargetSurfaces();
    SetTargetSize(width, height);
    SetViewport(0, 0, 1, 1);
    ForgetTexture(tex);
    InstallCursor();
}

// Clears the recorded size only. The texture's surfaces stay set on the device until
// UpdateClientSize or another BeginTarget replaces them.
void v3d_CDrvD3dGfxEng::EndTarget() {
    m_info.targetWidth = 0;
    m_info.targetHeight = 0;
}

void v3d_CDrvD3dGfxEng::EndTargetAlt() {
    EndTarget();
}

void v3d_CDrvD3dGfxEng::InstallCursor() {
    if (!m_device || !m_surfaces.cursor) return;
    IDirect3DSurface9* cursor = m_surfaces.cursor.Get();
    // The cursor's hot spot is 4 pixels from its left edge and 7 from its top.
    Dx("SetCursorProperties", [&] { return m_device->SetCursorProperties(4, 7, cursor); });
}

void v3d_CDrvD3dGfxEng::StoreNextScreenshot() {
    if (m_device && m_win != nullptr) m_win->StoreScreenshot();
}

// Replaces the whole previous list with a copy, so the caller's values need to last only for the
// call. An empty span empties the list.
void v3d_CDrvD3dGfxEng::SetProgParam(std::span<const v3d_CUtilVec4<float>> values) {
    m_progs.params.SetCount(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), m_progs.params.begin());
}

void v3d_CDrvD3dGfxEng::ReleaseAllTextures() {
    for (int stage = 0; stage < m_info.samplerCount; ++stage) {
        if (m_device) Dx("SetTexture", [&] { return m_device->SetTexture(DWORD(stage), nullptr); });
    }
    // These arrays hold plain pointers, so they are cleared before the table gives up its
    // references; otherwise they would point at destroyed textures. The copies kept by SaveState
    // need the same.
    for (v3d_CDrvD3dTex*& tex : m_textures.onDevice) tex = nullptr;
    for (v3d_CDrvD3dTex*& tex : m_textures.requested) tex = nullptr;
    for (v3d_CDrvD3dTex*& tex : m_saved.onDevice) tex = nullptr;
    for (v3d_CDrvD3dTex*& tex : m_saved.requested) tex = nullptr;
    // Starts the numbering afresh, so an id handed out before this call must not be used again: it
    // may later name another texture.
    m_textures.ids.Reset();
    m_textures.table.RemoveAll();
}

// Touches only the record of what the device holds. The request made by SetTex stays, and the
// difference between the two makes ApplyTextures bind the texture again.
void v3d_CDrvD3dGfxEng::ForgetTexture(const v3d_CDrvD3dTex* tex) {
    for (v3d_CDrvD3dTex*& bound : m_textures.onDevice)
        if (bound == tex) bound = nullptr;
}

void v3d_CDrvD3dGfxEng::ReleaseD3d() {
    ReleaseAllTextures();
    ReleaseDynBufs();
    if (m_d3d) Dx("Release", [&] { m_d3d.Reset(); });
}

namespace {

// The table is grown to reach the id, so the pool alone decides the numbering and the id is the
// direct index that Find uses.
template <class T>
int Store(v3d_CUtilHandlePool& ids, v3d_CUtilPtrArray<T>& table, T* object) {
    const int id = ids.Alloc();
    table.SetAtGrow(id, object);
    return id;
}

// An id outside the table gives null, so callers can pass one that was never handed out.
template <class T>
T* Find(const v3d_CUtilPtrArray<T>& table, int id) {
    return table.IsValidIdx(id) ? table.GetAt(id) : nullptr;
}

}  // namespace

int v3d_CDrvD3dGfxEng::StoreTex(v3d_CDrvD3dTex* tex) {
    return Store(m_textures.ids, m_textures.table, tex);
}

v3d_CDrvD3dTex* v3d_CDrvD3dGfxEng::FindTex(int id) const {
    return Find(m_textures.table, id);
}

int v3d_CDrvD3dGfxEng::StoreProg(v3d_CDrvD3dProgObj* prog) {
    return Store(m_progs.ids, m_progs.table, prog);
}

v3d_CDrvD3dProgObj* v3d_CDrvD3dGfxEng::FindProg(int id) const {
    return Find(m_progs.table, id);
}

int v3d_CDrvD3dGfxEng::StoreBatch(v3d_CDrvD3dGfxEngBatch* batch) {
    return Store(m_geom.batchIds, m_geom.batches, batch);
}

v3d_CDrvD3dGfxEngBatch* v3d_CDrvD3dGfxEng::FindBatch(int id) const {
    return Find(m_geom.batches, id);
}

const D3DMATRIX& v3d_CDrvD3dGfxEng::GetBoneMatrix(int bone) const {
    // Palette slot 0 is not a bone's, so bones are stored one place up and one fewer fits: bone 0
    // reads slot 1 and bone 254 reads slot 255, while bone 255 gets the identity.
    if (bone < 0 || bone >= kDrvD3dPaletteSize - 1) return kIdentity;
    return m_transf.palette[bone + 1];
}
