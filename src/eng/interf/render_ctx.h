/// The render context: draws one view of the scene. It holds the view record, can derive it from a
/// master context it is coupled to, collects the render jobs of the visible instances, sorts them by key
/// and draws them through the graphics driver; contexts chain through `next` to render further views
/// in the same frame (a coupled context typically renders the sky with the master's rotation).
///
/// Ownership: the view port owns its context (counted) and links contexts by weak reference: a context
/// holds its master and next through eyes, which read null once those have died. Everything one render
/// makes (frame, job contexts, jobs, lists, derived views) lives on the temporary allocator inside the
/// frame that `RenderFramed` opens and closes, also when a render throws; records there get no
/// destructor, so the frame's observers and pooled textures are released explicitly when the render
/// ends.
///
/// Failure: operations return quietly (null, false or nothing) when their inputs or the view context are
/// missing. Main thread only.
#pragma once

#include <cstdint>

#include "comp/core/comp_obj.h"
#include "eng/interf/render_job.h"
#include "eng/interf/render_view.h"
#include "util/base/eye.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngTexPoolEntry;
class v3d_CUtilNotifyMgr;

/// Starts the main part of a render once the early passes are drawn: selects and clears the target.
/// Owned by whoever passes it to `RenderFramed`; it outlives the render.
class v3d_CEngRenderBegin {
public:
    virtual ~v3d_CEngRenderBegin() = default;
    virtual void Begin() = 0;
};

/// One `Render` call, on the temporary allocator.
struct v3d_CEngRenderFrame {
    /// Its observers are told when the render ends; released explicitly then.
    v3d_CUtilNotifyMgr* endNotify = nullptr;
    /// Null when the render has no begin object; a nested render appends to it in its early pass.
    v3d_CUtilMemStackArray<v3d_CEngRenderBegin*>* beginList = nullptr;
    /// Every render job created in any job context of the render, in creation order; refused jobs are
    /// null entries.
    v3d_CUtilMemStackArray<v3d_CEngRenderJob*> jobs;
    /// Switches the render enumeration's visibility tests on: set for a main render with "visibtest".
    bool visibTests = false;
    /// The pooled textures taken during the render; each holds one reference, dropped when it ends.
    v3d_CUtilMemStackArray<v3d_CEngTexPoolEntry*> pooledTextures;
};

class v3d_CEngRenderCtx : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    /// Weak; null clears. The master's view is what a coupled context derives its own from.
    virtual void SetMaster(v3d_CEngRenderCtx* ctx) = 0;
    /// Weak; the context rendered after this one.
    virtual void SetNext(v3d_CEngRenderCtx* ctx) = 0;
    virtual v3d_CEngRenderCtx* GetMaster() = 0;
    virtual v3d_CEngRenderCtx* GetNext() = 0;
    /// Recomputes the viewport's size in pixels from the driver's screen size, then the next context's.
    virtual void UpdateSize() = 0;
    virtual bool IsCoupled() = 0;
    /// The view this context renders, given the master's view: its own record when not coupled, else
    /// the master's with its own context, depth range and fog and no eye, test point, camera
    /// translation, eye values, clip plane or hidden position.
    virtual void DeriveView(v3d_CEngViewRec& out, const v3d_CEngViewRec& masterView) = 0;
    /// Validates, then the context's own record; valid until the next `Invalidate`.
    virtual const v3d_CEngViewRec& GetView() = 0;
    /// Marks the record for derivation again, down the chain of next contexts.
    virtual void Invalidate() = 0;
    virtual void Validate() = 0;
    /// Whether a world point can be seen in this view (through the master's screen, then the scene's
    /// visibility pick); a and b are handed to the pick unchanged as the positions whose instances it
    /// ignores (the tested instance's own and the view's hidden position). True without a view context.
    virtual bool TestPointVisible(const v3d_CUtilVec3<float>& point, int a, int b) = 0;
    /// A point in target fractions 0 to 1; points outside the viewport count as visible, the border as
    /// inside.
    virtual bool TestScreenPointVisible(float x, float y) = 0;
    /// The job context of this render and, when the next context is rendered, the next one's in its
    /// `next` field; null without a view or when none can be built.
    virtual v3d_CEngRenderJobCtx* CreateJobCtx(v3d_CEngRenderFrame* frame, const v3d_CEngViewRec* view) = 0;
    /// Enumerates and enlists the jobs of this context, then of the next ones.
    virtual void CollectJobs(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx, bool early,
                             std::uint32_t selector) = 0;
    /// Sorts and draws the list, then the debug outlines.
    virtual void DrawList(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx) = 0;
    /// One complete render of a view, inside a frame of the temporary allocator that the caller holds.
    /// Nothing happens for a null view or a camera quaternion of four zeros.
    virtual void Render(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) = 0;
    /// True when the frame's begin list is not empty and `begin` stands first.
    virtual bool IsActiveBegin(v3d_CEngRenderFrame* frame, v3d_CEngRenderBegin* begin) = 0;
    /// Removes the first begin object; calls `Begin` of the one that then stands first.
    virtual void PopBegin(v3d_CEngRenderFrame* frame) = 0;

    /// The view port's per-frame entry: `UpdateSize`, then `Render` inside its own allocator frame.
    /// The selector is the view port's "method" bits, handed unchanged to every `Enlist`.
    virtual void RenderFramed(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetCoupled(bool coupled) = 0;
    /// Scales of the texture inspection overlay; both above 0 show it in a main render.
    virtual void SetTexInspectScale(float x, float y) = 0;
    /// Copies the whole record and invalidates.
    virtual void SetView(const v3d_CEngViewRec& view) = 0;
};
