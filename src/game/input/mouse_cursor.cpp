/*
 * Keeps one pointer actor as the current one and works out each frame whether the pointer shows.
 * Commands and outside code set flags between steps; the step combines them with the controller
 * preference, publishes the result and uses up the request.
 */
#include "game/input/mouse_cursor.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"

namespace input {

namespace {

struct CurrentCursor {
    MouseCursor* cursor = nullptr;
};

}  // namespace

MouseCursor::MouseCursor() {
    MouseCursor*& current = base::GameValue<CurrentCursor>().cursor;
    // A later actor does not replace the first, and it does not move up when the first goes; only
    // a newly made one can take the empty place.
    if (current == nullptr) current = this;
}

MouseCursor::~MouseCursor() {
    // The value may already be gone when the actor is destroyed, so it is looked up and tested for
    // null.
    if (CurrentCursor* current = base::FindGameValue<CurrentCursor>(); current != nullptr && current->cursor == this)
        current->cursor = nullptr;
}

MouseCursor* MouseCursor::Current() noexcept {
    const CurrentCursor* current = base::FindGameValue<CurrentCursor>();
    return current != nullptr ? current->cursor : nullptr;
}

void MouseCursor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void MouseCursor::Action(float) {
    visible = showRequested && !hiddenByNavigation && base::Globals().prefs.controller == 1;
    // The request is only raised here, never lowered.
    if (visible) base::Globals().cursorRequest = true;
    // Each request lasts one step: a "show_mouse" before step 1 and none before step 2 shows the
    // pointer in step 1 only.
    showRequested = false;
}

void MouseCursor::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<MouseCursor> kRows[] = {
        {"hide_mouse", [](MouseCursor& self, v3d_FrmCaller) { self.showRequested = false; }},
        {"show_mouse", [](MouseCursor& self, v3d_FrmCaller) { self.showRequested = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MouseCursor::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<MouseCursor, float> kRows[] = {
        {"move_cursor_x", [](MouseCursor& self, v3d_FrmCaller, float) { self.hiddenByNavigation = false; }},
        {"move_cursor_y", [](MouseCursor& self, v3d_FrmCaller, float) { self.hiddenByNavigation = false; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

}  // namespace input
