#include "game/frontend/loading_screen.h"

#include <cmath>
#include <numbers>

#include "drv/interf/gfx_eng.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/gui/gui_render.h"
#include "game/render/gui_gfx.h"
#include "platform/clock.h"
#include "util/stream/stream.h"

namespace frontend {

namespace {

/// At most one draw in this many milliseconds while loading.
constexpr std::uint32_t kThrottleMs = 40;
/// The slower plane turns once in this many milliseconds.
constexpr std::uint32_t kTurnMs = 26000;

enum Picture { kLogo, kCaption, kPlane1, kPlane2, kPictureCount };

constexpr const char* kPictureFiles[kPictureCount] = {
    "art/gui/loadingscreen/velmora_logo.png",
    "art/gui/loadingscreen/loading.png",
    "art/gui/loadingscreen/plane1.png",
    "art/gui/loadingscreen/plane2.png",
};

struct LoadingState {
    LoadingFileSource source = nullptr;
    /// The driver the textures and the batch belong to.
    v3d_CUtilPtr<v3d_CDrvGfxEng> driver;
    int textures[kPictureCount] = {};
    int batch = 0;
    bool loading = false;
    std::uint32_t lastDraw = 0;
    bool drawing = false;
    bool releaseListed = false;
};

LoadingState& State() {
    return base::GameValue<LoadingState>();
}

class LoadingScreenService final : public base::LoadingScreenPort {
public:
    void Init() override { LoadingScreen_Init(); }
    void Show() override { LoadingScreen_Show(); }
    void Hide() override { LoadingScreen_Hide(); }
    bool IsShown() override { return LoadingScreen_IsLoading(); }
    void Draw() override { LoadingScreen_Draw(); }
};

void ListRelease() {
    LoadingState& s = State();
    if (s.releaseListed) return;
    s.releaseListed = true;
    base::AddGameSingletonRelease([] {
        State().releaseListed = false;
        LoadingScreen_Release();
    });
}

/// The unit quad with its pictures upright.
int MakeQuad(v3d_CDrvGfxEng& gfx) {
    return render::GuiGfx_CreateUnitQuad(gfx, "loading_quad", render::GuiQuadTexture::TopDown);
}

void SetDrawState(v3d_CDrvGfxEng& gfx) {
    constexpr auto always = v3d_DrvGfxCompare::Always;
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    gfx.SetViewport(0, 0, 1, 1);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.SetDepthTest(false);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.SetStencil(0, 0, always, always, 0, keep, keep, keep, keep, keep, keep);
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    gfx.SetAlphaTest(always, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
}

/// Rows (a, b, 0, tx), (c, d, 0, ty), (0, 0, 1, 0), (0, 0, 0, 1).
v3d_CUtilMat4x4<float> Affine(float a, float b, float c, float d, float tx, float ty) {
    return {{a, b, 0, tx, c, d, 0, ty, 0, 0, 1, 0, 0, 0, 0, 1}};
}

/// A picture's placement is the view transformation: a plain draw, without palette indices, takes no
/// world matrix of its own.
void PaintPicture(v3d_CDrvGfxEng& gfx, int batch, int texture, const v3d_CUtilMat4x4<float>& placement) {
    gfx.SetTransf(v3d_DrvGfxTransf::View, 0, placement);
    if (texture != 0) {
        gfx.SetTex(0, texture);
    } else {
        gfx.ResetTex(0);
    }
    gfx.Paint(nullptr, batch);
}

void DrawPictures(v3d_CDrvGfxEng& gfx, std::uint32_t ticks, float fader) {
    LoadingState& s = State();
    // The angle repeats every 26 s (a full turn of the second plane and of the pulse), so the count is
    // taken within that period: a float of the whole count would lose the milliseconds after some hours.
    const float a = static_cast<float>(ticks % kTurnMs) * 0.001f / 13.0f * std::numbers::pi_v<float>;
    const float pulse = 1.0f + 0.1f * std::sin(a);
    const float aspect = gui::GuiState().proj.aspect > 0 ? gui::GuiState().proj.aspect : 4.0f / 3.0f;
    const float k = 1.0f / aspect;
    // The veil covers the whole target.
    gfx.ResetTex(0);
    gfx.SetMaterialColor({0, 0, 0, fader});
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.Paint(nullptr, s.batch);
    gfx.SetMaterialColor({1, 1, 1, fader});
    const float a2 = 2.0f * a;
    PaintPicture(
        gfx, s.batch, s.textures[kPlane1],
        Affine(0.5f * k * std::cos(a2), -0.5f * k * std::sin(a2), 0.5f * std::sin(a2), 0.5f * std::cos(a2), 0, 0));
    PaintPicture(gfx, s.batch, s.textures[kPlane2],
                 Affine(0.5f * k * std::cos(a), -0.5f * k * std::sin(a), 0.5f * std::sin(a), 0.5f * std::cos(a), 0, 0));
    PaintPicture(gfx, s.batch, s.textures[kLogo], Affine(0.8f * k * pulse, 0, 0, 0.15f * pulse, 0, 0));
    PaintPicture(gfx, s.batch, s.textures[kCaption], Affine(0.3f * k, 0, 0, 0.075f, 0, 0.65f));
    gfx.SetDepthTest(true);
}

}  // namespace

void LoadingScreen_SetFileSource(LoadingFileSource source) noexcept {
    State().source = source;
}

void LoadingScreen_Init() {
    LoadingState& s = State();
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    if (gfx == nullptr || s.driver.Get() == gfx) return;
    LoadingScreen_Release();
    ListRelease();
    s.driver = gfx;
    for (int i = 0; i < kPictureCount; ++i) {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        if (s.source == nullptr || !s.source(stream, kPictureFiles[i]) || !stream) continue;
        s.textures[i] = gfx->CreateTexStream({}, stream.Get());
    }
    s.batch = MakeQuad(*gfx);
}

void LoadingScreen_Show() {
    base::Fader& fader = base::Globals().ScreenFader;
    fader.level = 1.0f;
    fader.speed = 0.0f;
    State().loading = true;
    LoadingScreen_Draw();
}

void LoadingScreen_Hide() {
    State().loading = false;
    base::Globals().ScreenFader.speed = -1.0f;
}

bool LoadingScreen_IsLoading() noexcept {
    return State().loading;
}

void LoadingScreen_Draw() {
    LoadingState& s = State();
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    const float fader = base::Globals().ScreenFader.level;
    if (gfx == nullptr || fader == 0.0f || s.drawing) return;
    const std::uint32_t now = platform::TickCount();
    if (s.loading && now - s.lastDraw <= kThrottleMs) return;
    s.lastDraw = now;
    s.drawing = true;
    // The textures and the batch belong to one driver; another one (after a restart of the display)
    // gets its own. Before the first set-up there is nothing to draw.
    if (s.driver && s.driver.Get() != gfx) LoadingScreen_Init();
    if (s.batch == 0) {
        s.drawing = false;
        return;
    }
    // A draw may come in the middle of another render (a pack read while a frame is drawn): that
    // render's state is kept and put back around the pictures.
    gfx->SaveState();
    SetDrawState(*gfx);
    DrawPictures(*gfx, now, fader);
    if (s.loading) gfx->EndRender();
    gfx->RestoreState();
    s.drawing = false;
}

void LoadingScreen_DrawFromRead() {
    LoadingScreen_Draw();
}

std::uint32_t LoadingScreen_LastDraw() noexcept {
    return State().lastDraw;
}

void LoadingScreen_Connect() {
    static LoadingScreenService service;  // process-wide: stateless, the port's server for the run
    base::GamePort<base::LoadingScreenPort>::Set(&service);
}

void LoadingScreen_Release() {
    LoadingState& s = State();
    if (s.driver) {
        for (int& texture : s.textures) {
            if (texture != 0) s.driver->DestroyTex(texture);
        }
        if (s.batch != 0) s.driver->DestroyBatch(s.batch);
    }
    for (int& texture : s.textures) texture = 0;
    s.batch = 0;
    s.driver.Reset();
}

void LoadingScreen_Reset() {
    LoadingScreen_Release();
    LoadingState& s = State();
    s.loading = false;
    s.lastDraw = 0;
    s.source = nullptr;
}

}  // namespace frontend
