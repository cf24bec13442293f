/*
 * Renders a view by building a chain of job contexts, filling one pass list from them and drawing
 * it in key order. RenderFramed opens the allocator frame and calls Render, which calls
 * CreateJobCtx, then CollectJobs twice and DrawList once; the first two pass the work on to the
 * next context. Views are pulled the other way: GetView validates first, which fetches the
 * master's view through DeriveView, while SetView, SetEnabled and SetCoupled mark the chain
 * invalid. The walking flag and the early returns on validity keep looping chains finite.
 */
#include "frm/eng/render/render_ctx_std.h"

#include <cstring>
#include <new>

#include "eng/interf/access_int.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "frm/eng/render/enum_job_render.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_overlays.h"
#include "frm/eng/render/render_util.h"
#include "frm/eng/render/tex_pool.h"
#include "util/cont/notify.h"
#include "util/mem/mem_stack.h"

namespace {

using BeginList = v3d_CUtilMemStackArray<v3d_CEngRenderBegin*>;

// What a render's frame holds beyond the allocator: released when the render ends, also by a throw.
class FrameRelease {
public:
    FrameRelease(v3d_CEngRenderFrame& frame, v3d_CUtilMemStack& stack) : m_frame(frame), m_stack(stack) {}
    ~FrameRelease() {
        // The textures go back while the allocator frame is still open. The notify manager was
        // built by placement new, so its destructor has to be called by hand; its memory returns
        // with the allocator frame.
        EngUtil_FrameReleaseTex(m_frame, m_stack);
        m_frame.endNotify->~v3d_CUtilNotifyMgr();
    }
    FrameRelease(const FrameRelease&) = delete;
    FrameRelease& operator=(const FrameRelease&) = delete;

private:
    v3d_CEngRenderFrame& m_frame;
    v3d_CUtilMemStack& m_stack;
};

void RemoveFirst(BeginList& list, v3d_CUtilMemStack& stack) {
    const int count = list.GetCount();
    if (count == 0) return;
    // The ranges overlap, hence memmove. With 3 entries, 2 pointers move down and the second begin
    // object becomes the front one, which is the active one.
    std::memmove(list.GetData(), list.GetData() + 1,
                 sizeof(v3d_CEngRenderBegin*) * static_cast<std::size_t>(count - 1));
    list.Resize(stack, count - 1);
}

}  // namespace

v3d_CEngUtilStdRenderCtx::v3d_CEngUtilStdRenderCtx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name)
    : m_handler(handler), m_name(name) {}

v3d_CEngUtilStdRenderCtx::~v3d_CEngUtilStdRenderCtx() = default;

void v3d_CEngUtilStdRenderCtx::SetViewCtx(v3d_CEngAccessGfxObj* viewCtx) {
    m_viewCtx = viewCtx;
}

void v3d_CEngUtilStdRenderCtx::SetMaster(v3d_CEngRenderCtx* ctx) {
    m_master.Set(ctx);
}

void v3d_CEngUtilStdRenderCtx::SetNext(v3d_CEngRenderCtx* ctx) {
    m_next.Set(ctx);
}

v3d_CEngRenderCtx* v3d_CEngUtilStdRenderCtx::GetMaster() {
    return m_master.Get();
}

v3d_CEngRenderCtx* v3d_CEngUtilStdRenderCtx::GetNext() {
    return m_next.Get();
}

void v3d_CEngUtilStdRenderCtx::UpdateSize() {
    // A chain of next contexts that comes back here (a configuration error) is walked once.
    if (m_walking) return;
    m_walking = true;
    v3d_CEngGfxEnv* env = m_viewCtx != nullptr ? m_viewCtx->GetGfxEnv() : nullptr;
    if (env != nullptr && env->gfxEng != nullptr) {
        int width = 0;
        int height = 0;
        env->gfxEng->GetScreenSize(width, height);
        // The viewport is given in fractions of the screen: from 0.25 to 0.75 on a screen 1920
        // wide gives 960.
        const float w = (m_view.viewportMax.x - m_view.viewportMin.x) * static_cast<float>(width);
        const float h = (m_view.viewportMax.y - m_view.viewportMin.y) * static_cast<float>(height);
        // A screen or viewport without area leaves the last usable size in place, so later
        // divisions by the size don't meet a zero from here.
        if (w > 0 && h > 0) {
            m_view.width = w;
            m_view.height = h;
        }
    }
    if (v3d_CEngRenderCtx* next = m_next.Get()) next->UpdateSize();
    m_walking = false;
}

bool v3d_CEngUtilStdRenderCtx::IsCoupled() {
    return m_coupled;
}

void v3d_CEngUtilStdRenderCtx::DeriveView(v3d_CEngViewRec& out, const v3d_CEngViewRec& masterView) {
    // A copy, because Validate passes m_view itself as out, and the assignment from the master
    // would otherwise wipe the own values before they are read back.
    const v3d_CEngViewRec own = m_view;
    if (!m_coupled) {
        out = own;
        return;
    }
    // A coupled context looks in the master's direction with the master's projection, but keeps
    // its own depth range and fog. Its camera and eye sit at the origin, so moving the master's
    // camera doesn't shift what is shown here; only turning it does.
    out = masterView;
    out.ctx = own.ctx;
    out.viewportMin.z = own.viewportMin.z;
    out.viewportMax.z = own.viewportMax.z;
    out.fogColour = own.fogColour;
    out.fogDensity = own.fogDensity;
    out.eyePoint = {};
    out.testPoint = {};
    out.camera.t = {};
    out.eyeValues = {};
    out.clipPlane = {};
    out.hiddenPosId = 0;
}

const v3d_CEngViewRec& v3d_CEngUtilStdRenderCtx::GetView() {
    Validate();
    return m_view;
}

void v3d_CEngUtilStdRenderCtx::Invalidate() {
    // Stops at a context that is already invalid. As the flag is cleared before the next context
    // is called, a chain that loops ends here too.
    if (!m_valid) return;
    m_valid = false;
    if (v3d_CEngRenderCtx* next = m_next.Get()) next->Invalidate();
}

void v3d_CEngUtilStdRenderCtx::Validate() {
    if (m_valid) return;
    // Set before the master is asked: if the chain of masters leads back here, the nested call
    // returns at once instead of recursing without end.
    m_valid = true;
    if (v3d_CEngRenderCtx* master = m_master.Get()) DeriveView(m_view, master->GetView());
}

v3d_CEngAccessInt* v3d_CEngUtilStdRenderCtx::GetAccess() const {
    return m_viewCtx != nullptr ? m_viewCtx->GetAccess() : nullptr;
}

v3d_CUtilMat4x4<float> v3d_CEngUtilStdRenderCtx::GetViewProj() const {
    // Carries world space into camera space, then through the projection. It reads m_view as it
    // stands, so callers validate first.
    return v3d_UtilMat4x4MulTranslQuat(m_view.proj, EngUtil_CameraInverse(m_view.camera));
}

v3d_CUtilVec3<float> v3d_CEngUtilStdRenderCtx::GetPickScales() const {
    return {EngUtil_PixelScale(m_view.visibMeshPix, m_view.width),
            EngUtil_PixelScale(m_view.visibMeshPix, m_view.height), 1};
}

bool v3d_CEngUtilStdRenderCtx::TestPointVisible(const v3d_CUtilVec3<float>& point, int a, int b) {
    Validate();
    // The master is asked about the same spot on the screen first; if it hides the point, the own
    // scene needs no pick.
    if (v3d_CEngRenderCtx* master = m_master.Get()) {
        const v3d_CUtilVec3<float> p =
            v3d_EngProjectPoint(m_view.proj, EngUtil_CameraInverse(m_view.camera).TransformPoint(point));
        const v3d_CUtilVec3<float>& lo = m_view.viewportMin;
        const v3d_CUtilVec3<float>& hi = m_view.viewportMax;
        // Maps the projected range of -1 to 1 onto the viewport: with lo.x = 0 and hi.x = 0.5, a
        // projected x of 0 becomes 0.25 and 1 becomes 0.5.
        const float sx = (hi.x - lo.x) * 0.5f * p.x + (hi.x + lo.x) * 0.5f;
        const float sy = (hi.y - lo.y) * 0.5f * p.y + (hi.y + lo.y) * 0.5f;
        if (!master->TestScreenPointVisible(sx, sy)) return false;
    }
    v3d_CEngAccessInt* access = GetAccess();
    if (!m_enabled || access == nullptr) return true;
    return access->PickScreenPoint(GetViewProj(), GetPickScales(), point, a, b);
}

bool v3d_CEngUtilStdRenderCtx::TestScreenPointVisible(float x, float y) {
    Validate();
    if (v3d_CEngRenderCtx* master = m_master.Get(); master != nullptr && !master->TestScreenPointVisible(x, y))
        return false;
    const v3d_CUtilVec3<float>& lo = m_view.viewportMin;
    const v3d_CUtilVec3<float>& hi = m_view.viewportMax;
    // Outside its viewport this context draws nothing, so it can't hide the point.
    if (x < lo.x || x > hi.x || y < lo.y || y > hi.y) return true;
    v3d_CEngAccessInt* access = GetAccess();
    // A viewport without area shows nothing that could hide the point.
    if (!m_enabled || access == nullptr || hi.x <= lo.x || hi.y <= lo.y) return true;
    if (!access->TestPoint(m_view.testPoint)) return false;
    // The pick wants the position within the viewport, from 0 to 1: x = 0.3 in a viewport from 0.2
    // to 0.6 gives 0.25. The area test above keeps the divisors above 0.
    return access->PickScreenPointRange(GetViewProj(), GetPickScales(), (x - lo.x) / (hi.x - lo.x),
                                        (y - lo.y) / (hi.y - lo.y));
}

bool v3d_CEngUtilStdRenderCtx::MayRenderNext(v3d_CEngRenderFrame* frame, const v3d_CEngViewRec* view) {
    v3d_CEngRenderCtx* next = m_next.Get();
    if (frame == nullptr || view == nullptr || next == nullptr) return false;
    // The view being rendered decides whether a next context follows, with separate switches for
    // coupled and uncoupled ones.
    if (!(next->IsCoupled() ? view->nextWhenCoupled : view->nextWhenUncoupled)) return false;
    v3d_CEngAccessInt* access = GetAccess();
    return access == nullptr || access->TestPoint(view->testPoint);
}

v3d_CEngRenderJobCtx* v3d_CEngUtilStdRenderCtx::CreateJobCtx(v3d_CEngRenderFrame* frame, const v3d_CEngViewRec* view) {
    // A context that is already building its chain answers null, which ends a loop of next
    // contexts with the job contexts made so far.
    if (view == nullptr || m_walking) return nullptr;
    v3d_CEngRenderJobCtx* jobCtx = EngUtil_CreateJobCtx(m_viewCtx.Get(), frame, this, view);
    if (jobCtx == nullptr || !MayRenderNext(frame, view)) return jobCtx;
    m_walking = true;
    // The derived view is placed in the allocator because the next job context refers to it long
    // after this call returns.
    auto* derived = new (jobCtx->memStack->AllocItems<v3d_CEngViewRec>(1)) v3d_CEngViewRec;
    v3d_CEngRenderCtx* next = m_next.Get();
    next->DeriveView(*derived, *view);
    jobCtx->next = next->CreateJobCtx(frame, derived);
    m_walking = false;
    return jobCtx;
}

void v3d_CEngUtilStdRenderCtx::CollectJobs(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx, bool early,
                                           std::uint32_t selector) {
    if (jobCtx == nullptr || m_viewCtx == nullptr) return;
    CollectOwn(list, *jobCtx, early, selector);
    // Contexts and job contexts are walked in step. Where CreateJobCtx stopped, jobCtx->next is
    // null and the call ends there, so a next context that may not render enlists nothing.
    if (v3d_CEngRenderCtx* next = m_next.Get()) next->CollectJobs(list, jobCtx->next, early, selector);
}

void v3d_CEngUtilStdRenderCtx::CollectOwn(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx& jobCtx, bool early,
                                          std::uint32_t selector) {
    const v3d_CEngViewRec* view = jobCtx.view;
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    // A zero rotation marks a view without a camera. All these checks come before the collecting
    // flag is set, so no early return leaves it on.
    if (!m_enabled || view == nullptr || view->camera.q.IsZero() || access == nullptr || jobCtx.memStack == nullptr)
        return;
    jobCtx.collecting = true;
    // In the main collection the driver must be in this context's state already, because the eye
    // jobs below may perform passes at once.
    if (!early) EngUtil_SwitchJobCtx(jobCtx);

    const v3d_EngKind eyeKind = early ? v3d_EngKind::EyeInsideEarly : v3d_EngKind::EyeInsideMain;
    v3d_CEngUtilBoundTestPoint eyeTest;
    eyeTest.point = view->eyePoint;
    v3d_CEngBoundTest* eyeTests[1] = {&eyeTest};
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd eyeJob(*jobCtx.memStack, eyeTests, &ids);
    access->EnumInsts(eyeJob, static_cast<int>(eyeKind));
    v3d_EngPerformValue value = nullptr;
    // Instances around the eye are enlisted before the scene is enumerated. Their passes in key
    // group 0 are performed here and so precede whatever DrawList draws later; the others join the
    // list.
    for (const int id : ids) {
        value = EngUtil_EnlistJob(&list, EngUtil_GetRenderJob(jobCtx, id), static_cast<std::uint32_t>(eyeKind),
                                  selector, true, value);
    }

    v3d_CEngUtilEnumJobRender scene(jobCtx, early, selector, list);
    access->EnumInsts(scene, static_cast<int>(scene.GetMethod()));
    jobCtx.collecting = false;
}

void v3d_CEngUtilStdRenderCtx::DrawList(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx) {
    EngUtil_SortList(list);
    const v3d_CEngRenderJobCtx* current = nullptr;
    bool started = false;
    v3d_EngPerformValue value = nullptr;
    // Extra passes carry jobs without job context: no switch for them, and a fresh state after them.
    for (const v3d_CEngRenderPass& entry : list) {
        const v3d_CEngRenderJobCtx* entryCtx = entry.job != nullptr ? entry.job->jobCtx : nullptr;
        // With entries of contexts A, A, B, A the driver is switched three times. The value that
        // passes hand to each other restarts at null with each change, so none reaches a pass of
        // another context.
        if (!started || entryCtx != current) {
            started = true;
            current = entryCtx;
            value = nullptr;
            if (entryCtx != nullptr) EngUtil_SwitchJobCtx(*entryCtx);
        }
        if (entry.shaderJob != nullptr) value = entry.shaderJob->Perform(entry, value);
    }
    // Painted after the whole list, so the outlines aren't covered by its passes.
    if (jobCtx != nullptr && jobCtx->frame != nullptr && jobCtx->view != nullptr)
        EngUtil_PaintDebugOutlines(*jobCtx->frame, *jobCtx->view);
}

void v3d_CEngUtilStdRenderCtx::Render(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) {
    if (view == nullptr || m_viewCtx == nullptr || view->camera.q.IsZero()) return;
    v3d_CUtilMemStack* stack = m_viewCtx->GetMemStack();
    if (stack == nullptr) return;

    auto* frame = new (stack->AllocItems<v3d_CEngRenderFrame>(1)) v3d_CEngRenderFrame;
    frame->endNotify = new (stack->AllocItems<v3d_CUtilNotifyMgr>(1)) v3d_CUtilNotifyMgr;
    // Made only once endNotify is set, because its destructor calls through that pointer without a
    // test.
    const FrameRelease release(*frame, *stack);
    if (begin != nullptr) frame->beginList = new (stack->AllocItems<BeginList>(1)) BeginList;
    frame->visibTests = v3d_EngHasViewFlag(view->debugFlags, v3d_EngViewFlag::VisibTest);
    v3d_CEngRenderJobCtx* jobCtx = CreateJobCtx(frame, view);

    v3d_CEngRenderList list;
    CollectJobs(list, jobCtx, true, selector);
    // Performed before a begin object starts the main part, so renders into textures don't disturb
    // a target already begun.
    EngUtil_SortAndPerformList(list, nullptr);
    list.Resize(*stack, 0);

    if (BeginList* begins = frame->beginList) {
        // The list stays empty until here unless early jobs add to it, so IsActiveBegin is false
        // for this begin object during the early part. If they added X, the list is X, begin: X
        // starts now, and PopBegin moves on to begin.
        begins->PushBack(*stack, begin);
        (*begins)[0]->Begin();
    }
    CollectJobs(list, jobCtx, false, selector);
    // A view port's own render, not one nested inside it, draws what the frame added beside the scene.
    const bool viewPortRender = view->recursionLevel == 0;
    v3d_CUtilArray<v3d_CEngRenderPass>& extras = EngUtil_ExtraPasses();
    list.Reserve(*stack, list.GetCount() + extras.GetCount());
    if (viewPortRender) {
        for (const v3d_CEngRenderPass& pass : extras) list.PushBack(*stack, pass);
        // Extra passes are drawn once. Clearing before the drawing means that passes added while
        // the list is drawn wait for the next view port render.
        extras.Clear();
    }
    DrawList(list, jobCtx);
    // The begin object in front has served its part once the list is drawn; unlike PopBegin, this
    // doesn't start the one behind it.
    if (frame->beginList != nullptr) RemoveFirst(*frame->beginList, *stack);

    v3d_CEngGfxEnv* env = m_viewCtx->GetGfxEnv();
    if (viewPortRender && m_inspectX > 0 && m_inspectY > 0 && env != nullptr && env->gfxEng != nullptr)
        EngUtil_PaintTexInspection(*env->gfxEng, *stack, *frame, m_inspectX, m_inspectY, m_name.GetChars());
    // Observers are told while the frame's textures are still held; the release object gives them
    // back afterwards, on leaving the function.
    frame->endNotify->NotifyAll();
}

bool v3d_CEngUtilStdRenderCtx::IsActiveBegin(v3d_CEngRenderFrame* frame, v3d_CEngRenderBegin* begin) {
    if (frame == nullptr || frame->beginList == nullptr || frame->beginList->IsEmpty()) return false;
    return (*frame->beginList)[0] == begin;
}

void v3d_CEngUtilStdRenderCtx::PopBegin(v3d_CEngRenderFrame* frame) {
    v3d_CUtilMemStack* stack = m_viewCtx != nullptr ? m_viewCtx->GetMemStack() : nullptr;
    if (frame == nullptr || frame->beginList == nullptr || frame->beginList->IsEmpty() || stack == nullptr) return;
    RemoveFirst(*frame->beginList, *stack);
    // The next begin object starts at once, so that the passes still to come draw into its target.
    if (!frame->beginList->IsEmpty()) (*frame->beginList)[0]->Begin();
}

void v3d_CEngUtilStdRenderCtx::RenderFramed(const v3d_CEngViewRec* view, std::uint32_t selector,
                                            v3d_CEngRenderBegin* begin) {
    if (view == nullptr) return;
    UpdateSize();
    v3d_CUtilMemStack* stack = m_viewCtx != nullptr ? m_viewCtx->GetMemStack() : nullptr;
    if (stack == nullptr) return;
    // Render allocates without giving anything back, so the space of the whole render returns
    // here. Code that calls Render directly needs such a frame of its own.
    const v3d_CUtilMemStackFrame frame(*stack);
    Render(view, selector, begin);
}

void v3d_CEngUtilStdRenderCtx::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Invalidate();
}

void v3d_CEngUtilStdRenderCtx::SetCoupled(bool coupled) {
    m_coupled = coupled;
    Invalidate();
}

void v3d_CEngUtilStdRenderCtx::SetTexInspectScale(float x, float y) {
    m_inspectX = x;
    m_inspectY = y;
}

void v3d_CEngUtilStdRenderCtx::SetView(const v3d_CEngViewRec& view) {
    // If the context is coupled and has a master, the next validation overwrites this record with
    // the master's view, apart from the fields DeriveView keeps. The values set here are then
    // gone, and uncoupling doesn't bring them back.
    m_view = view;
    Invalidate();
}
