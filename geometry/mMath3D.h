#pragma once

// Vector, angle and Bezier helpers on Vector3D. Every function writes into an
// output record the caller supplies; arithmetic runs in double and only the
// stored result is rounded to single.

#include "scene/Vector3D.h"

namespace zq {

// The value of pi every angle computation of the editor uses.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

// deg * pi / 180.
double DegToRad(double deg);

// out = to - from, component-wise.
void VectorFromTo(Vector3D& out, const Vector3D& from, const Vector3D& to);

// |v|: each component squared, summed, square root (double).
double VectorLength(const Vector3D& v);

// The editor's own two-argument arctangent: 0 for (0, 0), pi for (0, x < 0),
// +-pi/2 on the Y axis, otherwise the quadrant-corrected atan(y / x).
double Atan2(double y, double x);

// The point of the cubic Bezier curve at t. Note the order: the end point
// comes before the end handle. t = 0 gives start, t = 1 gives end.
void BezierPoint(Vector3D& out, const Vector3D& start, const Vector3D& startHandle, const Vector3D& end,
                 const Vector3D& endHandle, double t);

}  // namespace zq
