/*
 * Draws the game's two-dimensional interface and owns the engine handles it needs. The actor's
 * set-up fills one shared record with a scope, state paths and the cursor; the engine states and
 * viewports are looked up again on later frames until they are found. Drawing functions take
 * rectangles in a reference size held in the shared render state, divide them into screen
 * fractions and add them to the quad batch. Per frame, Action queues the marker, letterbox and
 * fade and stores the frame time, which the "paint" command then uses for the lock-pick before it
 * handles the pointer and the loading screen. Tear-down goes through GUIRender_ReleaseAll, which
 * empties the handles so that a later set-up can fill them again.
 */
#include "game/gui/gui_render.h"
#include "game/gui/lockpick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eng/interf/access_gfx.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "eng/interf/tex.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/info_collect.h"
#include "game/action/fsm.h"
#include "game/action/fsm_actors.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/singletons.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_tex.h"
#include "game/gui/widget.h"
#include "game/input/mouse_cursor.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "game/render/speed_trail.h"
#include "game/shader/render_target.h"
#include "game/world/save_game.h"
#include "platform/window.h"
#include "util/base/eye.h"

namespace gui {

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr const char* kFocusMarkerTexture = "art/gui/textures/focusfield_active.png";
constexpr const char* kSpeedTrailTexture = "art/dynels/effects/speedtrail.png";

/// The interface's painter for the fonts: display pixels in, screen fractions out.
class DisplayPainter final : public gui::Painter {
public:
    int GetDisplayWidth() override;
    int GetDisplayHeight() override;
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& name) override { return GUIRender_LoadTexture(name); }
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override;
};

/// What the actor's set-up fills and its tear-down releases; a game singleton, whose handles the
/// release step listed at the set-up gives back before the record goes.
struct Shared {
    // Declared because the deleted copy constructor below would otherwise suppress the implicit
    // default one.
    Shared() = default;
    // The address of the painter member is handed to a port, so the record has to stay in one
    // place and cannot be copied.
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    // Takes the painter out of the port before the member it points to is destroyed.
    ~Shared() { base::GamePort<gui::Painter>::Clear(&painter); }

    // Not owned. The first GUIRender constructed enters itself here and its destructor takes it
    // out; calls to other actors name it as their sender.
    GUIRender* actor = nullptr;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    /// The play modes' machine, asked every frame whether the focus marker shows: split once.
    const v3d_CFrmActorPath playFsmPath{base::GameActorPath::kPlayFsm};
    v3d_CUtilPtr<v3d_CFrmInfoCollect> infoCollect;
    // Kept after set-up because the actors at these paths may not answer yet;
    // GUIRender_ResolveStates tries them again while the matching state is empty.
    v3d_CUtilStr worldStatePath;
    v3d_CUtilStr displayStatePath;
    v3d_CUtilEye<v3d_CEngState> worldState;
    v3d_CUtilEye<v3d_CEngState> displayState;
    v3d_CUtilEye<v3d_CFrmActor> worldViewport;
    v3d_CUtilEye<v3d_CFrmActor> displayViewport;
    v3d_CUtilEye<v3d_CEngViewCtx> worldViewCtx;
    v3d_CUtilEye<v3d_CEngViewCtx> displayViewCtx;
    v3d_CUtilEye<v3d_CFrmActor> cursor;
    v3d_CUtilPtr<v3d_CEngTex> focusMarker;
    // Index 0 is the base and index 1 the stick, in step with the name tables in
    // GUIRender_LoadDialogCentrepiece; the shaders use the same indices.
    v3d_CUtilPtr<v3d_CEngModel> centrepieceModels[2];
    v3d_CUtilPtr<v3d_CEngShader> centrepieceShaders[2];
    bool centrepieceMade = false;
    // The last value passed to the system pointer, so that SetSystemCursorShown forwards changes
    // only.
    bool systemCursorShown = false;
    bool speedTrailsReady = false;
    // True while a release step is listed for this game; it keeps repeated set-ups from listing
    // another.
    bool releaseListed = false;
    // Zero stands for "not registered", here and in the next key; InitActor adds a hook only when
    // its key is zero.
    base::HookKey tearDownHook = 0;
    base::HookKey childReloadHook = 0;
    DisplayPainter painter;
    /// The last step's frame time, for the paint's minigame step.
    float frameTime = 0.0f;
};

Shared& Held() {
    return base::GameValue<Shared>();
}

GuiRenderState& StateValues() {
    return base::GameValue<GuiRenderState>();
}

const v3d_CUtilStr& SenderInfo() {
    static const v3d_CUtilStr info("game/gui/gui_render.cpp");
    return info;
}

SystemPointer& Pointer() {
    return base::GamePort<SystemPointer>::Get();
}

// Both sizes stay 0 when there is no graphics driver, so callers must check them before dividing.
void DisplaySize(int& width, int& height) {
    width = 0;
    height = 0;
    if (v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver()) gfx->GetScreenSize(width, height);
}

/// Adds a rectangle of screen fractions with the four corners top-left, bottom-left, bottom-right,
/// top-right.
void AddFractionRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float z,
                     std::uint32_t argb, int texId, int priority) {
    const render::PaintQuadCorner corners[4] = {{{x0, y0, z}, argb, u0, v0},
                                                {{x0, y1, z}, argb, u0, v1},
                                                {{x1, y1, z}, argb, u1, v1},
                                                {{x1, y0, z}, argb, u1, v0}};
    render::PaintQuadBatch_AddQuad(corners, texId, priority);
}

// Position plus extent for the rectangle, but two edges for the texture coordinates.
struct ClipBox {
    float x, y, w, h, u0, v0, u1, v1;
};

/// Cuts the box to the clip rectangle (given in the box's own units), texture coordinates in
/// proportion to the unclipped extents; false when nothing is left.
bool Clip(ClipBox& b, const GuiClipRect& clip) {
    if (!clip.active) return true;
    // The comparisons are strict, so a box that merely touches an edge passes and comes out with
    // zero width or height: with clip.right 100, a box at x 100 is kept but has no width left.
    if (clip.left > b.x + b.w || clip.top > b.y + b.h || b.x > clip.right || b.y > clip.bottom) return false;
    const float du = b.u1 - b.u0;
    const float dv = b.v1 - b.v0;
    float x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
    float u0 = b.u0, v0 = b.v0, u1 = b.u1, v1 = b.v1;
    // Worked example: x 10, width 20, u from 0 to 1 and clip.left 15 give u0 = 5 / 20 = 0.25 and
    // x0 = 15. The width test avoids a division by zero.
    if (b.w > 0 && x0 < clip.left) {
        u0 += (clip.left - x0) / b.w * du;
        x0 = clip.left;
    }
    // Divides by the original width even if the left side was cut above, so both cuts use the same
    // scale of texture per unit.
    if (b.w > 0 && x1 > clip.right) {
        u1 -= (x1 - clip.right) / b.w * du;
        x1 = clip.right;
    }
    if (b.h > 0 && y0 < clip.top) {
        v0 += (clip.top - y0) / b.h * dv;
        y0 = clip.top;
    }
    if (b.h > 0 && y1 > clip.bottom) {
        v1 -= (y1 - clip.bottom) / b.h * dv;
        y1 = clip.bottom;
    }
    // Written back only now, because the cuts above need the unclipped position, extents and
    // texture range.
    b = {x0, y0, x1 - x0, y1 - y0, u0, v0, u1, v1};
    return true;
}

// Falls back to 640 when the size is unknown, which keeps the division in DrawClippedRect away
// from zero; the height does the same with 480.
int DisplayPainter::GetDisplayWidth() {
    int w = 0, h = 0;
    DisplaySize(w, h);
    return w > 0 ? w : 640;
}

int DisplayPainter::GetDisplayHeight() {
    int w = 0, h = 0;
    DisplaySize(w, h);
    return h > 0 ? h : 480;
}

void DisplayPainter::DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                                     std::uint32_t argb) {
    if (texture == nullptr) return;
    const float dw = static_cast<float>(GetDisplayWidth());
    const float dh = static_cast<float>(GetDisplayHeight());
    const GuiRenderState& gs = StateValues();
    // A copy, because the scaling below must not alter the shared clip rectangle that the other
    // drawing functions read in reference units.
    GuiClipRect clip = gs.clip;
    // The rectangle comes in display pixels and the clip in reference units, so the clip is
    // converted first. With a reference width of 800 on a 1600 pixel display, clip.left 100
    // becomes 200. Without a reference size it is used as it stands.
    if (clip.active && gs.refWidth > 0 && gs.refHeight > 0) {
        clip.left = clip.left * dw / gs.refWidth;
        clip.right = clip.right * dw / gs.refWidth;
        clip.top = clip.top * dh / gs.refHeight;
        clip.bottom = clip.bottom * dh / gs.refHeight;
    }
    ClipBox b{rect.x, rect.y, rect.width, rect.height, uv.u0, uv.v0, uv.u1, uv.v1};
    if (!Clip(b, clip)) return;
    AddFractionRect(b.x / dw, b.y / dh, (b.x + b.w) / dw, (b.y + b.h) / dh, b.u0, b.v0, b.u1, b.v1, 0, argb,
                    GUIRender_GetTexId(texture), gs.drawPriority);
}

/// The object that the actor at the path answers to "get_stateobj", when it is a state.
v3d_CEngState* FetchState(const v3d_CUtilStr& path) {
    Shared& s = Held();
    v3d_CFrmActor* actor = Actor_FindByPath(path.View(), s.scope.Get());
    // The shared actor is the sender of the request and supplies the message handler, so no state
    // can be fetched before a GUIRender exists.
    if (actor == nullptr || s.actor == nullptr) return nullptr;
    const v3d_CUtilPtr<v3d_CEngState> state =
        FrmActorUtil_CallObj<v3d_CEngState>(s.actor->GetMsgHandler(), SenderInfo(), actor, s.actor, "get_stateobj");
    return state.Get();
}

template <class T>
v3d_CUtilPtr<T> FetchObj(GUIRender& self, v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                         const char* cmd) {
    v3d_CFrmActor* actor = v3d_FrmFindActorReq(scope, info, name);
    return FrmActorUtil_CallObj<T>(self.GetMsgHandler(), info, actor, &self, cmd);
}

// The screen fader runs on realFrameTime and the scene fader on the dt passed in, so the two can
// advance at different rates.
void StepFaders(float dt) {
    base::GameGlobals& g = base::Globals();
    base::Fader& screen = g.ScreenFader;
    screen.level += screen.speed * g.realFrameTime;
    // The test is strict and the speed is zeroed, so a finished fade rests at exactly 1 and this
    // branch does not run again on the next frame. Level 0.9 with speed 2 and a frame of 0.1
    // reaches 1.1, is set back to 1 and lifts the pause once.
    if (screen.level > 1.0f) {
        if (g.selectedSave == -1) g.frontEnd.FrontEndRequest = static_cast<base::FrontEndCode>(5);
        g.pause.PlayerPause = false;
        screen.level = 1.0f;
        screen.speed = 0.0f;
    } else if (screen.level < 0.0f) {
        screen = {};
    }
    base::Fader& scene = g.SceneFader;
    scene.level += scene.speed * dt;
    if (scene.level > 1.0f) {
        // Held at full level with no speed, so the scene stays covered until something sets a new
        // speed or level.
        scene = {1.0f, 0.0f};
    } else if (scene.level < 0.0f) {
        scene = {};
    }
}

void DrawFocusMarker() {
    Shared& s = Held();
    if (!s.focusMarker) return;
    auto* fsm = dynamic_cast<zt_CModFSM*>(s.playFsmPath.Find(s.scope.Get()));
    // Drawn only while the play machine is in the state named "focus"; an actor of another type at
    // the path counts as no machine.
    if (fsm == nullptr || fsm->GetFSM().GetCurrentName() != "focus") return;
    GuiRenderState& gs = StateValues();
    // A reference size of 1 by 1 makes the numbers below plain screen fractions. It is written to
    // the shared state and not put back, so whoever draws next in reference units has to set its
    // own size.
    gs.refWidth = 1.0f;
    gs.refHeight = 1.0f;
    // Dividing the width by the aspect ratio keeps the marker square in pixels: at 1600 by 1000
    // the ratio is 1.6, the width 0.08125, and both sides come to 130 pixels.
    GUIRender_DrawTexturedRect(s.focusMarker.Get(), 0.435f, 0.1f, 0.13f / gs.proj.aspect, 0.13f, 0, 0, 1, 1,
                               0xFFFFFFFFu, 0);
}

void DrawLetterbox() {
    // A fraction of the screen height per bar: 0.1 covers 0 to 0.1 at the top and 0.9 to 1 at the
    // bottom.
    const float h = StateValues().letterboxHeight;
    if (h == 0) return;
    AddFractionRect(0, 0, 1, h, 0, 0, 1, 1, 0, kOpaqueBlack, 0, render::PaintPriority::kHud);
    AddFractionRect(0, 1 - h, 1, 1, 0, 0, 1, 1, 0, kOpaqueBlack, 0, render::PaintPriority::kHud);
}

void DrawSceneFade() {
    const float level = base::Globals().SceneFader.level;
    if (level == 0) return;
    // Clamped before the cast, since converting a negative or too large float to an unsigned
    // integer is undefined.
    const float alpha = std::clamp(level * 255.0f, 0.0f, 255.0f);
    // The alpha sits in the top byte and the colour bytes stay zero, so this is black of varying
    // strength: level 0.5 gives 127.5, cut to 127, hence 0x7F000000.
    const std::uint32_t argb = static_cast<std::uint32_t>(alpha) << 24;
    AddFractionRect(0, 0, 1, 1, 0, 0, 1, 1, 0, argb, 0, render::PaintPriority::kSceneFade);
}

void SetSystemCursorShown(bool shown) {
    Shared& s = Held();
    if (s.systemCursorShown == shown) return;
    s.systemCursorShown = shown;
    Pointer().SetShown(shown);
}

void ListRelease() {
    Shared& s = Held();
    if (s.releaseListed) return;
    s.releaseListed = true;
    base::AddGameSingletonRelease([] {
        // Cleared first so that the next set-up lists a new step; this one has been used up.
        Held().releaseListed = false;
        GUIRender_ReleaseAll();
    });
}

/// The trails' texture comes from the first engine state found; they are cleared once, then.
void PrepareSpeedTrails() {
    Shared& s = Held();
    // Without either state GUIRender_LoadTexture would return an empty texture, so this waits,
    // asked again each frame by Action. GUIRender_ReleaseAll clears the flag, after which the
    // preparation runs anew.
    if (s.speedTrailsReady || (!s.worldState && !s.displayState)) return;
    s.speedTrailsReady = true;
    render::SpeedTrail_Init(GUIRender_LoadTexture(v3d_CUtilStr(kSpeedTrailTexture)), &GUIRender_GetTexId);
    shader::RenderTarget_CreateAll();
}

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

/// Screen fractions of a horizontal span centred for the display's aspect ratio.
void AspectSpan(float x, float w, float& x0, float& x1) {
    const GuiRenderState& gs = StateValues();
    // The width that the reference height spans at the display's ratio. For 640 by 480 at 16:9 it
    // is about 853.3, the shift is about 106.7, and a span from 0 to 640 lands at 0.125 to 0.875,
    // centred with its shape kept. The reference height and the ratio must not be zero.
    const float e = gs.refHeight * gs.proj.aspect;
    const float shift = (e - gs.refWidth) / 2;
    x0 = (x + shift) / e;
    x1 = (x + w + shift) / e;
}

}  // namespace

GuiRenderState& GuiState() noexcept {
    return StateValues();
}

// Returns true only with a window whose client area has a positive width and height, which the
// callers rely on when they divide by them. Without a window the outputs are left untouched.
bool SystemPointer::GetClientPos(int& x, int& y, int& width, int& height) {
    platform::Window* window = platform::Window::GetMain();
    if (window == nullptr) return false;
    const platform::Point p = window->GetCursorPos();
    const platform::Rect client = window->GetClientRect();
    x = p.x;
    y = p.y;
    width = client.Width();
    height = client.Height();
    return width > 0 && height > 0;
}

void SystemPointer::WarpClient(int x, int y) {
    if (platform::Window* window = platform::Window::GetMain()) window->SetCursorPos({x, y});
}

void SystemPointer::SetShown(bool shown) {
    platform::ShowCursor(shown);
}

// The first instance takes the place; a later one leaves it alone, so the shared record keeps
// serving a single actor.
GUIRender::GUIRender() {
    if (Held().actor == nullptr) Held().actor = this;
}

GUIRender::~GUIRender() {
    // Looks the record up through FindGameValue and checks for null, as it may no longer exist
    // when the actor is destroyed.
    if (Shared* s = base::FindGameValue<Shared>(); s != nullptr && s->actor == this) s->actor = nullptr;
}

GUIRender* GUIRender::Current() noexcept {
    const Shared* s = base::FindGameValue<Shared>();
    return s != nullptr ? s->actor : nullptr;
}

// Order matters here: the scope and the state paths must be in the shared record before
// GUIRender_ResolveStates runs, since the lookup reads both.
void GUIRender::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    Shared& s = Held();
    // Back to the defaults, so that the comparison in GUIRender_UpdateAspectRatio does not start
    // from the ratio of an earlier set-up.
    StateValues().proj = {};
    // An instance constructed while another held the place takes over here if that one has gone
    // since.
    if (s.actor == nullptr) s.actor = this;
    s.scope = scope;
    ListRelease();

    v3d_CUtilStr envName, envInfo, collectName, collectInfo, cursorName, cursorInfo, ignoredInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(envName, envInfo, "gfxenv", true, {});
    cfg.ExtractStr(collectName, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(cursorName, cursorInfo, "cursor", true, {});
    cfg.ExtractStr(s.worldStatePath, ignoredInfo, "state_world", false, {});
    cfg.ExtractStr(s.displayStatePath, ignoredInfo, "state_display", false, {});
    cfg.Register(m_entry);
    // A first attempt only; a state that is not found now is tried again by Action and by
    // GUIRender_LoadTexture.
    GUIRender_ResolveStates();
    cfg.Finish();

    const v3d_CUtilPtr<v3d_CEngGfxEnv> env = FetchObj<v3d_CEngGfxEnv>(*this, scope, envInfo, envName, "get_gfxenvobj");
    render::GuiGfx_Set(env.Get());
    s.infoCollect = FetchObj<v3d_CFrmInfoCollect>(*this, scope, collectInfo, collectName, "get_infocollectobj");
    s.cursor = v3d_FrmFindActorReq(scope, cursorInfo, cursorName);
    SetActorState(v3d_FrmActorState::Active);

    base::GamePort<gui::Painter>::Set(&s.painter);
    gui::LoadSharedTextures();
    // A location's tear-down gives the quad batches' storage back.
    if (s.tearDownHook == 0) s.tearDownHook = base::LevelTearDownHooks().Add([] { render::PaintQuadBatch_ResetAll(); });
    // A replaced location leaves spatial nodes behind in the world's partition, kept for reuse.
    if (s.childReloadHook == 0) {
        // Reads the world state when the hook runs instead of capturing it, because the handle may
        // be emptied or replaced between set-up and reload.
        s.childReloadHook = base::ChildReloadHooks().Add([] {
            if (v3d_CEngState* state = Held().worldState.Get()) state->FreeSpareNodes();
        });
    }
    GUIRender_UpdateAspectRatio();
    Lockpick_ServePort();
    // Comes last, so that the hooks find the painter, the graphics environment and the lock-pick
    // port already in place.
    base::InterfaceReadyHooks().Run();
}

void GUIRender::DoneActor() {
    // Only the instance that holds the place releases the shared handles; the end of another one
    // must not pull them from under it.
    if (Current() == this) {
        Lockpick_ClearPort();
        GUIRender_ReleaseAll();
    }
    v3d_CFrmActor::DoneActor();
}

// The fade is drawn after StepFaders and so shows this frame's level. The focus marker is drawn
// before the ratio update and uses the ratio settled earlier.
void GUIRender::Action(float frameTime) {
    Held().frameTime = frameTime;
    GUIRender_ResolveStates();
    PrepareSpeedTrails();
    DrawFocusMarker();
    DrawLetterbox();
    StepFaders(frameTime);
    render::SpeedTrail_Update(frameTime);
    DrawSceneFade();
    GUIRender_UpdateAspectRatio();
}

// Commands without a row in the table go on to the base class, so a new one needs only a row here.
void GUIRender::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<GUIRender> kRows[] = {
        {"paint", [](GUIRender&, v3d_FrmCaller) { GUIRender_Paint(); }},
        {"inputcontrol_on", [](GUIRender&, v3d_FrmCaller) { StateValues().inputControl = true; }},
        {"inputcontrol_off", [](GUIRender&, v3d_FrmCaller) { StateValues().inputControl = false; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// An object of another type, or null, makes the cast yield null and so empties the stored view
// context; with the world's one empty, GUIRender_GetTexId returns 0.
void GUIRender::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<GUIRender, v3d_CCompObj*> kRows[] = {
        {"set_viewctxobj", [](GUIRender&, v3d_FrmCaller,
                              v3d_CCompObj* obj) { Held().worldViewCtx = dynamic_cast<v3d_CEngViewCtx*>(obj); }},
        {"set_viewctxobj_display",
         [](GUIRender&, v3d_FrmCaller, v3d_CCompObj* obj) {
             Held().displayViewCtx = dynamic_cast<v3d_CEngViewCtx*>(obj);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// Prefers the world state and falls back to the display state. The result is empty for an empty
// name or while neither state is found, so a caller that sets up early has to try again later.
v3d_CUtilPtr<v3d_CEngTex> GUIRender_LoadTexture(const v3d_CUtilStr& name) {
    if (name.IsEmpty()) return {};
    GUIRender_ResolveStates();
    Shared& s = Held();
    v3d_CEngState* state = s.worldState.Get();
    if (state == nullptr) state = s.displayState.Get();
    if (state == nullptr) return {};
    return state->GetTex({}, name);
}

// Looks in the world's view context only. The result is 0 without a texture, context or graphics
// object, the same id that the letterbox and the scene fade pass.
int GUIRender_GetTexId(v3d_CEngTex* texture) {
    v3d_CEngViewCtx* viewCtx = Held().worldViewCtx.Get();
    if (texture == nullptr || viewCtx == nullptr) return 0;
    v3d_CEngTexGfx* gfx = viewCtx->GetTexGfx(texture->GetId());
    return gfx != nullptr ? gfx->GetTexId(0) : 0;
}

v3d_CEngViewCtx* GUIRender_GetWorldViewCtx() {
    return Held().worldViewCtx.Get();
}

v3d_CEngState* GUIRender_GetWorldState() {
    return Held().worldState.Get();
}

v3d_CEngTexGfx* GUIRender_GetTexGfxForState(v3d_CEngTex* texture) {
    if (texture == nullptr) return nullptr;
    Shared& s = Held();
    // A texture's graphics object is looked up in the view context of the state it belongs to;
    // whatever is not the world's is looked up in the display's.
    const bool world = texture->GetState() == s.worldState.Get();
    v3d_CEngViewCtx* viewCtx = world ? s.worldViewCtx.Get() : s.displayViewCtx.Get();
    return viewCtx != nullptr ? viewCtx->GetTexGfx(texture->GetId()) : nullptr;
}

// Takes reference units: with a reference width of 800, x 200 and w 400 span 0.25 to 0.75. The
// reference size must not be zero. The clip rectangle and drawPriority are not applied here,
// unlike in GUIRender_DrawClippedRect.
void GUIRender_DrawTexturedRect(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0, float u1,
                                float v1, std::uint32_t argb, float z) {
    const GuiRenderState& gs = StateValues();
    AddFractionRect(x / gs.refWidth, y / gs.refHeight, (x + w) / gs.refWidth, (y + h) / gs.refHeight, u0, v0, u1, v1, z,
                    argb, GUIRender_GetTexId(texture), render::PaintPriority::kHud);
}

void GUIRender_DrawAspectRect(v3d_CEngTex* texture, float x, float y, float w, float h, std::uint32_t argb, float z,
                              bool keepAspect) {
    const GuiRenderState& gs = StateValues();
    float x0 = x / gs.refWidth;
    float x1 = (x + w) / gs.refWidth;
    // Replaces only the horizontal span; the height fills the reference height either way.
    if (keepAspect) AspectSpan(x, w, x0, x1);
    AddFractionRect(x0, y / gs.refHeight, x1, (y + h) / gs.refHeight, 0, 0, 1, 1, z, argb, GUIRender_GetTexId(texture),
                    render::PaintPriority::kHud);
}

void GUIRender_DrawClippedRect(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0, float u1,
                               float v1, std::uint32_t argb) {
    const GuiRenderState& gs = StateValues();
    ClipBox b{x, y, w, h, u0, v0, u1, v1};
    // Here box and clip share the same reference units, so no scaling is needed before the cut.
    if (!Clip(b, gs.clip)) return;
    AddFractionRect(b.x / gs.refWidth, b.y / gs.refHeight, (b.x + b.w) / gs.refWidth, (b.y + b.h) / gs.refHeight, b.u0,
                    b.v0, b.u1, b.v1, 0, argb, GUIRender_GetTexId(texture), gs.drawPriority);
}

void GUIRender_DrawTexturedRectUV(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0,
                                  float u1, float v1, std::uint32_t argb, int texId) {
    const GuiRenderState& gs = StateValues();
    ClipBox b{x, y, w, h, u0, v0, u1, v1};
    // Clips before AspectSpan, because the clip rectangle is in reference units and not in the
    // centred fractions that AspectSpan returns.
    if (!Clip(b, gs.clip)) return;
    float x0 = 0, x1 = 0;
    AspectSpan(b.x, b.w, x0, x1);
    // A nonzero texId wins, and the texture is then not looked at, so it may be null.
    AddFractionRect(x0, b.y / gs.refHeight, x1, (b.y + b.h) / gs.refHeight, b.u0, b.v0, b.u1, b.v1, 0, argb,
                    texId != 0 ? texId : GUIRender_GetTexId(texture), gs.drawPriority);
}

// Gives the position from -1 to 1 across the window in the hardware case. When there is no usable
// window or cursor actor, x and y keep what the caller put in them, so they must be initialised
// first.
void GUIRender_GetCursorPos(float& x, float& y) {
    Shared& s = Held();
    if (base::Globals().prefs.hardwareMouse) {
        int px = 0, py = 0, w = 0, h = 0;
        if (!Pointer().GetClientPos(px, py, w, h)) return;
        // With a client width of 1600, pixel 0 gives -1, pixel 400 gives -0.5 and pixel 800 gives
        // 0.
        x = 2.0f * static_cast<float>(px) / static_cast<float>(w) - 1.0f;
        y = 2.0f * static_cast<float>(py) / static_cast<float>(h) - 1.0f;
        return;
    }
    const v3d_CFrmActorHold cursor(s.cursor.Get());
    if (!cursor) return;
    x = cursor->floatCall(SenderInfo(), s.actor, "get_cursor_x");
    y = cursor->floatCall(SenderInfo(), s.actor, "get_cursor_y");
}

void GUIRender_WarpCursor(float x, float y) {
    Shared& s = Held();
    if (base::Globals().prefs.hardwareMouse) {
        int px = 0, py = 0, w = 0, h = 0;
        if (!Pointer().GetClientPos(px, py, w, h)) return;
        // The inverse of the mapping in GUIRender_GetCursorPos: -0.5 at width 1600 gives 0.5 *
        // 1600 * 0.5 = 400.
        const float cx = (x + 1.0f) * static_cast<float>(w) * 0.5f;
        const float cy = (y + 1.0f) * static_cast<float>(h) * 0.5f;
        // Casting a NaN, an infinity or a value beyond the range of int is undefined, hence this
        // test and the clamp to a million either way.
        if (!std::isfinite(cx) || !std::isfinite(cy)) return;
        Pointer().WarpClient(static_cast<int>(std::clamp(cx, -1.0e6f, 1.0e6f)),
                             static_cast<int>(std::clamp(cy, -1.0e6f, 1.0e6f)));
        return;
    }
    const v3d_CFrmActorHold cursor(s.cursor.Get());
    if (!cursor) return;
    cursor->callFloat(SenderInfo(), s.actor, "set_cursor_x", x);
    cursor->callFloat(SenderInfo(), s.actor, "set_cursor_y", y);
}

// Looks up only what is still empty, so it can be called every frame and before each use of a
// state.
void GUIRender_ResolveStates() {
    Shared& s = Held();
    if (!s.worldState && !s.worldStatePath.IsEmpty()) s.worldState = FetchState(s.worldStatePath);
    if (!s.displayState && !s.displayStatePath.IsEmpty()) {
        // Stored before the marker is loaded, because GUIRender_LoadTexture calls this function
        // again. The nested call finds the display state set and skips this block, which ends the
        // recursion.
        s.displayState = FetchState(s.displayStatePath);
        if (s.displayState && !s.focusMarker) s.focusMarker = GUIRender_LoadTexture(v3d_CUtilStr(kFocusMarkerTexture));
    }
}

void GUIRender_UpdateAspectRatio() {
    Shared& s = Held();
    if (!s.worldViewport) s.worldViewport = Actor_FindByPath(base::GameActorPath::kWorldViewport, s.scope.Get());
    if (!s.displayViewport) s.displayViewport = Actor_FindByPath(base::GameActorPath::kDisplayViewport, s.scope.Get());
    // Passed on before the early return below, so the graphics layer also hears of an empty world
    // viewport.
    render::GuiGfx_SetWorldViewport(s.worldViewport.Get());
    if (!s.worldViewport || !s.displayViewport) return;
    const int setting = base::Globals().prefs.aspect;
    int w = 0, h = 0;
    DisplaySize(w, h);
    // The automatic setting follows the back buffer; without one the ratio stays as it is.
    if (setting == 0 && (w <= 0 || h <= 0)) return;
    const float aspect = base::DisplayAspectRatio(setting, w, h);
    GuiProjParams& proj = StateValues().proj;
    // The exact comparison works because unchanged inputs give the same float; the projections are
    // then sent only when the ratio changes.
    if (aspect == proj.aspect) return;
    proj.aspect = aspect;
    // Derives the vertical angle from the horizontal one: 90 degrees at 16:9 gives tan 45 = 1,
    // divided by 1.778 is 0.5625, whose arctangent is about 29.4, so about 58.7 degrees in all.
    proj.fovYDegrees =
        2.0f * std::atan(std::tan(Radians(proj.fovXDegrees) / 2.0f) / aspect) * 180.0f / std::numbers::pi_v<float>;
    GUIRender_SetProjection();
}

void GUIRender_SetProjection() {
    Shared& s = Held();
    const v3d_CFrmActorHold world(s.worldViewport.Get());
    const v3d_CFrmActorHold display(s.displayViewport.Get());
    if (!world || !display) return;
    GuiProjParams& proj = StateValues().proj;
    // Displays wider than 4:3 get both angles widened by 15 percent; exactly 4:3 stays at 1. The
    // scale applies to the angle before the tangent is taken: 90 degrees becomes 103.5, and half
    // of that, 51.75, has a tangent of about 1.27.
    proj.fovScale = proj.aspect > 4.0f / 3.0f ? 1.15f : 1.0f;
    const v3d_CUtilMat4x4<float> worldProj = v3d_EngMakeProjMatrix(
        proj.ortho, std::tan(Radians(proj.fovXDegrees) * proj.fovScale / 2.0f),
        std::tan(Radians(proj.fovYDegrees) * proj.fovScale / 2.0f), 0, 0, proj.nearDist, proj.farDist);
    world->callMat4x4f(SenderInfo(), s.actor, "set_proj", worldProj);
    // The display is orthographic, with the aspect ratio and 1 as its horizontal and vertical
    // extents, so a unit has the same length on both axes.
    const v3d_CUtilMat4x4<float> displayProj = v3d_EngMakeProjMatrix(true, proj.aspect, 1.0f, 0, 0, -1.0f, 1.0f);
    display->callMat4x4f(SenderInfo(), s.actor, "set_proj", displayProj);
}

bool GUIRender_IsWideScreen() {
    // Inclusive, so a ratio of 1.6 already counts as wide.
    return StateValues().proj.aspect >= 1.6f;
}

namespace {

/// The nearest point of the area to p: each axis clamped for a rectangle; for an ellipse, an offset
/// from the centre that lies outside brought back onto the ellipse along itself.
gui::Vec2 IntoArea(const input::MouseCursor::PointerArea& area, gui::Vec2 p) {
    if (area.mode == 1) {
        const float dx = p.x - area.centreX;
        const float dy = p.y - area.centreY;
        // Written as a negated comparison so that a NaN is caught as well as zero or a negative
        // size; an ellipse without extent leaves only its centre.
        if (!(area.halfWidth > 0.0f) || !(area.halfHeight > 0.0f)) return {area.centreX, area.centreY};
        const float u = dx / area.halfWidth;
        const float v = dy / area.halfHeight;
        // Above 1 the point lies outside. With half sizes 2 and 1 and an offset of (4, 0), u is 2
        // and the sum 4, so the scale is 0.5 and the offset becomes (2, 0), on the rim.
        const float reach = u * u + v * v;
        if (!(reach > 1.0f)) return p;
        const float scale = 1.0f / std::sqrt(reach);
        return {area.centreX + dx * scale, area.centreY + dy * scale};
    }
    // The edges are sorted first because std::clamp is undefined when its lower bound exceeds the
    // upper one, and the area may be given with its edges swapped.
    return {std::clamp(p.x, std::min(area.left, area.right), std::max(area.left, area.right)),
            std::clamp(p.y, std::min(area.top, area.bottom), std::max(area.top, area.bottom))};
}

/// Moves the pointer back into the area the screens gave it, when it has left it.
void KeepPointerInArea() {
    const input::MouseCursor* cursor = input::MouseCursor::Current();
    if (cursor == nullptr) return;
    // Starts at the centre, as GUIRender_GetCursorPos leaves the values alone when it cannot read
    // a position.
    float nx = 0.0f, ny = 0.0f;
    GUIRender_GetCursorPos(nx, ny);
    if (!std::isfinite(nx) || !std::isfinite(ny)) return;
    const gui::Vec2 p = gui::PointerToScreen({nx, ny});
    const gui::Vec2 q = IntoArea(cursor->area, p);
    // Warps only when the point really moved; otherwise the pointer would be set again on every
    // paint that asks for it.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || (q.x == p.x && q.y == p.y)) return;
    const gui::Vec2 n = gui::ScreenToPointer(q);
    GUIRender_WarpCursor(n.x, n.y);
}

}  // namespace

void GUIRender_Paint() {
    // The lock-pick steps and draws before the pointer, which it may ask for.
    Lockpick_Update(Held().frameTime);
    base::GameGlobals& g = base::Globals();
    bool justShown = false;
    // The request is used up by the paint that serves it, so a screen that wants the pointer has
    // to ask again for each frame.
    if (g.cursorRequest && g.prefs.controller == 1) {
        g.cursorRequest = false;
        // Runs before the pointer is shown or painted, so that it appears at the corrected place.
        KeepPointerInArea();
        if (g.prefs.hardwareMouse) {
            SetSystemCursorShown(true);
            justShown = true;
        } else if (const v3d_CFrmActorHold cursor(Held().cursor.Get()); cursor) {
            cursor->call(SenderInfo(), Held().actor, "update");
            cursor->call(SenderInfo(), Held().actor, "paint");
        }
    }
    // Hides the system cursor in a frame that did not show it, including one that drew the cursor
    // actor instead.
    if (!justShown) SetSystemCursorShown(false);
    // The loading screen fades out over the game as it fades in.
    base::LoadingScreen().Draw();
}

void GUIRender_LoadDialogCentrepiece() {
    Shared& s = Held();
    // Loads once until GUIRender_ReleaseAll clears the flag. While the display state is not found
    // the flag stays false and the next call tries again.
    if (s.centrepieceMade) return;
    GUIRender_ResolveStates();
    v3d_CEngState* state = s.displayState.Get();
    if (state == nullptr) return;
    static const char* const kModels[] = {
        "eng_model_std.modelfactory|art/gui/dialog_centrepiece/dialog_centrepiece.smr#dialog_base01",
        "eng_model_std.modelfactory|art/gui/dialog_centrepiece/dialog_centrepiece.smr#dialog_stick01"};
    static const char* const kShaders[] = {"art/shaders/generic_subtractive.sdr#blitz_inventory",
                                           "art/shaders/generic_subtractive.sdr#blitz_inventory2"};
    for (int i = 0; i < 2; ++i) {
        s.centrepieceModels[i] = state->GetModel({}, v3d_CUtilStr(kModels[i]));
        s.centrepieceShaders[i] = state->GetShader({}, v3d_CUtilStr(kShaders[i]));
    }
    s.centrepieceMade = true;
}

// Tells that the load has run, not that the handles hold something; the getters can be checked for
// null.
bool GUIRender_HasDialogCentrepiece() {
    return Held().centrepieceMade;
}

v3d_CEngState* GUIRender_GetDisplayState() {
    return Held().displayState.Get();
}

// Any index other than 0 or 1 gives null instead of reading past the array; the shader getter does
// the same.
v3d_CEngModel* GUIRender_GetCentrepieceModel(int which) {
    return which == 0 || which == 1 ? Held().centrepieceModels[which].Get() : nullptr;
}

v3d_CEngShader* GUIRender_GetCentrepieceShader(int which) {
    return which == 0 || which == 1 ? Held().centrepieceShaders[which].Get() : nullptr;
}

namespace {

// Ties a key in the save to a float member, so that saving and loading walk the same table and
// cannot drift apart.
struct EffectField {
    const char* name;
    float base::ScreenEffectParams::*value;
    /// Taken when the field is missing; a required one keeps its value.
    bool required;
    // Read only where required is false; the 0 in the required rows is a filler.
    float fallback;
};

// The names are the keys written to saves. After a rename an existing save no longer supplies the
// value, and loading takes the fallback or, for a required row, keeps the current one.
constexpr EffectField kEffectFields[] = {
    {"GIt", &base::ScreenEffectParams::glowIterations, true, 0},
    {"SIt", &base::ScreenEffectParams::streakIterations, true, 0},
    {"GLev", &base::ScreenEffectParams::glowLevel, true, 0},
    {"GInt", &base::ScreenEffectParams::glowIntensity, true, 0},
    {"GSFac", &base::ScreenEffectParams::glowScreenFactor, false, 0.5f},
    {"GGFac", &base::ScreenEffectParams::glowGeometryFactor, false, 0.5f},
    {"SWei", &base::ScreenEffectParams::streakWeight, true, 0},
    {"SLev", &base::ScreenEffectParams::streakLevel, true, 0},
    {"SSFac", &base::ScreenEffectParams::streakScreenFactor, false, 1.0f},
    {"SGFac", &base::ScreenEffectParams::streakGeometryFactor, false, 0.0f},
    {"SInt", &base::ScreenEffectParams::streakIntensity, true, 0},
    {"SAng0", &base::ScreenEffectParams::streakAngle0, true, 0},
    {"SAng1", &base::ScreenEffectParams::streakAngle1, true, 0},
    {"DLev", &base::ScreenEffectParams::distortionLevel, false, 0.0f},
    {"CLev", &base::ScreenEffectParams::contrastLevel, false, 0.5f},
    {"SatLev", &base::ScreenEffectParams::saturationLevel, false, 0.5f},
    {"ScrLev", &base::ScreenEffectParams::screenLevel, false, 1.0f},
};
constexpr const char* kSaturationColor = "SatCol";

}  // namespace

void GUIRender_SaveEffectParams(world::SaveGame& save) {
    const base::ScreenEffectParams& e = base::Globals().effects;
    for (const EffectField& f : kEffectFields) save.SetFloat(f.name, e.*f.value);
    v3d_CUtilQlmField* color = save.GetOrAddField(kSaturationColor);
    // The field may already exist from an earlier save. Without the clearing, the new colour would
    // be appended after the old one, and loading, which reads indices 0 to 2, would return the
    // old.
    QlmField_Clear(color);
    for (const float c : e.saturationColor) color->m_Floats.PushBack(c);
}

void GUIRender_LoadEffectParams(const world::SaveGame& save) {
    base::ScreenEffectParams& e = base::Globals().effects;
    for (const EffectField& f : kEffectFields) {
        // An optional field that cannot be read is set to its fallback, so the value of the game
        // played before does not carry over.
        if (!save.ReadFloat(f.name, e.*f.value) && !f.required) e.*f.value = f.fallback;
    }
    // Read into a temporary so that the colour is taken whole or not at all: if only two of the
    // three components are there, all of them become 1.
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    if (save.ReadFloat(kSaturationColor, rgb[0], 0) && save.ReadFloat(kSaturationColor, rgb[1], 1) &&
        save.ReadFloat(kSaturationColor, rgb[2], 2)) {
        std::copy(std::begin(rgb), std::end(rgb), e.saturationColor);
    } else {
        std::fill(std::begin(e.saturationColor), std::end(e.saturationColor), 1.0f);
    }
}

gui::Painter& GUIRender_GetPainter() {
    return Held().painter;
}

// Runs from the actor's end, from the listed release step and from ResetGuiRender, so it may meet
// a record that is already empty. It keeps the state paths, the actor and the releaseListed flag.
void GUIRender_ReleaseAll() {
    Shared& s = Held();
    base::GamePort<gui::Painter>::Clear(&s.painter);
    render::GuiGfx_Set(nullptr);
    render::SpeedTrail_Release();
    shader::RenderTarget_Forget();
    s.speedTrailsReady = false;
    base::LevelTearDownHooks().Remove(s.tearDownHook);
    // Back to zero so that the next InitActor registers the hook again.
    s.tearDownHook = 0;
    base::ChildReloadHooks().Remove(s.childReloadHook);
    s.childReloadHook = 0;
    // Leaves the system cursor hidden, so that the pointer and the stored flag agree for the next
    // set-up.
    if (s.systemCursorShown) SetSystemCursorShown(false);
    s.scope.Reset();
    s.infoCollect.Reset();
    s.focusMarker.Reset();
    gui::ReleaseSharedTextures();
    for (auto& model : s.centrepieceModels) model.Reset();
    for (auto& shader : s.centrepieceShaders) shader.Reset();
    s.centrepieceMade = false;
    s.worldState = nullptr;
    s.displayState = nullptr;
    s.worldViewport = nullptr;
    s.displayViewport = nullptr;
    s.worldViewCtx = nullptr;
    s.displayViewCtx = nullptr;
    s.cursor = nullptr;
}

// Goes further than GUIRender_ReleaseAll by also dropping the state paths and the shared render
// state. The pointer port is cleared last because the release may still use it to hide the cursor.
void ResetGuiRender() {
    GUIRender_ReleaseAll();
    Held().worldStatePath = {};
    Held().displayStatePath = {};
    StateValues() = {};
    base::GamePort<SystemPointer>::Set(nullptr);
}

}  // namespace gui
