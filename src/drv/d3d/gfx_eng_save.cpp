// Keeping and putting back the whole state for a drawer that comes in the middle of another render:
// the device's states through a state block, and the engine's shadows and records beside them, so
// that after the restore both agree again as they did before.
#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

void v3d_CDrvD3dGfxEng::SaveState() {
    if (m_saved.depth++ > 0) return;
    SavedState& s = m_saved;
    s.kept = !m_device || s.device.Capture(m_device.Get());
    if (!s.kept) return;
    s.rs = m_rs;
    s.samplers = m_samplers;
    s.stages = m_stages;
    s.transf = m_transf;
    s.lighting = m_lighting;
    s.requested = m_textures.requested;
    s.onDevice = m_textures.onDevice;
    s.changedFixed = m_textures.changedFixed;
    s.changedProg = m_textures.changedProg;
    s.enabledFixedStages = m_textures.enabledFixedStages;
    s.program = m_progs.current;
    s.params = m_progs.params;
    s.bound = m_geom.draw.bound;
    s.clipPlaneInClipSpace = m_geom.draw.clipPlaneInClipSpace;
    s.viewIsIdentity = m_geom.draw.viewIsIdentity;
    s.colourLighting = m_geom.draw.colourLighting;
}

void v3d_CDrvD3dGfxEng::RestoreState() {
    if (m_saved.depth == 0 || --m_saved.depth > 0) return;
    SavedState& s = m_saved;
    if (!s.kept) return;
    s.kept = false;
    if (m_device) {
        s.device.Apply();
        // A texture destroyed since it was kept is unbound, as the engine now believes.
        for (int stage = 0; stage < s.onDevice.GetCount(); ++stage) {
            if (s.onDevice[stage] == nullptr) {
                Dx("SetTexture", [&] { return m_device->SetTexture(DWORD(stage), nullptr); });
            }
        }
        s.device.Clear();
    }
    m_rs = s.rs;
    m_samplers = s.samplers;
    m_stages = s.stages;
    m_transf = s.transf;
    m_lighting = s.lighting;
    m_textures.requested = s.requested;
    m_textures.onDevice = s.onDevice;
    m_textures.changedFixed = s.changedFixed;
    m_textures.changedProg = s.changedProg;
    m_textures.enabledFixedStages = s.enabledFixedStages;
    m_progs.current = s.program;
    m_progs.params = s.params;
    m_geom.draw.bound = s.bound;
    m_geom.draw.clipPlaneInClipSpace = s.clipPlaneInClipSpace;
    m_geom.draw.viewIsIdentity = s.viewIsIdentity;
    m_geom.draw.colourLighting = s.colourLighting;
    s.program.Reset();
    // The program context's caches of declaration, programs and constants may describe the drawer's
    // set-up: the next set of each reaches the device again.
    if (m_progs.ctx != nullptr) {
        m_progs.ctx->ClearKnownFlags();
        m_progs.ctx->ClearConstFlags();
    }
}
