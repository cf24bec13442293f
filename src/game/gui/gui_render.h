/// The interface renderer ("mod_engobj_zantor.guirender"): the one actor through which the game's
/// whole 2D side reaches the screen.
///
///     type "mod_engobj_zantor.guirender"
///     param { name "guirender" gfxenv "gfxenv" infocollect "^info" cursor "cursor"
///             state_world "/client/state_world" state_display "" }
///
/// Everything it holds lives in game singletons, not in the actor: the display's graphics environment
/// (which the game's render jobs draw with, game/render/gui_gfx.h), the world and display engine states and
/// view contexts, both view ports and their projections, the interface's coordinate system
/// (`GuiRenderState`) and the faders it steps (game/base/globals.h). The drawing functions below are
/// plain functions that any part calls without the actor; each turns a rectangle of the virtual
/// screen into one quad of the paint-quad batches (game/render/paint_quad.h). It also serves the
/// fonts' painter (game/gui/gui_ports.h) in display pixels.
///
/// Each step draws the focus-field marker, the letterbox bars and the scene fade and steps the faders;
/// its "paint" command paints the pointer. Set-up reports what the configuration lacks and actors that
/// are missing or answer the wrong class, and goes on without them; the drawing functions never report
/// and draw untextured, or nothing, without what they need. The first actor set up is the one that
/// serves, until it dies or the singletons are released; `GUIRender_ReleaseAll` (also run by the
/// game's singleton release, before the drivers go) drops every counted reference, the release then
/// forgets every value, and `ResetGuiRender` puts every value back, for tests. Main thread only.
#pragma once

#include <cstdint>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/ports.h"
#include "util/base/ptr.h"

namespace world {
class SaveGame;
}  // namespace world
class v3d_CEngModel;
class v3d_CEngShader;
class v3d_CEngState;
class v3d_CEngTex;
class v3d_CEngTexGfx;
class v3d_CEngViewCtx;

namespace gui {

/// The world view's projection parameters; the vertical field of view follows the aspect ratio.
struct GuiProjParams {
    float nearDist = 0.05f;
    float farDist = 1000.0f;
    bool ortho = false;
    float fovXDegrees = 80.0f;
    float fovYDegrees = 64.34f;
    float fovScale = 1.0f;
    /// Display width over height.
    float aspect = 4.0f / 3.0f;
};

/// Where clipped rectangles are cut, in units of `GuiRenderState::refWidth` by `refHeight`.
struct GuiClipRect {
    bool active = false;
    float left = 0.0f;
    float top = 0.0f;
    float right = 640.0f;
    float bottom = 480.0f;
};

/// The interface's coordinate system and the values its painters share.
struct GuiRenderState {
    GuiProjParams proj;
    /// The virtual screen that painters draw in: x to the right, y downwards, (0, 0) top-left.
    float refWidth = 640.0f;
    float refHeight = 480.0f;
    int drawPriority = 39002;
    GuiClipRect clip;
    /// The screen fraction that each letterbox bar covers.
    float letterboxHeight = 0.0f;
    /// Read by the inventory display; set by "inputcontrol_on".
    bool inputControl = false;
};

GuiRenderState& GuiState() noexcept;

/// The system pointer, relative to the game window's client area (its back buffer). The default
/// serves the program's window through the platform layer; tests set their own.
class SystemPointer {
public:
    virtual ~SystemPointer() = default;
    /// The pointer in client pixels and the client size; false without a window.
    virtual bool GetClientPos(int& x, int& y, int& width, int& height);
    /// Moves the pointer to a client position.
    virtual void WarpClient(int x, int y);
    /// Shows or hides the pointer over the window.
    virtual void SetShown(bool shown);
};

class GUIRender final : public v3d_CFrmActor {
public:
    GUIRender();
    ~GUIRender() override;

    /// The actor that serves, or null.
    static GUIRender* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

private:
    v3d_CFrmAdminEntry m_entry;
};

/// A texture handle of the resource from the world engine state (else the display state); null for an
/// empty name or without a state.
v3d_CUtilPtr<v3d_CEngTex> GUIRender_LoadTexture(const v3d_CUtilStr& name);
/// The driver texture id through the world view context; 0 for null or without one.
int GUIRender_GetTexId(v3d_CEngTex* texture);
/// The world view context given by "set_viewctxobj", or null.
v3d_CEngViewCtx* GUIRender_GetWorldViewCtx();
/// The world engine state ("state_world"), or null while there is none.
v3d_CEngState* GUIRender_GetWorldState();
/// The device texture through the view context of the texture's state; null when there is none.
v3d_CEngTexGfx* GUIRender_GetTexGfxForState(v3d_CEngTex* texture);

/// One quad at priority 31000, in reference units.
void GUIRender_DrawTexturedRect(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0, float u1,
                                float v1, std::uint32_t argb, float z);
/// The whole texture at priority 31000; with keepAspect a layout of the reference width keeps its
/// proportions and is centred on a wider display.
void GUIRender_DrawAspectRect(v3d_CEngTex* texture, float x, float y, float w, float h, std::uint32_t argb, float z,
                              bool keepAspect);
/// Clipped by the clip rectangle, with texture coordinates cut in proportion, at the current priority.
void GUIRender_DrawClippedRect(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0, float u1,
                               float v1, std::uint32_t argb);
/// Clipped, then centred as `GUIRender_DrawAspectRect` with keepAspect; a texture id other than 0 is
/// drawn in place of the handle's.
void GUIRender_DrawTexturedRectUV(v3d_CEngTex* texture, float x, float y, float w, float h, float u0, float v0,
                                  float u1, float v1, std::uint32_t argb, int texId);

/// The pointer, -1 to 1 on both axes, (-1, -1) the top-left corner.
void GUIRender_GetCursorPos(float& x, float& y);
void GUIRender_WarpCursor(float x, float y);

void GUIRender_ResolveStates();
void GUIRender_UpdateAspectRatio();
void GUIRender_SetProjection();
bool GUIRender_IsWideScreen();
/// The pointer, then the loading screen while the screen fader is not clear.
void GUIRender_Paint();

/// The dialog centrepiece's two models and two shaders, made once in the display state and kept for
/// the rest of the run; nothing without a display state, and nothing after the first success.
void GUIRender_LoadDialogCentrepiece();
/// Whether the centrepiece has been made.
bool GUIRender_HasDialogCentrepiece();
/// The display engine state ("state_display"), or null while there is none.
v3d_CEngState* GUIRender_GetDisplayState();
/// The centrepiece's models (0 the base, 1 the stick) and shaders (0 "blitz_inventory", 1
/// "blitz_inventory2"); null before it is made or for another index.
v3d_CEngModel* GUIRender_GetCentrepieceModel(int which);
v3d_CEngShader* GUIRender_GetCentrepieceShader(int which);

void GUIRender_SaveEffectParams(world::SaveGame& save);
void GUIRender_LoadEffectParams(const world::SaveGame& save);

class Painter;
/// The painter that the set-up gives the fonts: display pixels, clipped by the clip rectangle, at
/// the current priority.
gui::Painter& GUIRender_GetPainter();

/// Drops every counted reference the interface renderer holds.
void GUIRender_ReleaseAll();
/// `GUIRender_ReleaseAll`, then every value of `GuiState` back to its start.
void ResetGuiRender();

}  // namespace gui
