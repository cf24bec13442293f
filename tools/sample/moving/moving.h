/// The generators of what moves in the sample: the figure the player steers, with its skeleton and
/// clips, in the pack that outlives a change of level; the door and the platform of the courtyard,
/// with their paths, in the level's pack.
#pragma once

#include "sample_files.h"

/// Where the figure's files lie in the "common" pack, and the door's and the platform's in "init".
inline constexpr const char* kPlayerDir = "data/player/";
inline constexpr const char* kMovingDir = "data/moving/";

/// The figure's walking speed in metres a second, and the ground one cycle of its walk covers (two
/// steps): the walk clip lasts kWalkCycleMetres / kWalkSpeed seconds. The player's controls use the
/// same speed.
inline constexpr float kWalkSpeed = 2.0f;
inline constexpr float kWalkCycleMetres = 1.4f;

/// How far the open door has slid along +y from the doorway (y in [-0.8, 0.8]) into the west wall: 2 cm
/// short of the whole width, so that its end face stands clear of the jamb's face at y = 0.8 in
/// place of lying in its plane.
inline constexpr float kDoorOpenSlide = 1.58f;

/// figure.smr (the skinned mesh), figure.dds (its atlas), figure.skl (the skeleton).
SampleFiles SampleMoving_Figure();
/// figure.ani: the clips "idle", "walk", "wave" and the fighting clips of the set "figure".
SampleFiles SampleMoving_FigureClips();
/// moving.smr (door, platform, the door's trigger zone), moving.pth (their paths), their textures.
SampleFiles SampleMoving_DoorAndPlatform();
