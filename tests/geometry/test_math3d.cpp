/*
 * Checks angle, Bezier, vector and matrix functions against values worked out by hand. The matrix
 * tests build a matrix, send a point through TransformPoint and compare where it lands, so a wrong
 * sign or layout shows up as a wrong position. Between them they pin down conventions that callers
 * depend on: row-major storage with the translation in the last column, points multiplied from the
 * right, and outputs that may be the same object as an input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/mMath3D.h"
#include "geometry/mMatrix3D.h"

namespace zq {
namespace {

void ExpectNear(const Vector3D& got, const Vector3D& want, float tol = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The constant lies about 3.2e-15 below pi, so a tolerance of 1e-15 is tight enough to tell it
// from the library's value.
TEST(Atan2, QuadrantsAndAxesUseTheEditorsPi) {
    struct Case {
        double y, x, want;
    };
    const Case cases[] = {
        {0, 0, 0.0},
        {0, 1, 0.0},
        {0, -1, kPi},
        {-1, 0, -kPi / 2},
        {1, 0, kPi / 2},
        {1, -1, 3 * kPi / 4},
        {-1, -1, -3 * kPi / 4},
        {1, 1, kPi / 4},
        {-1, 1, -kPi / 4},
        {0.5, -2, std::atan(0.5 / -2) + kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Atan2(" << c.y << ", " << c.x << ")");
        EXPECT_NEAR(Atan2(c.y, c.x), c.want, 1e-15);
    }
    // The axis values are the constant itself, not the library's pi.
    EXPECT_EQ(Atan2(0, -1), 3.14159265358979);
    EXPECT_EQ(Atan2(1, 0), 3.14159265358979 / 2);
    EXPECT_EQ(DegToRad(180.0), 3.14159265358979);
}

TEST(BezierPoint, EndPointComesBeforeEndHandle) {
    // The end point is passed before its handle. Swapped, t = 1 would give (6, -2, 0), and t = 0.5
    // an x of 33/8 instead of 29/8.
    const Vector3D start{0, 0, 0}, startHandle{1, 2, 0}, end{8, 0, 4}, endHandle{6, -2, 0};
    struct Case {
        double t;
        Vector3D want;
    };
    const Case cases[] = {
        {0.0, start},
        {1.0, end},
        // (P0 + 3 P1 + 3 P2 + P3) / 8 with P2 the end handle.
        {0.5, {(0 + 3 * 1 + 3 * 6 + 8) / 8.0f, (0 + 3 * 2 + 3 * -2 + 0) / 8.0f, (0 + 0 + 0 + 4) / 8.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Vector3D out;
        BezierPoint(out, start, startHandle, end, endHandle, c.t);
        ExpectNear(out, c.want);
    }
    // At t = 0.5 the weights 1/8, 3/8, 3/8 and 1/8 are exact and sum to 1, so exact equality can
    // be asked for.
    const Vector3D same{3.5f, -1.25f, 7.0f};
    Vector3D out;
    BezierPoint(out, same, same, same, same, 0.5);
    EXPECT_EQ(out, same);
}

TEST(VectorFromTo, IsToMinusFrom) {
    Vector3D out;
    VectorFromTo(out, {1, 2, 3}, {4, 0, -3});
    EXPECT_EQ(out, (Vector3D{3, -2, -6}));
}

TEST(MatrixRotate, TurnsCounterClockwiseSeenFromThePositiveAxis) {
    // As a float this is not quite a quarter turn, so its cosine is tiny but not zero; the turned
    // points are therefore compared with a tolerance.
    const float q = static_cast<float>(kPi / 2);
    struct Case {
        void (*rotate)(Matrix3D&, float);
        Vector3D in, want;
    };
    const Case cases[] = {
        {MatrixRotateY, {1, 0, 0}, {0, 0, -1}}, {MatrixRotateY, {0, 0, 1}, {1, 0, 0}},
        {MatrixRotateX, {0, 1, 0}, {0, 0, 1}},  {MatrixRotateX, {0, 0, 1}, {0, -1, 0}},
        {MatrixRotateZ, {1, 0, 0}, {0, 1, 0}},  {MatrixRotateZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Matrix3D m;
        c.rotate(m, q);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        Vector3D out;
        TransformPoint(out, m, c.in);
        ExpectNear(out, c.want);
    }
}

TEST(MatrixTranslate, SitsInTheLastColumn) {
    Matrix3D m;
    MatrixTranslate(m, 2, -3, 5);
    EXPECT_EQ(m.m[3], 2.0f);
    EXPECT_EQ(m.m[7], -3.0f);
    EXPECT_EQ(m.m[11], 5.0f);
    Vector3D out;
    TransformPoint(out, m, {1, 1, 1});
    EXPECT_EQ(out, (Vector3D{3, -2, 6}));
}

// Builds T * Ry(a) * Rx(0.3a), which mixes rotation and translation so that a misplaced element
// changes the result. Both multiplications write into one of their own inputs, so this helper
// itself needs the aliasing that OutputMayBeEitherInput checks.
Matrix3D Sample(float a, float x) {
    Matrix3D r, t;
    MatrixRotateY(r, a);
    MatrixTranslate(t, x, 2 * x, -x);
    MatrixMultiply(r, t, r);
    Matrix3D z;
    MatrixRotateX(z, 0.3f * a);
    MatrixMultiply(r, r, z);
    return r;
}

void ExpectSame(const Matrix3D& a, const Matrix3D& b) {
    for (int k = 0; k < 16; ++k) EXPECT_EQ(a.m[k], b.m[k]) << "element " << k;
}

// The right factor acts first: (1, 0, 0) turns to (0, 0, -1) and then moves to (10, 0, -1). The
// other order would give (0, 0, -11).
TEST(MatrixMultiply, TranslationTimesRotationRotatesFirst) {
    Matrix3D t, r, tr;
    MatrixTranslate(t, 10, 0, 0);
    MatrixRotateY(r, static_cast<float>(kPi / 2));
    MatrixMultiply(tr, t, r);
    Vector3D out;
    TransformPoint(out, tr, {1, 0, 0});
    ExpectNear(out, {10, 0, -1});
}

TEST(MatrixMultiply, OutputMayBeEitherInput) {
    const Matrix3D a = Sample(0.7f, 3.0f), b = Sample(-1.9f, -0.5f);
    Matrix3D separate;
    MatrixMultiply(separate, a, b);
    Matrix3D intoA = a;
    MatrixMultiply(intoA, intoA, b);
    ExpectSame(intoA, separate);
    Matrix3D intoB = b;
    MatrixMultiply(intoB, a, intoB);
    ExpectSame(intoB, separate);
    // The hardest aliasing case: the output is both inputs at once.
    Matrix3D square = a, squareSeparate;
    MatrixMultiply(squareSeparate, a, a);
    MatrixMultiply(square, square, square);
    ExpectSame(square, squareSeparate);
}

TEST(MatrixTranspose, InPlaceMatchesSeparate) {
    const Matrix3D a = Sample(1.1f, 4.0f);
    Matrix3D separate, inPlace = a;
    MatrixTranspose(separate, a);
    MatrixTranspose(inPlace, inPlace);
    ExpectSame(inPlace, separate);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(separate.m[4 * r + c], a.m[4 * c + r]);
}

TEST(TransformPoint, OutputMayBeTheInputAndIgnoresTheLastRow) {
    Matrix3D m = Sample(0.4f, 1.5f);
    // With these values w would be 9 * 1.5 + 3 = 16.5, so a division by it could not go unnoticed.
    m.m[12] = 9.0f;  // a last row that would matter with a w division
    m.m[15] = 3.0f;
    Vector3D v{1.5f, -2.0f, 0.25f}, separate;
    TransformPoint(separate, m, v);
    TransformPoint(v, m, v);
    EXPECT_EQ(v, separate);
    // Doubles make the expected sum round to float once, at the end; summing in floats could
    // differ in the last bit.
    const double x = 1.5, y = -2.0, z = 0.25;
    EXPECT_EQ(separate.x, static_cast<float>(m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3]));
}

}  // namespace
}  // namespace zq
