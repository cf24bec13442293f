/*
 * Loads a texture animation from numbered files and picks a frame by phase. The definition splits
 * the name at its run of '#' and reports a bad one; each graphics object made from it then loads
 * its frames in the constructor, counting up from 0. That object owns the driver's texture ids and
 * destroys them when it goes.
 */
#include "frm/eng/render/tex_anim.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "drv/interf/gfx_eng.h"
#include "frm/eng/render/tex_create.h"

namespace {

// n in decimal, zero-padded to width digits.
std::string FrameText(std::int64_t n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

}  // namespace

v3d_CEngFrmTexAnimDef::v3d_CEngFrmTexAnimDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CUtilStr& name,
                                             const v3d_CUtilStr& info, int props)
    : m_load(load), m_info(info), m_run(v3d_CEngFrmNameRun::Split(name, '#')), m_props(props) {
    if (!m_run.legal) v3d_UtilMsgError(m_load.msgHandler.Get(), v3d_EngFrmMsgIllegalAnimName, m_info, name);
}

void v3d_CEngFrmTexAnimDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    // The graphics object uses its environment without checking it, so none is made when there is
    // no environment.
    out = gfxEnv != nullptr ? new v3d_CEngFrmTexAnimGfx(m_load, gfxEnv, m_run, m_info) : nullptr;
}

v3d_CEngFrmTexAnimGfx::v3d_CEngFrmTexAnimGfx(const v3d_CEngFrmTexLoadEnv& load, v3d_CEngGfxEnv* gfxEnv,
                                             const v3d_CEngFrmNameRun& run, const v3d_CUtilStr& info)
    : m_gfxEnv(gfxEnv) {
    for (std::int64_t n = 0;; ++n) {
        const std::string text = FrameText(n, run.length);
        // The count ends when the number outgrows the run: with two places the frames go from 00
        // to 99, and 100 stops. A run of length 0 loads nothing, since "0" is already too long.
        if (static_cast<int>(text.size()) > run.length) break;
        const v3d_CUtilPtr<v3d_CUtilStream> stream =
            load.Open(nullptr, info, run.With(text), n == 0, v3d_DrvResGenerosity::AllowMissing);
        if (stream == nullptr) {
            // A missing file normally just marks the end of the animation; only a missing first
            // frame is reported.
            if (n == 0) load.ReportNotLoaded(info, run.With(text), v3d_EngFrmDriverTexFormats);
            break;
        }
        const int id = EngFrm_CreateTexFromStream(m_gfxEnv.Get(), stream.Get());
        if (id == 0 && m_gfxEnv->gfxEng != nullptr)
            load.ReportNotLoaded(info, run.With(text), v3d_EngFrmDriverTexFormats);
        // A frame that failed to become a texture is kept as 0, so that the later frames keep
        // their place in the phase. Without a driver this is not reported.
        m_frames.PushBack(id);
    }
}

v3d_CEngFrmTexAnimGfx::~v3d_CEngFrmTexAnimGfx() {
    v3d_CDrvGfxEng* gfx = m_gfxEnv->gfxEng.Get();
    if (gfx == nullptr) return;
    for (const int id : m_frames) {
        if (id != 0) gfx->DestroyTex(id);
    }
}

void v3d_CEngFrmTexAnimGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    v3d_CDrvGfxEng* gfx = m_gfxEnv->gfxEng.Get();
    // The first frame stands for the whole animation; if it has no texture the extent stays 0,
    // even when later frames loaded.
    if (!m_frames.IsEmpty() && m_frames[0] != 0 && gfx != nullptr) gfx->GetTexExtent(m_frames[0], width, height, depth);
}

int v3d_CEngFrmTexAnimGfx::GetTexId(float phase) {
    const int n = m_frames.GetCount();
    if (n == 0) return 0;
    // Clamped as a float first: a phase far outside 0 to 1 (or not a number) must not overflow the index.
    const float index = std::floor(static_cast<float>(n) * phase);
    // Written as a negation so that a NaN also ends at the first frame. With 4 frames, phase 0.6
    // gives 2.4 and so frame 2, while phase 1 gives 4 and is held at frame 3 instead of wrapping
    // round.
    if (!(index >= 0)) return m_frames[0];
    if (index >= static_cast<float>(n)) return m_frames[n - 1];
    return m_frames[static_cast<int>(index)];
}
