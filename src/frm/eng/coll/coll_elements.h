/// The exact tests of one collision element against an ellipsoid: the overlap measure and the earliest
/// contact of a sweep, for triangles (in the ellipsoid's unit space, where it is the unit sphere at the
/// origin) and for boxes (in world axes, through a diagonal metric).
///
/// Every answer comes with the contact normal, pointing from the element towards the ellipsoid, not
/// normalised. A triangle whose normal cannot be normalised to finite values (zero area) never
/// overlaps and is never hit. Pure functions; nothing allocates or fails.
#pragma once

#include "eng/interf/emp_commands.h"

/// The value of a sweep without contact.
inline constexpr float v3d_FrmCollNoContact = 3.40282347e38f;

/// The distance from the origin to the triangle, with 1 standing for every distance of 1 or more; below
/// 1 the unit sphere penetrates it. The normal is the unit vector from the closest point of the triangle
/// to the origin; for a closest point inside the face it is the face's unit normal turned towards the
/// origin, and so also where the origin lies on the triangle.
float v3d_FrmCollTriangleOverlap(const v3d_EngVec3f& a, const v3d_EngVec3f& b, const v3d_EngVec3f& c,
                                 v3d_EngVec3f& normal);

/// The earliest time t in [0, 1) at which the unit sphere, moving from the origin by v, touches the
/// two-sided triangle (its face, an edge or a corner), or `v3d_FrmCollNoContact`. The normal is the
/// vector from the touched point to the sphere's centre then, for the face its unit normal turned to the
/// side the sphere starts on. A sphere that overlaps the triangle at the start touches it at t = 0,
/// unless departing contacts are ignored and it moves away from the part it overlaps.
float v3d_FrmCollTriangleSweep(const v3d_EngVec3f& a, const v3d_EngVec3f& b, const v3d_EngVec3f& c,
                               const v3d_EngVec3f& v, bool ignoreDeparting, v3d_EngVec3f& normal);

/// The measure sqrt(cᵀ Q c) of an offset c (ellipsoid centre minus box centre) under the diagonal
/// metric q (Q_kk = q_k); below 1 they overlap. The normal is Q c.
float v3d_FrmCollMetricOverlap(const v3d_EngVec3f& c, const v3d_EngVec3f& q, v3d_EngVec3f& normal);

/// The earliest t in [0, 1) at which the target, at the offset from the mover's centre and with the
/// mover moving by v, comes to measure 1 under the diagonal metric q, or `v3d_FrmCollNoContact`. A
/// target that measures below 1 at the start is met at t = 0, unless departing contacts are ignored and
/// the mover moves away; one that starts outside and moves away is never met. The normal is Q times
/// the mover's centre minus the target at the time of contact.
float v3d_FrmCollMetricSweep(const v3d_EngVec3f& offset, const v3d_EngVec3f& q, const v3d_EngVec3f& v,
                             bool ignoreDeparting, v3d_EngVec3f& normal);
