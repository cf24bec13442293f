/// What the game's cameras share across the process: the active camera, the current action camera and
/// the tuning that every action camera uses, the camera input's vertical-return request, and the one
/// shake of the camera shaker with its engine position.
///
/// One `CameraProcessState` lives at a time (`CameraState()`, a game singleton made on first use);
/// releasing the game's singletons starts it afresh, so tests and a new run of the shell begin with no
/// camera, the default tuning and no shake. The eyes read null once their camera is gone. Main thread
/// only.
#pragma once

#include "eng/interf/eng_pos.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

namespace camera {

class CameraBase;

/// The action cameras' tuning, saved by each of them under these names.
struct ActionCameraSettings {
    float minDist = 3.0f;       // "mindist": inner radius of the band, also the teleport distance
    float maxDist = 3.5f;       // "maxdist"
    float minDistFloor = 1.5f;  // "mindistfloor": clearance below the eye
    float maxDistFloor = 0.3f;  // "maxdistfloor": clearance above the eye
    float floorHeight = 1.5f;   // "floorhei": the focus above the character's origin
    float cameraHeight = 2.0f;  // "camhei": the eye above the character's origin
    float springConst = 4.0f;   // "sprconst"
    float dampConst = 0.5f;     // "dampconst"
    float pullBehind = 0.1f;    // "pullbeh": share per update of the pull behind the character
};

/// The shake: a chain of cubic Hermite segments in a plane, walked at a wandering speed; u of 1 or more
/// is idle.
struct CameraShake {
    float maxVel = 0.0f;      // "maxvel": segments per second
    float maxRndAcc = 0.0f;   // "maxrndacc"
    float maxRndTime = 0.0f;  // "maxrndtime"
    float radius = 0.0f;      // "radius"
    bool shaking = false;     // "active": new segments keep being drawn
    float u = 0.0f;
    v3d_CUtilVec2<float> p0, t0, p1, t1;
    v3d_CUtilQuat<float> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    /// The rotation belongs to this frame.
    bool rotationValid = false;
};

class CameraProcessState final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    v3d_CUtilEye<CameraBase> activeCamera;
    /// The action camera last set up or loaded.
    v3d_CUtilEye<CameraBase> actionCamera;
    ActionCameraSettings actionSettings;
    /// Raised by the action camera while the player fights with keyboard and mouse; the camera input
    /// consumes it.
    bool verticalReturnRequest = false;
    CameraShake shake;
    /// The shaker's own engine position in the interface's world state; null without a shaker.
    v3d_CUtilPtr<v3d_CEngPos> shakerPos;
};

/// The live state, made on first use.
CameraProcessState& CameraState();

}  // namespace camera
