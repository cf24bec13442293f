// The texture operations: creation from properties and from image files, the special video texture,
// binding, update, read-back and destruction.
#include <algorithm>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/tex_cube.h"
#include "drv/d3d/tex_formats.h"
#include "drv/d3d/tex_load.h"
#include "drv/d3d/tex_std.h"
#include "drv/d3d/tex_video.h"
#include "drv/d3d/tex_volume.h"
#include "drv/interf/gfx_tex_check.h"
#include "drv/util/pixel.h"
#include "util/cont/bitmap.h"
#include "util/stream/stream.h"

using namespace platform::gpu;

namespace {

// Every creation the driver logs (textures, video textures, programs, batches) shares one key, and so
// does every destruction of a texture or a batch; the texts tell them apart.
constexpr v3d_UtilMsgDef kCreated{"eng/frm/eng_frm_texutil.create",
                                  "[0:]Direct3D: Created texture ID=[1] '[2]' [3]x[4]x[5] Prop='[6]' ColFmt=[7] "
                                  "LoadFmt=[8] DepthFmt=[9]"};
constexpr v3d_UtilMsgDef kCreatedStream{"drv/imp/direct/d3d/drv_d3d_eng.createtex_stream",
                                        "[0:]Direct3D: Created texture ID=[1] '[2]' [3]x[4]x[5] Stream='[6]'"};
constexpr v3d_UtilMsgDef kCreatedVideo{"eng/frm/eng_frm_texutil.create",
                                       "[0:]Direct3D: Created special (Zantor) video D3D texture ID=[1] '[2]'"};
constexpr v3d_UtilMsgDef kBitmap{"GetTexBitmap", "[0:]Direct3D: Trying to get bitmap ID=[1]"};
constexpr v3d_UtilMsgDef kDestroyed{"eng/frm/eng_frm_texutil.destroy", "[0:]Direct3D: Destroying texture ID=[1]. "};

v3d_CUtilStr FormatName(D3DFORMAT format) {
    v3d_CUtilStr name;
    v3d_DrvD3dFormatName(name, format);
    return name;
}

}  // namespace

v3d_CDrvD3dTexFormats v3d_CDrvD3dGfxEng::ChooseTexFormats(v3d_DrvGfxTexProp props) {
    // Without a Direct3D object each candidate is refused.
    const auto check = [this](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
        // Probes: a refused candidate is an answer, not an error.
        return m_d3d && SUCCEEDED(m_d3d->CheckDeviceFormat(m_info.adapter, m_info.devType, m_info.displayFormat, usage,
                                                           type, format));
    };
    return v3d_DrvD3dChooseTexFormats(props, m_info.present.BackBufferFormat, check);
}

// Returns the new id, or 0 when the properties are refused or there is no texture environment.
int v3d_CDrvD3dGfxEng::CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) {
    using Prop = v3d_DrvGfxTexProp;
    if (!v3d_DrvGfxCheckTexProps(m_handler.Get(), m_infoText, name, props)) return 0;
    v3d_CDrvD3dGfxEngTexEnv* env = m_textures.env.Get();
    if (env == nullptr) return 0;
    const v3d_CDrvD3dTexFormats formats = ChooseTexFormats(props);
    v3d_CUtilPtr<v3d_CDrvD3dTex> tex;
    // Cube is tested before volume, so it wins if both are asked for. A kind the device lacks
    // falls through to a standard texture: a 64x64x32 volume then becomes a plain 64x64 one, its
    // depth ignored. A cube uses only the width, as its edge.
    if (v3d_DrvGfxHas(props, Prop::Cube) && env->cubeTextures) {
        tex = new v3d_CDrvD3dCubeTex(env, name, props, formats, width);
    } else if (v3d_DrvGfxHas(props, Prop::Volume) && env->volumeTextures) {
        tex = new v3d_CDrvD3dVolumeTex(env, name, props, formats, width, height, depth);
    } else {
        tex = new v3d_CDrvD3dStdTex(env, name, props, formats, width, height);
    }
    const int id = StoreTex(tex.Get());
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) {
        v3d_UtilMsgInfo(m_handler, kCreated, "", id, name, width, height, depth, v3d_DrvUtilTexPropNames(props),
                        FormatName(formats.colour), FormatName(formats.load), FormatName(formats.depth));
    }
    return id;
}

// Returns 0 without taking an id when the stream is null or cannot be loaded.
int v3d_CDrvD3dGfxEng::CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) {
    if (m_textures.env == nullptr || stream == nullptr) return 0;
    const v3d_CDrvD3dTexLoad load{m_textures.env.Get(), m_memStack.Get(), m_textures.quality, m_param.preloadResources};
    const v3d_CUtilPtr<v3d_CDrvD3dTex> tex = v3d_DrvD3dLoadTex(load, name, *stream);
    if (tex == nullptr) return 0;
    const int id = StoreTex(tex.Get());
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) {
        int w = 0;
        int h = 0;
        int d = 0;
        // The size comes from the image, so it is asked of the finished texture.
        tex->GetExtent(w, h, d);
        v3d_UtilMsgInfo(m_handler, kCreatedStream, "", id, name, w, h, d, stream->GetName());
    }
    return id;
}

// Differs from `CreateVideoTex` in having no video object behind it: null is passed for it, and
// the size is therefore given by the caller.
int v3d_CDrvD3dGfxEng::CreateSpecialVideoTex(const v3d_CUtilStr& name, int width, int height) {
    if (m_textures.env == nullptr) return 0;
    const v3d_CUtilPtr<v3d_CDrvD3dVideoTex> tex =
        new v3d_CDrvD3dVideoTex(m_textures.env.Get(), name, ChooseTexFormats(v3d_DrvGfxTexProp::Comp3), nullptr);
    tex->SetSize(width, height);
    const int id = StoreTex(tex.Get());
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) v3d_UtilMsgInfo(m_handler, kCreatedVideo, "", id, name);
    return id;
}

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dGfxEng::VideoSurface(int id) {
    // The cast yields null both for an unknown id and for a texture of another kind, so either
    // gives an empty surface.
    auto* video = dynamic_cast<v3d_CDrvD3dVideoTex*>(FindTex(id));
    return video != nullptr ? video->GetSurface() : v3d_CDrvDxCom<IDirect3DSurface9>();
}

// None means there is no surface at all; Other means there is one whose format is different or
// cannot be read.
v3d_DrvVideoFrameKind v3d_CDrvD3dGfxEng::GetVideoFrameKind(int id) {
    const v3d_CDrvDxCom<IDirect3DSurface9> surface = VideoSurface(id);
    if (!surface) return v3d_DrvVideoFrameKind::None;
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc))) return v3d_DrvVideoFrameKind::Other;
    // Both formats are 32-bit words with blue in the lowest byte, so in memory the bytes run blue,
    // green, red, then alpha or an unused byte.
    return desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8 ? v3d_DrvVideoFrameKind::Bgra32
                                                                            : v3d_DrvVideoFrameKind::Other;
}

// After true the caller must call `UnlockVideoFrame` with the same id; after false nothing is
// locked and `out` is empty.
bool v3d_CDrvD3dGfxEng::LockVideoFrame(int id, v3d_SDrvVideoFrame& out) {
    out = {};
    if (GetVideoFrameKind(id) != v3d_DrvVideoFrameKind::Bgra32) return false;
    const v3d_CDrvDxCom<IDirect3DSurface9> surface = VideoSurface(id);
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // The description comes first, so that if it fails the surface has not been locked yet.
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0))) return false;
    // Rows must be stepped by the pitch, not by the width: a row of 100 pixels takes 400 bytes,
    // but the driver may place rows further apart.
    out = {locked.pBits, int(locked.Pitch), int(desc.Width), int(desc.Height)};
    return true;
}

// The surface is looked up again by id, not remembered, so the texture must still exist and have
// the surface that was locked.
void v3d_CDrvD3dGfxEng::UnlockVideoFrame(int id) {
    if (const v3d_CDrvDxCom<IDirect3DSurface9> surface = VideoSurface(id)) surface->UnlockRect();
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvD3dGfxEng::GetTexBitmap(int id, int part) {
    v3d_UtilMsgInfo(m_handler, kBitmap, "", id);
    // The counted pointer keeps the texture alive while its bitmap is made.
    const v3d_CUtilPtr<v3d_CDrvD3dTex> tex = FindTex(id);
    if (tex == nullptr) return {};
    return tex->GetBitmap(part);
}

// Clears each place that refers to the texture before giving up its table entry. That order
// matters: `tex` is a plain pointer, and emptying the entry may destroy the object it is compared
// with.
void v3d_CDrvD3dGfxEng::DestroyTex(int id) {
    v3d_CDrvD3dTex* tex = FindTex(id);
    if (tex == nullptr) return;
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) v3d_UtilMsgInfo(m_handler, kDestroyed, "", id);
    // The samplers' plain pointers would outlive the texture, and the device would go on sampling it.
    for (int stage = 0; stage < m_textures.onDevice.GetCount(); ++stage) {
        // The search goes on after a hit, since one texture can be bound to several stages.
        if (m_textures.onDevice[stage] != tex) continue;
        if (m_device) Dx("SetTexture", [&] { return m_device->SetTexture(DWORD(stage), nullptr); });
        m_textures.onDevice[stage] = nullptr;
    }
    for (v3d_CDrvD3dTex*& requested : m_textures.requested)
        if (requested == tex) requested = nullptr;
    // Nor may the kept state bring it back.
    for (v3d_CDrvD3dTex*& kept : m_saved.requested)
        if (kept == tex) kept = nullptr;
    for (v3d_CDrvD3dTex*& kept : m_saved.onDevice)
        if (kept == tex) kept = nullptr;
    // Both flags are raised because the requested textures may just have changed for
    // fixed-function and for program drawing alike.
    m_textures.changedFixed = true;
    m_textures.changedProg = true;
    m_textures.ids.Free(id);
    m_textures.table.SetAt(id, nullptr);
}

// Only notes the request; the device is told in `ApplyTextures`. An id without a texture stores
// null, which unbinds the stage then.
void v3d_CDrvD3dGfxEng::SetTex(int stage, int id) {
    if (stage < 0 || stage >= m_textures.requested.GetCount()) return;
    m_textures.requested[stage] = FindTex(id);
    m_textures.changedFixed = true;
    m_textures.changedProg = true;
}

void v3d_CDrvD3dGfxEng::UpdateTex(int id, int face, int level, int width, int height, int depth,
                                  std::span<const std::uint32_t> pixels) {
    v3d_CDrvD3dTex* tex = FindTex(id);
    if (tex == nullptr) return;
    if (tex->Update(face, std::max(level, 0), width, height, depth, pixels)) ForgetTexture(tex);
    // Comes after the update, so that what is preloaded includes the new pixels.
    if (m_param.preloadResources) tex->Preload();
}

void v3d_CDrvD3dGfxEng::ApplyTextures(int count) {
    // Limits the count to the shorter of the two lists, since the loop indexes both.
    count = std::min(count, std::min(m_textures.requested.GetCount(), m_textures.onDevice.GetCount()));
    for (int stage = 0; stage < count; ++stage) {
        v3d_CDrvD3dTex* tex = m_textures.requested[stage];
        // Saves a device call where the stage already has this texture. Only the `v3d_CDrvD3dTex`
        // pointer is compared, so if the device texture inside it is replaced, the entry in
        // `onDevice` must be cleared or the stage keeps the old one.
        if (tex == m_textures.onDevice[stage]) continue;
        m_textures.onDevice[stage] = tex;
        IDirect3DBaseTexture9* base = tex != nullptr ? tex->GetBaseTex() : nullptr;
        if (m_device) Dx("SetTexture", [&] { return m_device->SetTexture(DWORD(stage), base); });
    }
}
