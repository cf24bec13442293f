/// A render job of the game that is not a quad batch (the speed trails, the shadow quad): one entry
/// of the extra passes (frm/eng/render/extra_passes.h) at a draw priority, listed at most once until
/// the next view-port render has drawn it.
#pragma once

#include "eng/interf/render_job.h"
#include "frm/eng/render/extra_passes.h"
#include "game/render/paint_quad.h"

class v3d_CEngShaderJob;

namespace render {

/// Takes every pass of the record out of the extra passes, so that a render job that goes does not
/// leave the next render a pointer to it.
inline void ExtraPasses_Drop(const v3d_CEngRenderJob* record) {
    v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
    for (int i = passes.GetCount() - 1; i >= 0; --i)
        if (passes[i].job == record) passes.RemoveAt(i);
}

/// Lives in a game record (game/base/singletons.h) and leaves the list when the record goes.
class ExtraEntry {
public:
    ExtraEntry(int priority, v3d_CEngShaderJob& job) noexcept : m_key(PaintPriorityKey(priority)), m_job(&job) {}
    ~ExtraEntry() { ExtraPasses_Drop(&m_record); }
    ExtraEntry(const ExtraEntry&) = delete;
    ExtraEntry& operator=(const ExtraEntry&) = delete;

    /// Appends the entry unless the list holds it already, so that a frame whose render did not take
    /// the list in does not draw it twice in the next.
    void List() {
        v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
        for (const v3d_CEngRenderPass& pass : passes)
            if (pass.job == &m_record) return;
        passes.PushBack({m_key, &m_record, m_job});
    }
    bool IsListed() const {
        for (const v3d_CEngRenderPass& pass : EngUtil_ExtraPasses())
            if (pass.job == &m_record) return true;
        return false;
    }

private:
    std::uint64_t m_key;
    v3d_CEngRenderJob m_record;
    v3d_CEngShaderJob* m_job;
};

}  // namespace render
