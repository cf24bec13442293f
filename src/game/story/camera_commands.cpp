/*
 * Implements the script commands that switch, lock, store, aim, shake and adjust cameras. Init
 * reads a command's fields and Execute acts on the camera, then answers the next identity, or the
 * command's own to be run again in a later frame. Only the field-of-view fade and the path
 * movement wait in this way; the fade keeps its progress in the context's float variables, while
 * the path command asks the camera anew each time. Commands that name a camera find it through
 * FindCamera, and the others work on the active camera or on shared camera state. A camera or
 * target that cannot be found never holds the script up.
 */
#include "game/story/camera_commands.h"

#include <cmath>

#include "game/camera/action_camera.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/camera_state.h"
#include "game/character/character.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "util/quilm/extract.h"

using camera::CameraInterface;

namespace story {

namespace {

// Stands in when "changecamera" has no camera name and when "camera_fov" has a null camera.
// "set_camerapath_position" and "camera_lookat" have no such fallback.
constexpr int kDefaultCamera = 1343548206;

// The key strings are function statics: each is built at its first use and then kept, so the
// per-frame lookups of a fade build no string.
const v3d_CUtilStr& RemainingKey() {
    static const v3d_CUtilStr key(ScriptLocals::kCurrentRemaining);
    return key;
}
const v3d_CUtilStr& StartFovKey() {
    static const v3d_CUtilStr key("start_fov_horiz");
    return key;
}

// Null without an object manager, for an unknown identity, and for an object that is not a camera,
// so callers need a single test. The current identity goes along for the error report.
CameraInterface* FindCamera(Context& context, world::Identity camera) {
    world::ObjectManager* manager = context.GetObjectManager();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<CameraInterface*>(manager->GetObjectReportError(camera, context.GetCurrent()));
}

/// The actor that a camera looks at for the target: a character's camera look-at actor when it has
/// one, else the target's position actor; null when the target does not resolve.
v3d_CFrmActor* LookAtActorOf(Context& context, world::Identity target) {
    world::PositionBase* object = world::PositionBase::FromIdentity(target, context.GetCurrent());
    if (object == nullptr) return nullptr;
    if (auto* character = dynamic_cast<character::Character*>(object))
        if (v3d_CFrmActor* lookAt = character->GetCameraLookAt()) return lookAt;
    return object->GetPosActor();
}

// Makes another camera the active one unless the active one is locked. A refused switch is not
// remembered: the script goes on, and unlocking later does not bring the switch about.
class ChangeCameraCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        v3d_CUtilStr camera;
        fields.Get("camera", camera, v3d_CUtilStr());
        m_camera = camera.IsEmpty() ? world::Identity(kDefaultCamera) : world::Identity::FromName(camera.View());
        v3d_CUtilStr transition;
        fields.Get("transitiontype", transition, v3d_CUtilStr("off"));
        // Any word other than "linear", the default "off" included, gives transition 0.
        m_linear = transition == "linear";
        fields.Get("transitionspeed", m_speed, 1.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        // With no active camera there is nothing to hold the view, and the switch goes ahead.
        if (camera::CameraBase* active = camera::GetActiveCamera(); active != nullptr && active->IsLocked())
            return m_next;
        if (CameraInterface* camera = FindCamera(context, m_camera))
            camera::CameraControl::GetInstance()->SwitchCamera(*camera, m_linear ? 1 : 0);
        return m_next;
    }

private:
    world::Identity m_camera = world::kNoIdentity;
    bool m_linear = false;
    float m_speed = 1.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Sets or clears the lock that "changecamera" tests. The lock belongs to the camera that is active
// when the command runs, so it has to be cleared while that same camera is active. The store and
// restore commands do not test it here.
class LockActiveCameraCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("locked", m_locked, false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        if (camera::CameraBase* active = camera::GetActiveCamera()) active->SetLocked(m_locked);
        return m_next;
    }

private:
    bool m_locked = false;
    world::Identity m_next = world::kNoIdentity;
};

// Hands the storing to the one CameraControl instance. Nothing is kept in the command or in the
// script's variables, so a restore in another script works on the same stored state.
class StoreCameraCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        camera::CameraControl::GetInstance()->StoreCamera();
        return m_next;
    }

private:
    world::Identity m_next = world::kNoIdentity;
};

// The counterpart of "storecamera", which has to have run before for there to be a stored camera
// to return to.
class RestoreCameraCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        camera::CameraControl::GetInstance()->RestoreCamera();
        return m_next;
    }

private:
    world::Identity m_next = world::kNoIdentity;
};

/// The field of view moves linearly from where it stood to "fov_horiz" over "fade_time"; the frame that
/// uses up the time sets the target exactly.
class CameraSetFovCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_camera = ReadIdentityField(fields, "camera");
        if (m_camera.IsNull()) m_camera = world::Identity(kDefaultCamera);
        fields.Get("fov_horiz", m_fov, 80.0f);
        fields.Require("fade_time", m_fadeTime, 0.0f);
        m_self = id;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float dt) override {
        CameraInterface* object = FindCamera(context, m_camera);
        camera::CameraBase* camera = object != nullptr ? object->GetCamera() : nullptr;
        // Also covers a camera that disappears in the middle of a fade: the stored values are
        // dropped and the script goes on instead of waiting for ever.
        if (camera == nullptr) return Leave(context);
        auto& floats = context.Vars().floats;
        float remaining = m_fadeTime;
        float start = 0.0f;
        // A stored remaining time is the sign that the fade is under way. Without one this is the
        // first run, which notes the starting angle once; reading it again in each frame would
        // make the movement bend, as the camera has already moved.
        if (const float* stored = floats.FindValue(RemainingKey())) {
            remaining = *stored;
            floats.Get(StartFovKey(), start);
        } else {
            start = camera->GetFov();
            floats[StartFovKey()] = start;
        }
        // The first run uses up its frame time too, so the angle starts to move in the same frame
        // as the command.
        remaining -= dt;
        // The clamp makes the end exactly 0, which the two equality tests below depend on.
        if (remaining < 0.0f) remaining = 0.0f;
        // From 60 to 80 over 2 seconds with frames of 0.5, the first run leaves 1.5 and sets 60 +
        // 20 * (1 - 0.75) = 65; the fourth leaves 0 and sets 80. A fade time of 0 gives a
        // remaining time of 0 in the first run, so the division by it is not reached.
        camera->SetFov(remaining == 0.0f ? m_fov : start + (m_fov - start) * (1.0f - remaining / m_fadeTime));
        if (remaining == 0.0f) return Leave(context);
        floats[RemainingKey()] = remaining;
        return m_self;
    }

private:
    // Ends the fade on each way out. Both values must go: a remaining time left behind would make
    // the next fade in this context take itself for one already under way, with the old starting
    // angle.
    world::Identity Leave(Context& context) const {
        context.Vars().floats.Erase(RemainingKey());
        context.Vars().floats.Erase(StartFovKey());
        return m_next;
    }

    world::Identity m_camera = world::kNoIdentity;
    float m_fov = 80.0f;
    float m_fadeTime = 0.0f;
    world::Identity m_self = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Sends a camera to a position along its path and, with "wait", holds the script until it is close
// enough.
class SetCamerapathPositionCommand final : public ScriptCommandBase {
public:
    // A wait ends at this distance or below it. Waiting for exactly 0 could go on for ever if the
    // camera only draws nearer to its goal.
    static constexpr float kCloseEnough = 0.1f;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_camera = ReadIdentityField(fields, "camera");
        fields.Require("pathposition", m_position, 0.0f);
        v3d_CUtilStr mode;
        fields.Require("movementmode", mode, v3d_CUtilStr());
        // Any other mode moves as "normal" does.
        m_teleport = mode == "teleport";
        fields.Require("wait", m_wait, false);
        m_self = id;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        CameraInterface* object = FindCamera(context, m_camera);
        camera::CameraBase* camera = object != nullptr ? object->GetCamera() : nullptr;
        if (camera == nullptr) return m_next;
        // Repeated with the same position in every waiting frame; the answer is the distance still
        // to go. At 0.3 a waiting command runs again, at 0.05 it goes on. Without "wait" the call
        // is made once and the result does not matter.
        const float remaining = camera->SetDistance(m_position, m_teleport);
        return m_wait && remaining > kCloseEnough ? m_self : m_next;
    }

private:
    world::Identity m_camera = world::kNoIdentity;
    float m_position = 0.0f;
    bool m_teleport = false;
    bool m_wait = false;
    world::Identity m_self = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Points a camera at one target and, if named, at a second one. The two are independent: when the
// first does not resolve, the camera gets no new first target but the second is still set.
class CameraLookAtCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_camera = ReadIdentityField(fields, "camera");
        m_target = ReadIdentityField(fields, "target", false);
        m_secondTarget = ReadIdentityField(fields, "second_target", false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        CameraInterface* object = FindCamera(context, m_camera);
        if (object == nullptr) return m_next;
        v3d_CFrmActor* camera = object->GetPosActor();
        ScriptObject* sender = context.GetScriptObject();
        if (v3d_CFrmActor* target = LookAtActorOf(context, m_target); target != nullptr && camera != nullptr) {
            const v3d_CFrmActorHold hold(camera);
            camera->callActor(sender->GetName(), sender, "set_camera_target", target);
        }
        if (!m_secondTarget.IsNull()) {
            // A second target that does not resolve is left out.
            v3d_CFrmActor* second = LookAtActorOf(context, m_secondTarget);
            // Fetched again, since the call above runs the camera actor's own code, after which
            // the earlier pointer may no longer be the right one.
            camera = object->GetPosActor();
            if (second != nullptr && camera != nullptr) {
                const v3d_CFrmActorHold hold(camera);
                camera->callActor(sender->GetName(), sender, "set_second_camera_target", second);
            }
        }
        return m_next;
    }

private:
    world::Identity m_camera = world::kNoIdentity;
    world::Identity m_target = world::kNoIdentity;
    world::Identity m_secondTarget = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Starts or stops the camera shake, which belongs to no particular camera. The four numbers matter
// for a start only.
class CameraShakerCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        v3d_CUtilStr operation;
        fields.Require("operation", operation, v3d_CUtilStr());
        // Every operation other than "start" stops the shake.
        m_start = operation == "start";
        fields.Get("max_velocity", m_maxVelocity, 1.3f);
        fields.Get("max_rnd_acceleration", m_maxAcceleration, 1.2f);
        fields.Get("new_acc_rnd_time", m_newAccelerationTime, 1.0f);
        fields.Get("amplitude", m_amplitude, 1.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        if (m_start) {
            camera::CameraShaker::Start(m_maxVelocity, m_maxAcceleration, m_newAccelerationTime, m_amplitude);
        } else {
            camera::CameraShaker::StopShake();
        }
        return m_next;
    }

private:
    bool m_start = false;
    float m_maxVelocity = 1.3f;
    float m_maxAcceleration = 1.2f;
    float m_newAccelerationTime = 1.0f;
    float m_amplitude = 1.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Sets the two heights of the action camera and can place it at a destination. A height of 0 means
// "not given", so 0 itself cannot be set. What happens to a height not given depends on the
// destination: with one the present value stays, without one it returns to its default. With
// "focus_height" 1.8 alone, the camera height becomes 2.0; with a destination added it keeps the
// value it had.
class ModifyActionCameraCommand final : public ScriptCommandBase {
public:
    static constexpr float kDefaultFocusHeight = 1.5f;
    static constexpr float kDefaultCameraHeight = 2.0f;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Get("focus_height", m_focusHeight, 0.0f);
        fields.Get("camera_height", m_cameraHeight, 0.0f);
        m_destination = ReadIdentityField(fields, "destination", false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        // Tells whether a destination was named, not whether it was found. One that does not
        // resolve moves nothing but still keeps the heights from returning to their defaults.
        const bool hasDestination = !m_destination.IsNull();
        if (hasDestination) PlaceAtDestination(context);
        camera::ActionCameraSettings& settings = camera::CameraState().actionSettings;
        if (m_focusHeight != 0.0f) {
            settings.floorHeight = m_focusHeight;
        } else if (!hasDestination) {
            settings.floorHeight = kDefaultFocusHeight;
        }
        if (m_cameraHeight != 0.0f) {
            settings.cameraHeight = m_cameraHeight;
        } else if (!hasDestination) {
            settings.cameraHeight = kDefaultCameraHeight;
        }
        return m_next;
    }

private:
    // Gives the action camera the total transform of the destination's position actor. Each
    // failure leaves the camera where it is, and the caller sets the heights all the same.
    void PlaceAtDestination(Context& context) const {
        world::PositionBase* destination = world::PositionBase::FromIdentity(m_destination, context.GetCurrent());
        v3d_CFrmActor* posActor = destination != nullptr ? destination->GetPosActor() : nullptr;
        camera::ActionCamera* camera = camera::ActionCamera::Current();
        if (posActor == nullptr || camera == nullptr) return;
        ScriptObject* sender = context.GetScriptObject();
        const v3d_CFrmActorHold hold(posActor);
        const v3d_FrmTranslQuatf transf = posActor->translquatfCall(sender->GetName(), sender, "get_totaltransf");
        const float values[] = {transf.t.x, transf.t.y, transf.t.z, transf.q.x, transf.q.y, transf.q.z, transf.q.w};
        // One NaN or infinity among the seven numbers rejects the whole transform, so the camera
        // is never placed with a part of it.
        for (const float v : values)
            if (!std::isfinite(v)) return;
        camera->Place(transf);
    }

    float m_focusHeight = 0.0f;
    float m_cameraHeight = 0.0f;
    world::Identity m_destination = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Ties the type names used in scripts to the classes above; a class without a row here cannot be
// used by a script.
constexpr ScriptCommandRow kCameraRows[] = {
    ScriptCommandOf<ChangeCameraCommand>("changecamera"),
    ScriptCommandOf<LockActiveCameraCommand>("lockactivecamera"),
    ScriptCommandOf<StoreCameraCommand>("storecamera"),
    ScriptCommandOf<RestoreCameraCommand>("restorecamera"),
    ScriptCommandOf<CameraSetFovCommand>("camera_fov"),
    ScriptCommandOf<SetCamerapathPositionCommand>("set_camerapath_position"),
    ScriptCommandOf<CameraLookAtCommand>("camera_lookat"),
    ScriptCommandOf<CameraShakerCommand>("camerashaker"),
    ScriptCommandOf<ModifyActionCameraCommand>("modifyactioncamera"),
};

}  // namespace

void RegisterCameraCommands(ScriptCommandRegistry& registry) {
    registry.Register(kCameraRows);
}

}  // namespace story
