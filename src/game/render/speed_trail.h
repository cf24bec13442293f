/// Speed trails: short-lived effects that scripts attach to the world. A ribbon is the band swept by
/// the segment between two tracked positions: it starts when either end moves faster than 2 units a
/// second, streams behind them, fades within a quarter second once both are slower than 1.3 at a
/// sampling step, and lasts 3 seconds at most. A flash sprite is a camera-facing square of 0.4 units
/// at one position that burns out in a quarter or half second.
///
/// Fixed tables of 10 ribbons and 10 sprites; an eleventh start of a kind replaces entry 9. Positions
/// are watched, not counted: an effect whose position has gone ends in the next step. A watching ribbon,
/// also one started just before, waits unchanged through steps of frame time 0 (the paused game).
/// `SpeedTrail_Update` lists the effects' render job (priority 28000) once, whenever something is to
/// be drawn and it is not listed already; the job draws everything with one paint, additively, in the
/// world view port's space, through `GuiGfx_GetDriver` and `GuiGfx_GetWorldViewport` (nothing without
/// either). Main thread only.
#pragma once

#include "eng/interf/eng_res.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"

class v3d_CEngPos;

namespace render {

enum class SpeedTrailKind : int {
    Ribbon = 1,
    /// Sprites: fixed where the object stood, following it, and a long-lived fixed one.
    FixedFlash = 2,
    FollowingFlash = 3,
    LongFlash = 4,
};

inline constexpr int kSpeedTrailSlots = 10;
inline constexpr int kSpeedTrailPoints = 10;

/// Takes the texture (counted; null draws untextured) and how its driver id is found, then clears
/// the tables. Called once the interface renderer exists.
void SpeedTrail_Init(v3d_CUtilPtr<v3d_CEngTex> texture, int (*texIdOf)(v3d_CEngTex*));
void SpeedTrail_Clear();
/// Drops the texture; the tables keep their state.
void SpeedTrail_Release();
void SpeedTrail_Start(int kind, v3d_CEngPos* firstEnd, v3d_CEngPos* secondEnd);
void SpeedTrail_Update(float dt);

/// What a ribbon holds, for tests.
struct SpeedTrailRibbonInfo {
    bool active = false;
    int state = 0;  // 0 watching, 1 trailing, 2 fading
    int pointCount = 0;
    float alpha = 0.0f;
    v3d_CUtilVec3<float> first[kSpeedTrailPoints];
    v3d_CUtilVec3<float> second[kSpeedTrailPoints];
};
SpeedTrailRibbonInfo SpeedTrail_GetRibbon(int index);
/// A sprite's kind (0 free), position and life.
struct SpeedTrailSpriteInfo {
    int kind = 0;
    v3d_CUtilVec3<float> pos;
    float life = 0.0f;
};
SpeedTrailSpriteInfo SpeedTrail_GetSprite(int index);
/// Whether the effects' render job waits in the extra passes.
bool SpeedTrail_IsListed();

}  // namespace render
