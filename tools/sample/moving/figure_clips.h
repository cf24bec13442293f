/// The legs of the sample figure's walk, for the clip and for checking it against the ground it covers.
#pragma once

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
