/// The legs of the sample figure's walk, for the clip and for checking it against the ground it covers,
/// and the timing of its fighting clips, which the sample's weapons file plays.
#pragma once

#include <array>

/// One leg's turns about x in degrees, forwards positive: the thigh's at the hip and the shin's
/// against the thigh at the knee.
struct FigureLegTurn {
    float thigh;
    float knee;
};

/// The left leg at a phase of the walk's cycle (0 to 1, then again); the right one is half a cycle
/// later. The leg swings forwards with the knee bent while the phase's sine rises, and is on the
/// ground, the knee nearly straight, while it falls (phases 0.25 to 0.75).
FigureLegTurn FigureClips_WalkLeg(float phase);

/// One of the figure's fighting clips: its name in the set, its index, its length in seconds and the
/// phase (0 to 1) at which its blow lands, the arm furthest out; 1 for a clip that strikes nothing.
/// The weapons file gives each move the clip's velocity (1 / length) and, for an attack, this phase.
struct FigureCombatClip {
    const char* name;
    int index;
    float duration;
    float hitPhase;
};

/// The fighting clips after "idle", "walk" and "wave": drawing and sheathing the weapon, the guard
/// held between moves, two light blows that chain, a heavy one, a block, a hit taken and a fall.
inline constexpr std::array<FigureCombatClip, 9> kFigureCombatClips = {{
    {"draw", 3, 0.8f, 1.0f},
    {"sheathe", 4, 0.8f, 1.0f},
    {"guard", 5, 2.0f, 1.0f},
    {"slash", 6, 0.8f, 0.5f},
    {"slash2", 7, 0.8f, 0.5f},
    {"smash", 8, 1.25f, 0.6f},
    {"block", 9, 0.5f, 1.0f},
    {"hurt", 10, 0.5f, 1.0f},
    {"die", 11, 1.25f, 1.0f},
}};
