/// The standard render context: the only implementation of `v3d_CEngRenderCtx` (eng/interf/render_ctx.h,
/// whose contract holds here), made by the view port, one per view port.
///
/// A render runs in two collections. The early one enumerates what must be drawn before the main
/// target is selected (renders into textures) and performs it at once; then the begin objects start
/// the main part, the main collection enlists the visible instances of this context and of every next
/// context that may be rendered, and the list, sorted by key, is drawn with one driver switch per change
/// of job context, followed by the requested outlines. A render of a view port itself (recursion level
/// 0, as opposed to the renders that mirrors and portals nest inside it) also draws the extra passes and
/// the texture inspection overlay.
///
/// Ownership: the context holds its message handler and its view context (the graphics access through
/// which it reaches the scene, the temporary allocator and the driver) counted, and master and next by
/// eye. Everything one render makes lives in the allocator frame of `RenderFramed`; the frame's end
/// observers and pooled textures are released when the render ends, also when it throws. Nothing here
/// reports; missing pieces end an operation quietly. Main thread only.
#pragma once

#include <cstdint>

#include "eng/interf/access_gfx.h"
#include "eng/interf/render_ctx.h"
#include "util/base/eye.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CEngUtilStdRenderCtx final : public v3d_CEngRenderCtx {
public:
    v3d_CEngUtilStdRenderCtx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name);
    ~v3d_CEngUtilStdRenderCtx() override;

    /// The graphics access of the client image this context shows ("set_viewctxobj" of the view port).
    void SetViewCtx(v3d_CEngAccessGfxObj* viewCtx);
    v3d_CEngAccessGfxObj* GetViewCtx() const noexcept { return m_viewCtx.Get(); }
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    bool IsEnabled() const noexcept { return m_enabled; }

    void SetMaster(v3d_CEngRenderCtx* ctx) override;
    void SetNext(v3d_CEngRenderCtx* ctx) override;
    v3d_CEngRenderCtx* GetMaster() override;
    v3d_CEngRenderCtx* GetNext() override;
    void UpdateSize() override;
    bool IsCoupled() override;
    void DeriveView(v3d_CEngViewRec& out, const v3d_CEngViewRec& masterView) override;
    const v3d_CEngViewRec& GetView() override;
    void Invalidate() override;
    void Validate() override;
    bool TestPointVisible(const v3d_CUtilVec3<float>& point, int a, int b) override;
    bool TestScreenPointVisible(float x, float y) override;
    v3d_CEngRenderJobCtx* CreateJobCtx(v3d_CEngRenderFrame* frame, const v3d_CEngViewRec* view) override;
    void CollectJobs(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx, bool early,
                     std::uint32_t selector) override;
    void DrawList(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx* jobCtx) override;
    void Render(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) override;
    bool IsActiveBegin(v3d_CEngRenderFrame* frame, v3d_CEngRenderBegin* begin) override;
    void PopBegin(v3d_CEngRenderFrame* frame) override;
    void RenderFramed(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) override;
    void SetEnabled(bool enabled) override;
    void SetCoupled(bool coupled) override;
    void SetTexInspectScale(float x, float y) override;
    void SetView(const v3d_CEngViewRec& view) override;

private:
    void CollectOwn(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx& jobCtx, bool early, std::uint32_t selector);
    bool MayRenderNext(v3d_CEngRenderFrame* frame, const v3d_CEngViewRec* view);
    v3d_CEngAccessInt* GetAccess() const;
    /// The view-projection matrix and the pixel scales of visibility picks.
    v3d_CUtilMat4x4<float> GetViewProj() const;
    v3d_CUtilVec3<float> GetPickScales() const;

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CEngAccessGfxObj> m_viewCtx;
    bool m_enabled = false;
    bool m_valid = false;
    v3d_CEngViewRec m_view;
    v3d_CUtilEye<v3d_CEngRenderCtx> m_master;
    v3d_CUtilEye<v3d_CEngRenderCtx> m_next;
    bool m_coupled = false;
    /// Set while the chain of next contexts is walked from here, so that a chain that loops ends.
    bool m_walking = false;
    float m_inspectX = 0;
    float m_inspectY = 0;
};
