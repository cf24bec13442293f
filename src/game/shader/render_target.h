/// The render targets that the game's screen-space effects draw into: three of the display's size and,
/// only on drivers that need their chip workaround, a fourth of 512 × 512. They are made once at
/// set-up (after the speed trails) and made again at the new size after every change of display mode.
///
/// The table's four entries are given texture channels (frm/eng/render/tex_pool.h) that hand a target
/// to a shader pass; each holds the driver texture id of its target, 0 while there is none (an effect
/// that finds 0 has no target). Every size passes through the driver's `AdjustTexSize`, which rounds
/// down to a power of two where the device needs one. All of it goes through the driver of the
/// interface's graphics environment (game/render/gui_gfx.h): without one nothing is made. Nothing is
/// reported. The channels live for the process; their textures go with the driver. Main thread only.
#pragma once

#include "frm/eng/render/tex_pool.h"

namespace shader {

inline constexpr int kRenderTargetCount = 4;
/// The power-of-two target's requested extent.
inline constexpr int kRenderTargetPow2Size = 512;

/// Entry index 0 to 3; null outside.
v3d_CEngUtilGivenTexChanGfx* RenderTarget_Get(int index);

/// The display-size targets' size: the screen size adjusted for their properties (0 by 0 without a
/// driver).
void RenderTarget_GetScreenSize(int& width, int& height);
/// With the chip workaround the power-of-two target's size, otherwise the screen size above.
void RenderTarget_GetPow2OrScreenSize(int& width, int& height);

/// Makes a display-size target for the record ("RenderTarget_Create"), whose id becomes the record's.
void RenderTarget_Create(v3d_CEngUtilGivenTexChanGfx& record);
/// Makes the power-of-two target for the record ("RenderTarget_CreatePow2").
void RenderTarget_CreatePow2(v3d_CEngUtilGivenTexChanGfx& record);

/// Entries 0, 1 and 2, then entry 3 with the chip workaround.
void RenderTarget_CreateAll();
/// As `RenderTarget_CreateAll`, each entry's old texture destroyed first: after a display mode change.
void RenderTarget_RecreateAll();
/// Every entry back to texture id 0, without a driver call: the driver that held them is going.
void RenderTarget_Forget();

}  // namespace shader
