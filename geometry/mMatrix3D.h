#pragma once

// 4 x 4 transformation matrices: row-major (m[4 * row + column]), points are
// column vectors (p' = M p), so a translation sits in m[3], m[7] and m[11].
// Every matrix built here has the last row 0, 0, 0, 1. Angles are radians.

#include "scene/Vector3D.h"

namespace zq {

struct Matrix3D {
    float m[16] = {};
};

void MatrixIdentity(Matrix3D& out);

// Counter-clockwise about the axis seen from its positive end (the sense of
// glRotate).
void MatrixRotateX(Matrix3D& out, float a);
void MatrixRotateY(Matrix3D& out, float a);
void MatrixRotateZ(Matrix3D& out, float a);

void MatrixTranslate(Matrix3D& out, float x, float y, float z);

// out = a * b. `out` may be `a` or `b`: callers accumulate a matrix in place.
void MatrixMultiply(Matrix3D& out, const Matrix3D& a, const Matrix3D& b);

// out = transpose of m; `out` may be `m`.
void MatrixTranspose(Matrix3D& out, const Matrix3D& m);

// out = m applied to the point v (translation included, last row unused, no
// division by w). `out` may be `v`.
void TransformPoint(Vector3D& out, const Matrix3D& m, const Vector3D& v);

}  // namespace zq
