/*
 * Runs a Direct3D 9 device on top of OpenGL: set-up, reset, default state, render targets,
 * clearing, copying, presenting and occlusion queries. Setters mostly record state in members and
 * raise dirty flags, while work that needs GL first makes the context current and routes
 * framebuffer, scissor and mask changes through m_mirror. Init and Reset share BuildBackBuffer and
 * then SetDefaultStates, in that order, because the defaults read the parameters and surfaces just
 * built. Drawing goes to framebuffers cached per surface pair; Present copies the back buffer into
 * a kept frame, and both the window and later readbacks are fed from that copy. Objects made by
 * the device sit in a linked list, so the destructor can free their GL names while the context
 * still exists.
 */
#include "platform/gpu/device.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gpu/glsl.h"
#include "platform/gpu/query.h"

namespace platform::gpu {

namespace {

D3DMATRIX Identity() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

// Float render states travel in DWORD slots as raw bits, not as converted numbers: 1.0f is stored
// as 0x3F800000.
DWORD FloatBits(float f) {
    return std::bit_cast<DWORD>(f);
}

/// The common part of a clear rectangle and the viewport, in frame buffer pixels.
bool Intersect(const D3DVIEWPORT9& vp, const D3DRECT* rect, std::array<GLint, 4>& box) {
    // The rectangle's right and bottom edges are exclusive. A 640x480 viewport at 0,0 and a
    // rectangle 600,400 to 700,500 meet in 600,400 to 640,480, which gives the box {600, 400, 40,
    // 80} as x, y, width, height.
    LONG x1 = static_cast<LONG>(vp.X);
    LONG y1 = static_cast<LONG>(vp.Y);
    LONG x2 = x1 + static_cast<LONG>(vp.Width);
    LONG y2 = y1 + static_cast<LONG>(vp.Height);
    if (rect) {
        x1 = std::max(x1, rect->x1);
        y1 = std::max(y1, rect->y1);
        x2 = std::min(x2, rect->x2);
        y2 = std::min(y2, rect->y2);
    }
    // An empty or inverted overlap is reported as false, and box is then left untouched. The
    // caller skips such a rectangle, since GL rejects negative scissor sizes.
    if (x2 <= x1 || y2 <= y1) return false;
    box = {x1, y1, x2 - x1, y2 - y1};
    return true;
}

template <class T>
T* As(void* p) {
    return static_cast<T*>(p);
}

}  // namespace

// Registers the object with its device, so that the device can free its GL names if it goes first.
// Without a device the object is simply in no list.
DeviceChild::DeviceChild(GlDevice* device) : m_device(device) {
    if (m_device) m_device->Link(this);
}

// The device's destructor clears m_device in the children it leaves behind, so an object that
// outlives its device skips this call instead of reaching into freed memory.
DeviceChild::~DeviceChild() {
    if (m_device) m_device->Unlink(this);
}

// Creates the buffer zero-filled and ties it to its binding point once; later uploads change its
// contents, not the binding. Must run with the context current and before Store or Upload. Buffer
// and m_data start out equal, hence the empty dirty range.
void UniformBlock::Init(GlMirror& mirror, std::size_t size, GLuint binding) {
    m_data.assign(size, 0);
    V3D_GL(glGenBuffers(1, &m_buffer));
    mirror.BindCopyWriteBuffer(m_buffer);
    V3D_GL(glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), m_data.data(), GL_DYNAMIC_DRAW));
    V3D_GL(glBindBufferBase(GL_UNIFORM_BUFFER, binding, m_buffer));
    m_dirtyBegin = m_dirtyEnd = 0;
}

void UniformBlock::Free() {
    if (m_buffer) V3D_GL(glDeleteBuffers(1, &m_buffer));
    m_buffer = 0;
}

// Copies only the span between the first and last differing byte, to keep the later upload small.
// With size 16 and only byte 9 changed, first steps to 8 and then 9, end walks from 16 down to 10,
// and one byte is copied and marked dirty. The caller must keep offset + size within the block.
void UniformBlock::Store(std::size_t offset, const void* bytes, std::size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    std::uint8_t* to = m_data.data() + offset;
    // Most values stored are those the block holds already; the scans below run only on a change.
    if (std::memcmp(to, from, size) == 0) return;
    // The byte loops need no bounds check: memcmp has shown that some byte differs, so they stop
    // there at the latest. For the same reason end stays above first.
    std::size_t first = 0;
    while (first + 8 <= size && std::memcmp(from + first, to + first, 8) == 0) first += 8;
    while (from[first] == to[first]) ++first;
    std::size_t end = size;
    while (end - first >= 8 && std::memcmp(from + end - 8, to + end - 8, 8) == 0) end -= 8;
    while (from[end - 1] == to[end - 1]) --end;
    std::memcpy(to + first, from + first, end - first);
    MarkDirty(offset + first, end - first);
}

// Keeps one range that covers every change since the last upload, with begin >= end meaning clean.
// Marking 0 to 16 and then 64 to 80 gives 0 to 80; the gap is sent too, which does no harm because
// m_data holds its current values.
void UniformBlock::MarkDirty(std::size_t offset, std::size_t size) {
    if (m_dirtyEnd <= m_dirtyBegin) {
        m_dirtyBegin = offset;
        m_dirtyEnd = offset + size;
        return;
    }
    m_dirtyBegin = std::min(m_dirtyBegin, offset);
    m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
}

// Sends the dirty range and marks the block clean. The copy-write target is used because it
// belongs to no vertex array or draw state, so the upload disturbs nothing a draw depends on.
void UniformBlock::Upload(GlMirror& mirror) {
    if (m_dirtyEnd <= m_dirtyBegin) return;
    mirror.BindCopyWriteBuffer(m_buffer);
    V3D_GL(glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(m_dirtyBegin),
                           static_cast<GLsizeiptr>(m_dirtyEnd - m_dirtyBegin), m_data.data() + m_dirtyBegin));
    m_dirtyBegin = m_dirtyEnd = 0;
}

HRESULT GlDevice::Create(HWND window, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
                         IDirect3DDevice9** out) {
    *out = nullptr;
    // A device whose Init fails is dropped through Release like any other. The destructor copes
    // with one that got no context, and *out stays null.
    auto* device = new GlDevice;
    if (!device->Init(window, params, caps)) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *out = device;
    return D3D_OK;
}

// The context comes first, since every GL call below needs it, and the mirror is initialised
// before anything is bound through it. BuildBackBuffer has to precede SetDefaultStates, which
// takes the viewport and targets from the new surfaces.
bool GlDevice::Init(HWND window, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps) {
    std::string error;
    m_context = GlContext::Create(window, error, int(params.BackBufferWidth), int(params.BackBufferHeight));
    if (!m_context) return false;
    m_caps = caps;
    m_mirror.Init();
    V3D_GL(glGenVertexArrays(1, &m_vao));
    V3D_GL(glBindVertexArray(m_vao));
    V3D_GL(glGenSamplers(kSamplerCount, m_samplerObjects.data()));
    // Each sampler object stays on the unit of its own index.
    for (int s = 0; s < kSamplerCount; ++s) m_mirror.BindSampler(s, m_samplerObjects[s]);
    m_commonBlock.Init(m_mirror, sizeof(CommonBlockData), kBlockCommon);
    m_transformBlock.Init(m_mirror, sizeof(TransformBlockData), kBlockTransforms);
    m_lightingBlock.Init(m_mirror, sizeof(LightingBlockData), kBlockLighting);
    m_vsConstBlock.Init(m_mirror, std::size_t{kVsConstCount} * 16, kBlockVsConst);
    m_psConstBlock.Init(m_mirror, std::size_t{kPsConstCount} * 16, kBlockPsConst);
    m_upVertices = std::make_unique<StreamBuffer>();
    m_upIndices = std::make_unique<StreamBuffer>();
    V3D_GL(glGenFramebuffers(1, &m_keptFbo));
    V3D_GL(glGenFramebuffers(1, &m_drawScratchFbo));
    if (!BuildBackBuffer(params)) return false;
    SetDefaultStates();
    return true;
}

// The order matters: bindings and targets are let go while the own surfaces still exist, the
// running query is ended before its GL name is freed, and the context goes last because each GL
// deletion needs it.
GlDevice::~GlDevice() {
    // Without a context Init stopped at its first step, so there is nothing in GL to delete.
    if (!m_context) return;
    MakeCurrent();
    ReleaseBindings();
    // Must come before m_backBuffer and m_autoDepth are reset: IsOwnSurface compares against those
    // pointers, and an own surface that no longer matched would be released as if a reference had
    // been taken on it.
    SetTargetSurface(m_target, nullptr);
    SetTargetSurface(m_depth, nullptr);
    if (m_runningQuery) EndOcclusion(m_runningQuery);
    m_backBuffer.reset();
    m_autoDepth.reset();
    // Objects still in the list are held by someone else. They lose their GL names but live on
    // with a null m_device, so their own destructors later leave the list alone. The next pointer
    // is read before the links are cleared.
    for (DeviceChild* child = m_children; child;) {
        DeviceChild* next = child->m_next;
        child->FreeGl();
        child->m_device = nullptr;
        child->m_prev = child->m_next = nullptr;
        child = next;
    }
    m_children = nullptr;
    for (const auto& entry : m_framebuffers) V3D_GL(glDeleteFramebuffers(1, &entry.fbo));
    m_framebuffers.clear();
    V3D_GL(glDeleteFramebuffers(1, &m_keptFbo));
    V3D_GL(glDeleteFramebuffers(1, &m_drawScratchFbo));
    if (m_keptRenderbuffer) V3D_GL(glDeleteRenderbuffers(1, &m_keptRenderbuffer));
    if (m_resolveRenderbuffer) V3D_GL(glDeleteRenderbuffers(1, &m_resolveRenderbuffer));
    m_programs.Free(m_mirror);
    m_commonBlock.Free();
    m_transformBlock.Free();
    m_lightingBlock.Free();
    m_vsConstBlock.Free();
    m_psConstBlock.Free();
    m_upVertices->Free(m_mirror);
    m_upIndices->Free(m_mirror);
    V3D_GL(glDeleteSamplers(kSamplerCount, m_samplerObjects.data()));
    V3D_GL(glDeleteVertexArrays(1, &m_vao));
    if (m_cursor) SDL_FreeCursor(m_cursor);
    m_context.reset();
}

// The count is copied to a local because the member is gone once the device has deleted itself.
ULONG GlDevice::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Adds at the head, so linking takes constant time and the newest object comes first.
void GlDevice::Link(DeviceChild* child) {
    child->m_prev = nullptr;
    child->m_next = m_children;
    if (m_children) m_children->m_prev = child;
    m_children = child;
}

// A child with no predecessor is either the head or in no list at all; testing m_children tells
// the two apart, so unlinking an object that is not linked changes nothing.
void GlDevice::Unlink(DeviceChild* child) {
    if (child->m_prev) {
        child->m_prev->m_next = child->m_next;
    } else if (m_children == child) {
        m_children = child->m_next;
    }
    if (child->m_next) child->m_next->m_prev = child->m_prev;
    child->m_prev = child->m_next = nullptr;
}

// One buffer shared by all callers, which grows but does not shrink. It may be larger than asked
// for and still hold old bytes, and the next call may move or overwrite its contents, so a caller
// must finish with it before another one asks.
std::vector<std::uint8_t>& GlDevice::GetScratch(std::size_t size) {
    if (m_scratch.size() < size) m_scratch.resize(size);
    return m_scratch;
}

// m_program may be one of the programs built from the shader being forgotten. It is cleared and
// flagged so that the next draw looks its program up again rather than using a stale pointer.
void GlDevice::ForgetShader(std::uint32_t serial) {
    m_programs.ForgetShader(serial, m_mirror);
    m_program = nullptr;
    m_programDirty = true;
}

// Builds the back buffer, the optional depth surface and the kept frame from the parameters, for
// the first set-up and for each reset. Parameters are checked before any surface is touched, so a
// refusal there leaves the old surfaces and m_params in place.
bool GlDevice::BuildBackBuffer(const D3DPRESENT_PARAMETERS& params) {
    D3DPRESENT_PARAMETERS p = params;
    // The window is fitted first, because a width or height of zero is then filled in from the
    // drawable size. m_params later records these resolved values, and Reset hands them back to
    // the caller.
    if (p.BackBufferWidth && p.BackBufferHeight)
        m_context->FitOwnWindow(int(p.BackBufferWidth), int(p.BackBufferHeight));
    int drawableWidth = 0;
    int drawableHeight = 0;
    m_context->GetDrawableSize(drawableWidth, drawableHeight);
    if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(drawableWidth);
    if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(drawableHeight);
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_A8R8G8B8;
    const FormatInfo* colour = FindFormat(p.BackBufferFormat);
    const int samples = SampleCountFor(p.MultiSampleType, p.MultiSampleQuality);
    const auto& limits = GetGlLimits();
    // A negative sample count means the requested multisampling is not available.
    if (!colour || !colour->renderTarget || samples < 0 || p.BackBufferWidth > UINT(limits.maxTextureSize) ||
        p.BackBufferHeight > UINT(limits.maxTextureSize)) {
        return false;
    }
    if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != D3DFMT_D24S8) return false;

    // Both slots are emptied while the old own surfaces can still be recognised; after m_autoDepth
    // is replaced, its old pointer would no longer pass IsOwnSurface. SetDefaultStates fills the
    // slots again.
    SetTargetSurface(m_target, nullptr);
    SetTargetSurface(m_depth, nullptr);
    if (!m_backBuffer) {
        // The back buffer object is made once and given new storage on later calls, so the pointer
        // GetBackBuffer hands out names the same object across a reset.
        m_backBuffer = std::make_unique<GlSurface>(this, this, colour, p.BackBufferWidth, p.BackBufferHeight, samples,
                                                   D3DUSAGE_RENDERTARGET);
        if (!m_backBuffer->Allocate()) return false;
    } else if (!m_backBuffer->Reallocate(p.BackBufferWidth, p.BackBufferHeight, samples)) {
        return false;
    }
    m_autoDepth.reset();
    if (p.EnableAutoDepthStencil) {
        m_autoDepth = std::make_unique<GlSurface>(this, this, FindFormat(D3DFMT_D24S8), p.BackBufferWidth,
                                                  p.BackBufferHeight, samples, D3DUSAGE_DEPTHSTENCIL);
        if (!m_autoDepth->Allocate()) return false;
    }

    MakeCurrent();
    // The kept frame has the back buffer's size but a single sample, so one blit in Present both
    // copies and resolves: GL allows a multisample resolve only between rectangles of equal size.
    if (!m_keptRenderbuffer) V3D_GL(glGenRenderbuffers(1, &m_keptRenderbuffer));
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, m_keptRenderbuffer));
    V3D_GL(glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, p.BackBufferWidth, p.BackBufferHeight));
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    m_mirror.BindDrawFramebuffer(m_keptFbo);
    V3D_GL(glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_keptRenderbuffer));
    m_keptWidth = p.BackBufferWidth;
    m_keptHeight = p.BackBufferHeight;
    // New storage has undefined contents. Until the next Present, ReadKeptFrame therefore answers
    // with opaque black, and pixels read earlier no longer count as fresh.
    m_hasKeptFrame = false;
    m_keptPixelsFresh = false;
    m_targetsDirty = true;

    m_params = p;
    // Only the immediate interval turns off waiting for the display; any other value waits for one
    // refresh.
    m_context->SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    return true;
}

// Puts the state back to what Direct3D 9 specifies for a new or reset device. Values are written
// straight into the arrays and blocks, past the usual setters, so the dirty flags at the end are
// what make the next draw pass them on.
void GlDevice::SetDefaultStates() {
    ReleaseBindings();
    auto& rs = m_renderStates;
    rs.fill(0);
    // Depth testing starts enabled only when the device made its own depth surface, so m_params
    // must already hold the new parameters.
    rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    for (int s = 0; s < kStageCount; ++s) {
        auto& st = m_stageStates[s];
        st.fill(0);
        // Only stage 0 is active: it multiplies texture and current colour and takes its alpha
        // from the texture. The first disabled stage ends the chain. Each stage starts with the
        // texture coordinate set of its own number.
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    }
    for (auto& sampler : m_samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    m_world = m_view = m_projection = Identity();
    for (auto& m : m_texMatrices) m = Identity();
    // The block holds its own copy of the projection and texture matrices, which has to change
    // together with the members. Writing through Data() bypasses the comparison in Store, so the
    // block is marked dirty by hand.
    auto* transforms = As<TransformBlockData>(m_transformBlock.Data());
    transforms->projection = m_projection;
    for (int i = 0; i < kStageCount; ++i) transforms->texture[i] = m_texMatrices[i];
    m_transformBlock.MarkAllDirty();
    for (auto& light : m_lights) {
        light = D3DLIGHT9{};
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
    }
    m_lightEnabled.fill(false);
    m_material = D3DMATERIAL9{};
    m_clipPlane.fill(0);
    // Shader constants live only in their blocks, at 16 bytes for each four-float register, so
    // clearing the bytes sets every register to zero.
    std::memset(m_vsConstBlock.Data(), 0, std::size_t{kVsConstCount} * 16);
    std::memset(m_psConstBlock.Data(), 0, std::size_t{kPsConstCount} * 16);
    m_vsConstBlock.MarkAllDirty();
    m_psConstBlock.MarkAllDirty();
    m_softwareProcessing = false;
    m_inScene = false;
    // Runs after ReleaseBindings and after the surfaces are built. A null m_autoDepth is fine and
    // means no depth surface is bound.
    SetTargetSurface(m_target, m_backBuffer.get());
    SetTargetSurface(m_depth, m_autoDepth.get());
    m_viewport = D3DVIEWPORT9{0, 0, m_backBuffer->GetWidth(), m_backBuffer->GetHeight(), 0, 1};
    m_targetsDirty = m_programDirty = m_transformsDirty = m_lightingDirty = m_commonDirty = true;
    m_attributesDirty = true;
    m_texturesDirty = m_samplersDirty = 0xFFFF;
    m_program = nullptr;
}

// Drops textures, streams, indices, declaration and shaders. The render target and depth slots are
// not included, as they follow the counting rule of SetTargetSurface.
void GlDevice::ReleaseBindings() {
    for (int s = 0; s < kSamplerCount; ++s) {
        m_textures[s] = nullptr;
        m_textureStorage[s] = nullptr;
    }
    for (auto& stream : m_streams) stream = StreamSource{};
    m_indices = nullptr;
    m_declaration = nullptr;
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
}

bool GlDevice::IsOwnSurface(const GlSurface* surface) const {
    return surface && (surface == m_backBuffer.get() || surface == m_autoDepth.get());
}

// The only way to change m_target or m_depth, so that references stay balanced: an outside surface
// is counted once while bound, an own surface not at all. Null empties the slot.
void GlDevice::SetTargetSurface(GlSurface*& slot, GlSurface* surface) {
    if (slot == surface) return;
    // The device's own surfaces count on the device; holding them here would hold the device itself.
    if (surface && !IsOwnSurface(surface)) surface->AddRef();
    // The slot already holds the new surface when the old one is released, so whatever that
    // release sets off does not find the old surface still bound.
    GlSurface* old = std::exchange(slot, surface);
    if (old && !IsOwnSurface(old)) old->Release();
    m_targetsDirty = true;
}

// Finds or builds the framebuffer for a pair of surfaces; either may be null. An incomplete pair
// is cached as well and answers 0 each time without being built again. After a miss, the new
// framebuffer stays bound for drawing.
GLuint GlDevice::FramebufferFor(const GlSurface* colour, const GlSurface* depth) {
    for (const auto& entry : m_framebuffers) {
        if (entry.colour == colour && entry.depth == depth) return entry.complete ? entry.fbo : 0;
    }
    GLuint fbo = 0;
    V3D_GL(glGenFramebuffers(1, &fbo));
    m_mirror.BindDrawFramebuffer(fbo);
    if (colour) {
        if (colour->GetKind() == SurfaceKind::TextureLevel) {
            const TextureStorage* storage = colour->GetStorage();
            V3D_GL(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          storage->GetFaceTarget(colour->GetFace()), storage->GetName(),
                                          static_cast<GLint>(colour->GetLevel())));
        } else {
            V3D_GL(glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                             colour->GetRenderbuffer()));
        }
    }
    if (depth) {
        // A single renderbuffer serves both depth and stencil, which fits D24S8, the one format
        // accepted for the automatic depth surface.
        V3D_GL(glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                         depth->GetRenderbuffer()));
    }
    const bool complete = V3D_GL(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER)) == GL_FRAMEBUFFER_COMPLETE;
    m_framebuffers.push_back({colour, depth, fbo, complete});
    return complete ? fbo : 0;
}

// Has to run before a surface or its storage goes away. The cache compares addresses, so a later
// surface at the same address would otherwise be given a framebuffer with the old attachment.
void GlDevice::ForgetSurface(const GlSurface* surface) {
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        if (it->colour == surface || it->depth == surface) {
            MakeCurrent();
            V3D_GL(glDeleteFramebuffers(1, &it->fbo));
            // GL may hand out a deleted name again. If the mirror still believed it bound, the
            // bind of the new framebuffer could be skipped.
            m_mirror.ForgetFramebuffer(it->fbo);
            it = m_framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    m_targetsDirty = true;
}

// Gives a framebuffer that glReadPixels can use, which GL does not allow on a multisampled one.
// Single-sample surfaces use their own; others are resolved into a shared scratch buffer, whose
// contents last only until the next resolve. Returns 0 if the surface makes no complete
// framebuffer.
GLuint GlDevice::ReadFramebufferFor(const GlSurface* colour) {
    const GLuint fbo = FramebufferFor(colour, nullptr);
    if (!fbo || colour->GetSamples() <= 1) return fbo;
    const UINT w = colour->GetWidth();
    const UINT h = colour->GetHeight();
    // The scratch buffer is kept for the last size used, so repeated reads of equally large
    // surfaces allocate nothing.
    if (!m_resolveRenderbuffer || m_resolveWidth != w || m_resolveHeight != h) {
        if (!m_resolveRenderbuffer) V3D_GL(glGenRenderbuffers(1, &m_resolveRenderbuffer));
        V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, m_resolveRenderbuffer));
        V3D_GL(glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h));
        V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        m_mirror.BindDrawFramebuffer(m_drawScratchFbo);
        V3D_GL(glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         m_resolveRenderbuffer));
        m_resolveWidth = w;
        m_resolveHeight = h;
    }
    // The scissor box also clips blits, and one left over from earlier drawing would cut off part
    // of the resolve.
    m_mirror.SetScissor(false, {});
    m_mirror.BindReadFramebuffer(fbo);
    m_mirror.BindDrawFramebuffer(m_drawScratchFbo);
    V3D_GL(glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT, GL_NEAREST));
    // The draw binding now points at the scratch framebuffer, so the device's own target has to be
    // bound again before the next draw.
    m_targetsDirty = true;
    return m_drawScratchFbo;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = m_caps;
    return D3D_OK;
}

// On success every state, binding and target is back at its default, and the caller's structure
// receives the size actually used, which matters when it asked for zero.
HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    MakeCurrent();
    // The query is told that the device ended it before EndOcclusion closes it in GL and clears
    // m_runningQuery.
    if (m_runningQuery) {
        m_runningQuery->EndedByDevice();
        EndOcclusion(m_runningQuery);
    }
    if (!BuildBackBuffer(*pPresentationParameters)) return D3DERR_INVALIDCALL;
    SetDefaultStates();
    pPresentationParameters->BackBufferWidth = m_params.BackBufferWidth;
    pPresentationParameters->BackBufferHeight = m_params.BackBufferHeight;
    return D3D_OK;
}

// Copies the back buffer to the kept frame and draws that into the window, upside down because GL
// counts window rows from the bottom. In a window 600 high, a destination from top 50 to bottom
// 550 becomes y 550 down to 50, so frame row 0 lands at the upper edge. A source rectangle is
// refused.
HRESULT GlDevice::Present(const RECT* pSourceRect, const RECT* pDestRect) {
    if (pSourceRect) return D3DERR_INVALIDCALL;
    MakeCurrent();
    const GLint w = static_cast<GLint>(m_keptWidth);
    const GLint h = static_cast<GLint>(m_keptHeight);
    // The kept frame: a plain copy of the back buffer, resolved when it is multisampled.
    const GLuint back = FramebufferFor(m_backBuffer.get(), nullptr);
    m_mirror.SetScissor(false, {});
    m_mirror.BindReadFramebuffer(back);
    m_mirror.BindDrawFramebuffer(m_keptFbo);
    V3D_GL(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    m_hasKeptFrame = true;
    // Pixels read back earlier belong to the previous frame; the next reader fetches them anew.
    m_keptPixelsFresh = false;

    int drawableWidth = 0;
    int drawableHeight = 0;
    m_context->GetDrawableSize(drawableWidth, drawableHeight);
    RECT dest{0, 0, drawableWidth, drawableHeight};
    if (pDestRect) dest = *pDestRect;
    m_mirror.BindDrawFramebuffer(0);
    // When the destination leaves part of the window uncovered, the window is first cleared to
    // black. glClear obeys the colour mask, so the mask is opened before it; the scissor is
    // already off.
    if (dest.left > 0 || dest.top > 0 || dest.right < drawableWidth || dest.bottom < drawableHeight) {
        m_mirror.SetColorMask(0xF);
        V3D_GL(glClearColor(0, 0, 0, 1));
        V3D_GL(glClear(GL_COLOR_BUFFER_BIT));
    }
    m_mirror.BindReadFramebuffer(m_keptFbo);
    // A copy at the same size needs no filtering and stays exact; any other size is smoothed.
    const bool scaled = dest.right - dest.left != w || dest.bottom - dest.top != h;
    // Row 0 of the frame is its top; the window's row 0 is its bottom. This is the one flip.
    V3D_GL(glBlitFramebuffer(0, 0, w, h, dest.left, drawableHeight - dest.top, dest.right, drawableHeight - dest.bottom,
                             GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST));
    m_context->Swap();
    m_targetsDirty = true;
    // The hook runs after the swap, so a call to ReadPresentedFrame from inside it gets the frame
    // just shown.
    if (m_presentHook) m_presentHook();
    return D3D_OK;
}

// Rows come top first, four bytes a pixel in the order red, green, blue, alpha. It reads the kept
// copy, so drawing done since the last Present does not show up.
PresentedFrame GlDevice::ReadPresentedFrame() {
    MakeCurrent();
    ReadKeptFrame();
    return {static_cast<int>(m_keptWidth), static_cast<int>(m_keptHeight), m_keptPixels};
}

// Fetches the kept frame at most once per Present; further readers share m_keptPixels until
// Present or a rebuilt back buffer clears the fresh flag.
void GlDevice::ReadKeptFrame() {
    if (m_keptPixelsFresh) return;
    m_keptPixels.resize(std::size_t{m_keptWidth} * m_keptHeight * 4);
    if (m_hasKeptFrame) {
        m_mirror.BindReadFramebuffer(m_keptFbo);
        V3D_GL(glReadPixels(0, 0, GLsizei(m_keptWidth), GLsizei(m_keptHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                            m_keptPixels.data()));
    } else {
        // Nothing has been presented since the buffers were built, so opaque black stands in for
        // undefined contents.
        for (std::size_t i = 0; i < m_keptPixels.size(); i += 4) {
            m_keptPixels[i] = m_keptPixels[i + 1] = m_keptPixels[i + 2] = 0;
            m_keptPixels[i + 3] = 255;
        }
    }
    m_keptPixelsFresh = true;
}

HRESULT GlDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                IDirect3DSurface9** ppBackBuffer) {
    if (!ppBackBuffer) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *ppBackBuffer = m_backBuffer.get();
    return D3D_OK;
}

HRESULT GlDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
    auto* dest = dynamic_cast<GlSurface*>(pDestSurface);
    // The destination must be plain memory in A8R8G8B8, because the loop below writes four bytes a
    // pixel directly.
    if (iSwapChain != 0 || !dest || dest->GetKind() != SurfaceKind::Memory ||
        dest->GetFormat().format != D3DFMT_A8R8G8B8) {
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    ReadKeptFrame();
    std::vector<std::uint8_t>& out = dest->GetMemory();
    const std::size_t pitch = dest->GetPitch();
    for (UINT y = 0; y < dest->GetHeight(); ++y) {
        std::uint8_t* row = out.data() + y * pitch;
        for (UINT x = 0; x < dest->GetWidth(); ++x) {
            std::uint8_t* px = row + std::size_t{x} * 4;
            // The destination need not match the frame's size: a smaller one receives the top left
            // part, a larger one is filled up with black.
            if (x < m_keptWidth && y < m_keptHeight) {
                const std::uint8_t* src = m_keptPixels.data() + (std::size_t{y} * m_keptWidth + x) * 4;
                // Swaps red and blue, as A8R8G8B8 lies in memory as blue, green, red, alpha. A
                // kept pixel 10, 20, 30 is written as 30, 20, 10, and alpha is set to 255 whatever
                // the frame held.
                px[0] = src[2];
                px[1] = src[1];
                px[2] = src[0];
            } else {
                px[0] = px[1] = px[2] = 0;
            }
            px[3] = 255;
        }
    }
    return D3D_OK;
}

HRESULT GlDevice::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) {
    auto* bitmap = dynamic_cast<GlSurface*>(pCursorBitmap);
    if (!bitmap || bitmap->GetKind() != SurfaceKind::Memory || bitmap->GetFormat().format != D3DFMT_A8R8G8B8 ||
        XHotSpot >= bitmap->GetWidth() || YHotSpot >= bitmap->GetHeight()) {
        return D3DERR_INVALIDCALL;
    }
    // The graphics layer sets its cursor in every frame: the same image at the same hot spot is the
    // cursor made already, and making it anew would cost the window system's allocations each time.
    const std::vector<std::uint8_t>& pixels = bitmap->GetMemory();
    const UINT shape[4] = {XHotSpot, YHotSpot, bitmap->GetWidth(), bitmap->GetHeight()};
    if (!m_cursorImage.empty() && std::equal(shape, shape + 4, m_cursorShape) && pixels == m_cursorImage) {
        return D3D_OK;
    }
    // The SDL surface only borrows the bitmap's memory, and the cursor takes its own copy of the
    // pixels, so the surface can be freed right after the cursor is made.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(bitmap->GetMemory().data(), int(bitmap->GetWidth()),
                                                            int(bitmap->GetHeight()), 32, int(bitmap->GetPitch()),
                                                            SDL_PIXELFORMAT_ARGB8888);
    if (!image) return D3DERR_INVALIDCALL;
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, int(XHotSpot), int(YHotSpot));
    SDL_FreeSurface(image);
    // Remembered even when no cursor results, so the same image is not tried again in every frame.
    m_cursorImage = pixels;
    std::copy(shape, shape + 4, m_cursorShape);
    // Displays without a pointer make no cursor; the image then simply goes unused.
    if (!cursor) return D3D_OK;
    // The new cursor is put in place before the old one is freed, since SDL falls back to the
    // default pointer when the cursor in use is freed.
    if (m_cursorShown) SDL_SetCursor(cursor);
    if (m_cursor) SDL_FreeCursor(m_cursor);
    m_cursor = cursor;
    return D3D_OK;
}

// Chooses between the device's cursor and the system's default pointer; turning it off does not
// hide the pointer. The setting is remembered without a cursor too, and SetCursorProperties
// applies it later. Returns the previous setting.
BOOL GlDevice::ShowCursor(BOOL bShow) {
    const BOOL previous = m_cursorShown ? 1 : 0;
    m_cursorShown = bShow != 0;
    if (m_cursor) SDL_SetCursor(m_cursorShown ? m_cursor : SDL_GetDefaultCursor());
    return previous;
}

namespace {

/// A colour surface the device can draw into or read from.
GlSurface* ColourTarget(IDirect3DSurface9* surface) {
    // A null or foreign surface fails the cast and gives null, as do depth surfaces, memory
    // surfaces and levels of textures not made as render targets. Callers therefore need just one
    // null test.
    auto* s = dynamic_cast<GlSurface*>(surface);
    if (!s || s->GetFormat().depthStencil) return nullptr;
    if (s->GetKind() == SurfaceKind::Renderbuffer) return s;
    if (s->GetKind() == SurfaceKind::TextureLevel && s->GetStorage()->IsRenderTarget()) return s;
    return nullptr;
}

}  // namespace

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
    GlSurface* source = ColourTarget(pRenderTarget);
    auto* dest = dynamic_cast<GlSurface*>(pDestSurface);
    // Size and format have to agree exactly, because the pixels are read straight into the
    // destination's memory without scaling.
    if (!source || !dest || dest->GetKind() != SurfaceKind::Memory || dest->GetWidth() != source->GetWidth() ||
        dest->GetHeight() != source->GetHeight() || dest->GetFormat().format != source->GetFormat().format) {
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    const GLuint fbo = ReadFramebufferFor(source);
    if (!fbo) return D3DERR_INVALIDCALL;
    m_mirror.BindReadFramebuffer(fbo);
    V3D_GL(glReadPixels(0, 0, GLsizei(source->GetWidth()), GLsizei(source->GetHeight()), GL_BGRA, GL_UNSIGNED_BYTE,
                        dest->GetMemory().data()));
    return D3D_OK;
}

// Copies between two different colour surfaces, scaling if the rectangles differ in size. A
// missing rectangle stands for the whole surface.
HRESULT GlDevice::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) {
    GlSurface* source = ColourTarget(pSourceSurface);
    GlSurface* dest = ColourTarget(pDestSurface);
    if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
    const RECT src = pSourceRect ? *pSourceRect : RECT{0, 0, LONG(source->GetWidth()), LONG(source->GetHeight())};
    const RECT dst = pDestRect ? *pDestRect : RECT{0, 0, LONG(dest->GetWidth()), LONG(dest->GetHeight())};
    // Signs are tested before the casts to UINT, so a negative edge cannot turn into a huge
    // positive one. Edges are exclusive: on a surface 100 wide, right = 100 passes and 101 does
    // not. Empty and inverted rectangles are refused.
    auto inside = [](const RECT& r, const GlSurface& s) {
        return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && UINT(r.right) <= s.GetWidth() &&
               UINT(r.bottom) <= s.GetHeight();
    };
    if (!inside(src, *source) || !inside(dst, *dest)) return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Both lookups may change the framebuffer bindings, by resolving or by building a new entry,
    // so the bindings for the blit are set only after both are done.
    const GLuint read = ReadFramebufferFor(source);
    const GLuint draw = FramebufferFor(dest, nullptr);
    if (!read || !draw) return D3DERR_INVALIDCALL;
    m_mirror.SetScissor(false, {});
    m_mirror.BindReadFramebuffer(read);
    m_mirror.BindDrawFramebuffer(draw);
    V3D_GL(glBlitFramebuffer(src.left, src.top, src.right, src.bottom, dst.left, dst.top, dst.right, dst.bottom,
                             GL_COLOR_BUFFER_BIT, Filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
    m_targetsDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
    GlSurface* target = ColourTarget(pRenderTarget);
    if (RenderTargetIndex != 0 || !target || target->GetDevice() != this) return D3DERR_INVALIDCALL;
    SetTargetSurface(m_target, target);
    // Direct3D 9 resets the viewport to the full extent of a new target, so a caller wanting a
    // smaller one must set it afterwards.
    m_viewport = D3DVIEWPORT9{0, 0, target->GetWidth(), target->GetHeight(), 0, 1};
    m_commonDirty = true;
    return D3D_OK;
}

// The caller receives a reference of its own and has to release it. Only target 0 exists.
HRESULT GlDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
    if (!ppRenderTarget) return D3DERR_INVALIDCALL;
    *ppRenderTarget = nullptr;
    if (RenderTargetIndex != 0) return D3DERR_INVALIDCALL;
    m_target->AddRef();
    *ppRenderTarget = m_target;
    return D3D_OK;
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
    auto* depth = dynamic_cast<GlSurface*>(pNewZStencil);
    // Null is allowed and unbinds depth. Since a failed cast also gives null, the original pointer
    // is tested to tell a wrong surface from a deliberate null.
    if (pNewZStencil && (!depth || !depth->GetFormat().depthStencil || depth->GetDevice() != this)) {
        return D3DERR_INVALIDCALL;
    }
    SetTargetSurface(m_depth, depth);
    return D3D_OK;
}

// With no depth surface bound, the caller gets null and D3DERR_NOTFOUND, and no reference is
// taken.
HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = m_depth;
    if (!m_depth) return D3DERR_NOTFOUND;
    m_depth->AddRef();
    return D3D_OK;
}

// Scenes only have to pair up: a second begin, or an end without a begin, is refused. No GL work
// hangs on the flag here.
HRESULT GlDevice::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// Clears the given rectangles, or the whole viewport when Count is 0. ApplyTargets must come first
// so that the clear hits the current target. Depth and stencil requests are ignored when no depth
// surface is bound.
HRESULT GlDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    MakeCurrent();
    ApplyTargets();
    if (!m_targetFbo) return D3DERR_INVALIDCALL;
    GLbitfield bits = 0;
    if (Flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so a mask left by earlier drawing would make the clear
        // partial. Setting them through the mirror keeps its record right for the next draw.
        m_mirror.SetColorMask(0xF);
        // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF4000 gives
        // red 1.0, green 64/255, blue 0 and alpha 128/255.
        V3D_GL(glClearColor(((Color >> 16) & 0xFF) / 255.0f, ((Color >> 8) & 0xFF) / 255.0f, (Color & 0xFF) / 255.0f,
                            ((Color >> 24) & 0xFF) / 255.0f));
    }
    if ((Flags & D3DCLEAR_ZBUFFER) && m_depth) {
        bits |= GL_DEPTH_BUFFER_BIT;
        m_mirror.SetDepthMask(true);
        V3D_GL(glClearDepth(std::clamp(Z, 0.0f, 1.0f)));
    }
    if ((Flags & D3DCLEAR_STENCIL) && m_depth) {
        bits |= GL_STENCIL_BUFFER_BIT;
        m_mirror.SetStencilWriteMask(0xFF);
        V3D_GL(glClearStencil(static_cast<GLint>(Stencil & 0xFF)));
    }
    if (!bits) return D3D_OK;
    // Runs once even for Count 0, and then passes no rectangle. GL clears ignore the viewport but
    // obey the scissor, so each overlap is set as the scissor box.
    for (DWORD i = 0; i < std::max<DWORD>(Count, 1); ++i) {
        std::array<GLint, 4> box{};
        if (!Intersect(m_viewport, Count ? &pRects[i] : nullptr, box)) continue;
        m_mirror.SetScissor(true, box);
        V3D_GL(glClear(bits));
    }
    m_mirror.SetScissor(false, {});
    return D3D_OK;
}

// GL allows one running query of this kind at a time. Another query still running is closed and
// told so; the same query begun again is closed first and then restarted, which discards its
// earlier count.
void GlDevice::BeginOcclusion(GlQuery* query) {
    MakeCurrent();
    if (m_runningQuery && m_runningQuery != query) {
        V3D_GL(glEndQuery(GL_SAMPLES_PASSED));
        m_runningQuery->EndedByDevice();
    } else if (m_runningQuery == query) {
        V3D_GL(glEndQuery(GL_SAMPLES_PASSED));
    }
    V3D_GL(glBeginQuery(GL_SAMPLES_PASSED, query->GetName()));
    m_runningQuery = query;
}

void GlDevice::EndOcclusion(GlQuery* query) {
    // The query may have been ended already, by a later BeginOcclusion or by Reset. Calling
    // glEndQuery then would be a GL error or would stop someone else's query.
    if (m_runningQuery != query) return;
    MakeCurrent();
    V3D_GL(glEndQuery(GL_SAMPLES_PASSED));
    m_runningQuery = nullptr;
}

}  // namespace platform::gpu
