/// The graphics environment that the game's own render jobs draw with: the interface renderer
/// publishes the display's environment here at set-up, and the quad batches, the speed trails and the
/// shadow quad draw through its driver.
///
/// The environment is held counted from `GuiGfx_Set` until `GuiGfx_Set(nullptr)` or the release of the
/// game's singletons (game/base/singletons.h), which runs before the drivers go. While none is set the
/// jobs draw nothing. Main thread only.
#pragma once

class v3d_CDrvGfxEng;
class v3d_CEngGfxEnv;
class v3d_CFrmActor;

namespace render {

void GuiGfx_Set(v3d_CEngGfxEnv* env);
v3d_CEngGfxEnv* GuiGfx_GetEnv() noexcept;
/// The environment's driver, or null.
v3d_CDrvGfxEng* GuiGfx_GetDriver() noexcept;
/// The world's view port actor, watched: the 3D render jobs take their viewport, camera and projection
/// from it. Set by the interface renderer once it has found it; null while unknown or gone.
void GuiGfx_SetWorldViewport(v3d_CFrmActor* viewport);
v3d_CFrmActor* GuiGfx_GetWorldViewport() noexcept;

/// Which way a full-screen quad's texture runs: v 0 at the top of the target (pictures as loaded), or
/// at the bottom (render targets and the screen's own copies).
enum class GuiQuadTexture { TopDown, BottomUp };

/// A batch of the unit quad on the driver: corners (-1, -1), (-1, 1), (1, -1), (1, 1) in clip space
/// (y = -1 is the top of the target), indices 0, 1, 2, 2, 1, 3, with texture coordinates running as
/// asked. 0 when the driver makes none.
int GuiGfx_CreateUnitQuad(v3d_CDrvGfxEng& gfx, const char* name, GuiQuadTexture texture);

}  // namespace render
