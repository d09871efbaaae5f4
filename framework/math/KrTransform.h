// Affine 3x4 matrix in row-vector form: rows 0 to 2 are the images of the
// local x, y and z axes (rotation and scale), row 3 is the translation.
// A point maps to p * M + t, and A.multRight(B) = A * B applies A first.
// Euler angles are in degrees and compose as Rz * Ry * Rx.
#pragma once

#include "engine/math/VxMatrix.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

struct _KrTrans {
    KrScalar m[4][3];
};

class KrTransform {
public:
    KrScalar m[4][3];

    KrTransform() = default;
    KrTransform(KrScalar m00, KrScalar m01, KrScalar m02, KrScalar m10, KrScalar m11, KrScalar m12, KrScalar m20,
                KrScalar m21, KrScalar m22, KrScalar t0, KrScalar t1, KrScalar t2);
    explicit KrTransform(const float v[12]) { setValue(v); }
    // Columns 0 to 2 of each row of a row-major 4x4 matrix.
    explicit KrTransform(const float v[4][4]);
    KrTransform(const _KrTrans& t) { *this = t; }

    KrTransform& operator=(const _KrTrans& t);
    KrTransform& setValue(const float v[12]);
    KrTransform& copyMatrix(const KrTransform& t) { return *this = t; }
    void getValue(float v[12]) const;

    KrScalar* operator[](int row) { return m[row]; }
    const KrScalar* operator[](int row) const { return m[row]; }

    static KrTransform identity();
    KrTransform& makeIdentity();
    bool isIdentity() const;
    bool isZero() const;
    bool equals(const KrTransform& t, KrScalar tolerance) const;

    KrScalar det3(int r1, int r2, int r3) const;
    KrScalar det3() const { return det3(0, 1, 2); }
    KrTransform transpose() const;
    // A singular matrix comes back unchanged.
    KrTransform inverse() const;
    // this = r * diag(s) * transpose(r) * u, then t; false when singular.
    bool factor(KrTransform& r, KrVector3& s, KrTransform& u, KrVector3& t, KrTransform& proj) const;

    KrTransform& multRight(const KrTransform& b);
    KrTransform& multLeft(const KrTransform& a);
    void multVecMatrix(const KrVector3& src, KrVector3& dst) const;
    void multDirMatrix(const KrVector3& src, KrVector3& dst) const;
    void multMatrixVec(const KrVector3& src, KrVector3& dst) const;

    void getTranslation(KrVector3& v) const { v.setValue(m[3][0], m[3][1], m[3][2]); }
    KrTransform& makeTranslation(KrScalar x, KrScalar y, KrScalar z);
    KrTransform& makeTranslation(const KrVector3& v) { return makeTranslation(v.x, v.y, v.z); }
    KrTransform& setTranslation(KrScalar x, KrScalar y, KrScalar z);
    KrTransform& translate(KrScalar x, KrScalar y, KrScalar z);
    KrTransform& makeScale(KrScalar s) { return makeScale(s, s, s); }
    KrTransform& makeScale(KrScalar sx, KrScalar sy, KrScalar sz);
    void getScale(KrVector3& v) const;

    KrTransform& setRotate(const KrRotation& q);
    KrTransform& rotate(const KrRotation& q);
    void getRotation(KrRotation& q) const { q.setValue(*this); }
    KrTransform& setRotation(const KrRotation& q);

    void getEuler(KrVector3& degrees) const;
    KrTransform& setEuler(KrScalar ex, KrScalar ey, KrScalar ez);
    KrTransform& setScale(KrScalar sx, KrScalar sy, KrScalar sz);
    KrTransform& rotateEuler(KrScalar ex, KrScalar ey, KrScalar ez);

    KrTransform& setTransform(const KrVector3& t, const KrVector3& euler, const KrVector3& s);
    KrTransform& setTransform(const KrVector3& t, const KrVector3& euler, const KrVector3& s, KrScalar factor);
    KrTransform& setTransform(const KrVector3& t, const KrRotation& r, const KrVector3& s, const KrRotation& so,
                              const KrVector3& c);
    KrTransform& setTransform(const KrVector3& t, const KrRotation& r, const KrVector3& s);
    void getTransform(KrVector3& t, KrRotation& r, KrVector3& s, KrRotation& so, const KrVector3& c) const;
};

static_assert(sizeof(KrTransform) == 12 * sizeof(KrScalar));

KrTransform operator*(const KrTransform& a, const KrTransform& b);
bool operator==(const KrTransform& a, const KrTransform& b);
inline bool operator!=(const KrTransform& a, const KrTransform& b) { return !(a == b); }

// Scales rows 0, 1 and 2 of a 3x4 matrix; the translation row is kept.
void ScaleMatrixAxes(float m[4][3], KrScalar sx, KrScalar sy, KrScalar sz);

// Engine 3x4 matrices use the same row-vector layout: copied row by row.
inline void krTransformToVx(vx_matrix34& out, const KrTransform& t)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = krScalarToVxScalar(t.m[i][j]);
}

inline KrTransform krVxToTransform(const vx_matrix34& m)
{
    KrTransform t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = krVxScalarToScalar(m.m[i][j]);
    return t;
}
