/*
 * Builds rotation and translation matrices, combines them and applies them to points. Each builder
 * starts from the identity and overwrites only the elements its transform needs. Products and
 * transposes are formed in a local matrix and then copied out, so callers can chain them in place.
 */
#include "geometry/mMatrix3D.h"

#include <cmath>

namespace zq {

void MatrixIdentity(Matrix3D& out) {
    // Clears all sixteen elements first, so nothing the caller's matrix held before survives in
    // the builders.
    out = Matrix3D{};
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

void MatrixRotateX(Matrix3D& out, float a) {
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    MatrixIdentity(out);
    out.m[5] = c;
    out.m[6] = -s;
    out.m[9] = s;
    out.m[10] = c;
}

void MatrixRotateY(Matrix3D& out, float a) {
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    MatrixIdentity(out);
    // The sines have the opposite sign pattern to the X and Z rotations: a quarter turn takes +Z
    // to +X, and +X to -Z.
    out.m[0] = c;
    out.m[2] = s;
    out.m[8] = -s;
    out.m[10] = c;
}

void MatrixRotateZ(Matrix3D& out, float a) {
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    MatrixIdentity(out);
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
}

void MatrixTranslate(Matrix3D& out, float x, float y, float z) {
    MatrixIdentity(out);
    out.m[3] = x;
    out.m[7] = y;
    out.m[11] = z;
}

// Applied to a point, the product performs b first and a second: a translation by (5, 0, 0) times
// a quarter turn about Z takes (1, 0, 0) to (0, 1, 0), then to (5, 1, 0).
void MatrixMultiply(Matrix3D& out, const Matrix3D& a, const Matrix3D& b) {
    // Widened once up front; each element is summed in k order from 0.0, the
    // same arithmetic as the plain triple loop (this is the trace's hot spot).
    double da[16], db[16];
    for (int k = 0; k < 16; ++k) {
        da[k] = a.m[k];
        db[k] = b.m[k];
    }
    Matrix3D r;
    for (int row = 0; row < 4; ++row) {
        const double* ar = da + 4 * row;
        for (int col = 0; col < 4; ++col)
            r.m[4 * row + col] = static_cast<float>(0.0 + ar[0] * db[col] + ar[1] * db[4 + col] + ar[2] * db[8 + col] +
                                                    ar[3] * db[12 + col]);
    }
    out = r;
}

// For a pure rotation this is also the inverse. A translation would land in the last row, which
// TransformPoint ignores.
void MatrixTranspose(Matrix3D& out, const Matrix3D& m) {
    Matrix3D r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[4 * row + col] = m.m[4 * col + row];
    out = r;
}

void TransformPoint(Vector3D& out, const Matrix3D& m, const Vector3D& v) {
    const double x = v.x, y = v.y, z = v.z;
    const float ox = static_cast<float>(m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3]);
    const float oy = static_cast<float>(m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7]);
    const float oz = static_cast<float>(m.m[8] * x + m.m[9] * y + m.m[10] * z + m.m[11]);
    out = {ox, oy, oz};
}

}  // namespace zq
