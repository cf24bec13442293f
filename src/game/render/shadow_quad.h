/// The shadow quad: one full-screen pass per frame at draw priority 23000 that darkens every pixel
/// whose stencil value is above 0 (what the stencil shadow volumes left) by one minus its alpha, and
/// leaves the whole stencil buffer at 0 for what is drawn after it.
///
/// `ShadowQuad_Register` lists it, once, at the start of every frame; the next view-port render draws
/// it through the driver of `GuiGfx_GetDriver` (nothing without one) with the full-screen unit quad, a
/// driver batch that is made on first use and given back by `ShadowQuad_Release` (with the game's
/// singletons, before the drivers go). Depth testing is on after the pass. Main thread only.
#pragma once

namespace render {

void ShadowQuad_Register();
/// The driver batch of a quad from (-1, -1) to (1, 1) at depth 0 in clip space, made on the current
/// driver when first asked; 0 without a driver or when the driver makes none.
int UnitQuad_GetBatch();
void ShadowQuad_Release();

}  // namespace render
