/*
 * Converts between unit quaternions and rotation matrices, and implements the quaternion product,
 * normalisation, conjugate and slerp. Arithmetic runs in double and each result is narrowed once
 * through F. Each output component is written only after the input values it needs are read, so Q
 * may be an operand. The two templates take any matrix indexed m[row][column], which lets the 3x4
 * and 4x4 entry points share them; they touch only the 3x3 rotation, and the public converters
 * fill the rest.
 */
#include "engine/math/VxQuat.h"

#include <cmath>

#include "engine/math/VxAngle.h"

namespace {

using D = double;

inline vx_scalar F(D x) { return static_cast<vx_scalar>(x); }

// The rotation part of a matrix, read as m[row][column] of a 3x3.
template <typename Matrix>
void MatrixToQuat(vx_quat* Q, const Matrix& m)
{
    D q[4];  // x, y, z, w
    const D trace = D(m[0][0]) + m[1][1] + m[2][2];
    // For a rotation, trace + 1 = 4w², so s = 2|w| is at least 1 here and sp = 1/(4w) stays
    // bounded. For the identity, trace is 3, s is 2, w is 1 and all three differences are 0.
    if (trace >= 0.0) {
        const D s = std::sqrt(trace + 1.0);
        q[3] = s * 0.5;
        const D sp = 0.5 / s;
        q[0] = (D(m[1][2]) - m[2][1]) * sp;
        q[1] = (D(m[2][0]) - m[0][2]) * sp;
        q[2] = (D(m[0][1]) - m[1][0]) * sp;
    } else {
        // The largest diagonal entry marks the largest of x, y, z, so s = 2|q_i| is as big as
        // possible before dividing by it. j and k are the next two axes in cyclic order. For i =
        // 0, m[1][2] - m[2][1] = 4wx, and multiplying by sp = 1/(4x) gives w.
        int i = 0;
        if (m[1][1] > m[0][0]) i = 1;
        if (m[2][2] > m[i][i]) i = 2;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const D s = std::sqrt(D(m[i][i]) - (D(m[j][j]) + m[k][k]) + 1.0);
        q[i] = s * 0.5;
        const D sp = 0.5 / s;
        q[3] = (D(m[j][k]) - m[k][j]) * sp;
        q[j] = (D(m[i][j]) + m[j][i]) * sp;
        q[k] = (D(m[i][k]) + m[k][i]) * sp;
    }
    Q->x = F(q[0]);
    Q->y = F(q[1]);
    Q->z = F(q[2]);
    Q->w = F(q[3]);
}

// No division by the norm is done, so Q must be unit length for the result to be a rotation. For a
// quarter turn about z, Q = (0, 0, 0.7071, 0.7071) gives m[0][0] = 1 - 2zz = 0 and m[0][1] = 2wz =
// 1.
template <typename Matrix>
void QuatToRotation(Matrix& m, const vx_quat* Q)
{
    const D x = Q->x, y = Q->y, z = Q->z, w = Q->w;
    const D xx = x * x, yy = y * y, zz = z * z;
    const D xy = x * y, xz = x * z, yz = y * z;
    const D wx = w * x, wy = w * y, wz = w * z;
    m[0][0] = F(1.0 - 2.0 * (yy + zz));
    m[0][1] = F(2.0 * (xy + wz));
    m[0][2] = F(2.0 * (xz - wy));
    m[1][0] = F(2.0 * (xy - wz));
    m[1][1] = F(1.0 - 2.0 * (xx + zz));
    m[1][2] = F(2.0 * (yz + wx));
    m[2][0] = F(2.0 * (xz + wy));
    m[2][1] = F(2.0 * (yz - wx));
    m[2][2] = F(1.0 - 2.0 * (xx + yy));
}

}  // namespace

void VxQuatMul(vx_quat* Q, const vx_quat* L, const vx_quat* R)
{
    // The product with eight multiplications instead of sixteen.
    const D x1 = L->x, y1 = L->y, z1 = L->z, w1 = L->w;
    const D x2 = R->x, y2 = R->y, z2 = R->z, w2 = R->w;
    // Every operand is in a local before Q is written, so Q may be L or R.
    const D a = (w1 + x1) * (w2 + x2);
    const D b = (z1 - y1) * (y2 - z2);
    const D c = (w1 - x1) * (y2 + z2);
    const D d = (y1 + z1) * (w2 - x2);
    const D e = (x1 + z1) * (x2 + y2);
    const D f = (x1 - z1) * (x2 - y2);
    const D g = (w1 + y1) * (w2 - z2);
    const D h = (w1 - y1) * (w2 + z2);
    Q->w = F(b + (-e - f + g + h) * 0.5);
    Q->x = F(a - (e + f + g + h) * 0.5);
    Q->y = F(c + (e - f + g - h) * 0.5);
    Q->z = F(d + (e - f - g + h) * 0.5);
}

void VxQuatNormalise(vx_quat* Q, const vx_quat* A)
{
    const D len = std::sqrt(D(A->x) * A->x + D(A->y) * A->y + D(A->z) * A->z + D(A->w) * A->w);
    Q->x = F(A->x / len);
    Q->y = F(A->y / len);
    Q->z = F(A->z / len);
    Q->w = F(A->w / len);
}

void VxQuatInvert(vx_quat* Q, const vx_quat* A)
{
    Q->x = -A->x;
    Q->y = -A->y;
    Q->z = -A->z;
    Q->w = A->w;
}

void VxQuatSlerp(vx_quat* Q, const vx_quat* A, const vx_quat* B, vx_scalar t, vx_int32 spins)
{
    D b[4] = {B->x, B->y, B->z, B->w};
    D c = D(A->x) * b[0] + D(A->y) * b[1] + D(A->z) * b[2] + D(A->w) * b[3];
    // q and -q are the same rotation. A negative dot flips the local copy b, so the shorter arc is
    // taken and B is left unchanged.
    if (c < 0.0) {
        c = -c;
        for (D& e : b)
            e = -e;
    }
    D wa, wb;
    // The linear blend avoids dividing by a near-zero sin(omega). It also catches c slightly above
    // 1 from rounding, where acos has no value. This result is not renormalised.
    if (1.0 - c < VX_QUAT_SLERP_LINEAR_LIMIT) {
        wa = 1.0 - t;
        wb = t;
    } else {
        // Angles go through whole angle units, as everywhere in the engine.
        const vx_int32 omega = VxRadianToAngle(std::acos(c));
        // u is truncated toward zero. The |u| bound keeps the conversion inside the range of long
        // long, and a NaN also falls to 0. With spins = 0, t = 0 gives wa = 1 and wb = 0, and t =
        // 1 gives wa = 0 and wb = 1.
        const D phi = D(omega) + D(spins) * VX_QUAT_SLERP_SPIN_UNITS;
        const D u = D(t) * phi;
        const long long uUnits = std::fabs(u) < 9.0e18 ? static_cast<long long>(u) : 0;
        const D so = VxAngleSin(VxAngleFromUnits(omega));
        wa = VxAngleSin(VxAngleFromUnits(omega - uUnits)) / so;
        wb = VxAngleSin(VxAngleFromUnits(uUnits)) / so;
    }
    Q->x = F(wa * A->x + wb * b[0]);
    Q->y = F(wa * A->y + wb * b[1]);
    Q->z = F(wa * A->z + wb * b[2]);
    Q->w = F(wa * A->w + wb * b[3]);
}

void VxQuatToMatrix34(vx_matrix34* M, const vx_quat* Q)
{
    QuatToRotation(M->m, Q);
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
}

void VxQuatToMatrix4(vx_matrix4* M, const vx_quat* Q)
{
    QuatToRotation(M->m, Q);
    M->m[0][3] = M->m[1][3] = M->m[2][3] = 0.0f;
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
    M->m[3][3] = 1.0f;
}

// Only rows 0 to 2 are read. The result may be the negation of the quaternion that built M.
void VxMatrix34ToQuat(vx_quat* Q, const vx_matrix34* M) { MatrixToQuat(Q, M->m); }

void VxMatrix4ToQuat(vx_quat* Q, const vx_matrix4* M) { MatrixToQuat(Q, M->m); }
