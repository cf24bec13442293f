/// The pointer actor ("mod_engobj_zantor.mousecursor"): decides, frame by frame, whether the interface
/// draws the mouse pointer.
///
///     type "mod_engobj_zantor.mousecursor"
///     param { name "mousecursor" }
///
/// Menus ask for the pointer with "show_mouse" (`call`) every frame they want it; "hide_mouse" takes
/// the request back. Each step the pointer is live, and the interface's paint request for it
/// (game/base/globals.h) is raised, only when it was asked for since the last step, the player uses
/// keyboard and mouse (preference "controller" 1) and no keyboard or pad navigation has hidden it
/// since the mouse last moved ("move_cursor_x", "move_cursor_y"); the request is then used up.
///
/// The first pointer actor made is the current one (`Current`), whose fields the interface reads and
/// writes; it stops being so when it goes or the game's singletons are released. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace input {

class MouseCursor final : public v3d_CFrmActor {
public:
    /// Where the pointer is kept, in virtual-screen units: a rectangle (mode 0) or an ellipse (mode 1)
    /// given by its centre and half extents. The interface writes it.
    struct PointerArea {
        int mode = 0;
        float left = 0.0f;
        float top = 0.0f;
        float right = 640.0f;
        float bottom = 480.0f;
        float centreX = 320.0f;
        float centreY = 240.0f;
        float halfWidth = 320.0f;
        float halfHeight = 240.0f;
    };

    MouseCursor();
    ~MouseCursor() override;

    /// The process-wide pointer actor, or null.
    static MouseCursor* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Settles whether the pointer is live this frame.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    /// Asked for since the last step; screens also set it directly.
    bool showRequested = false;
    /// The result of the last step.
    bool visible = false;
    /// Set by the interface when keyboard or pad navigation moves the focus.
    bool hiddenByNavigation = false;
    PointerArea area;

private:
    v3d_CFrmAdminEntry m_entry;
};

}  // namespace input
