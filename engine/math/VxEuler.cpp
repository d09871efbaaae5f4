/*
 * Converts between three-angle vx_euler values and rotation matrices or quaternions using
 * Shoemake's scheme. Decode turns the order byte into an axis permutation and three flags, which
 * every conversion uses. EulerToColumnMatrix builds the column-vector matrix in double, and the
 * public matrix builders transpose it into the engine's row-vector layout. RowMatrixToEuler reads
 * a row-vector matrix back through a transposing accessor. The from-matrix and from-quaternion
 * paths read E->order, so it must be set before they are called.
 */
#include "engine/math/VxEuler.h"

#include <cmath>
#include <utility>

#include "engine/math/VxAngle.h"

namespace {

using D = double;

// i, j and k are the axis indices (0 x, 1 y, 2 z) in application order. The flags are the order
// byte's parity, repeat and frame bits.
struct Order {
    int i, j, k;
    bool odd, repeat, rotating;
};

// For example, VX_EULER_ZYX_S is 0x02 | 0x04 = 6, which gives axes (2, 1, 0) with odd set and
// repeat and rotating clear.
Order Decode(vx_uint8 order)
{
    // Indexed by the low three bits; 3 and 7 do not occur and fall back
    // to (x, y, z) rather than reading past the axis table.
    static const int kAxes[8][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 1, 2},
                                    {0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {0, 1, 2}};
    const int* axes = kAxes[order & 7];
    return Order{axes[0],
                 axes[1],
                 axes[2],
                 (order & VX_EULER_PARITY_ODD) != 0,
                 (order & VX_EULER_REPEAT) != 0,
                 (order & VX_EULER_ROTATING) != 0};
}

// The angles in radians in the order the frame applies them: a rotating
// frame takes them last to first.
void FrameAngles(const vx_euler* E, const Order& o, D& ti, D& tj, D& th)
{
    ti = VxAngleToRadian(E->a);
    tj = VxAngleToRadian(E->b);
    th = VxAngleToRadian(E->c);
    // A rotating frame is the static frame with the first and last angles exchanged. Only ti and
    // th swap; the middle angle is unaffected.
    if (o.rotating) std::swap(ti, th);
}

// Shoemake's column-vector matrix of the angles, c[row][col].
void EulerToColumnMatrix(D c[3][3], const vx_euler* E)
{
    const Order o = Decode(E->order);
    D ti, tj, th;
    FrameAngles(E, o, ti, tj, th);
    // Odd parity negates all three angles, so one formula covers both handednesses of the axis
    // cycle.
    if (o.odd) {
        ti = -ti;
        tj = -tj;
        th = -th;
    }
    const D ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const D si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const D cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    const int i = o.i, j = o.j, k = o.k;
    // With repeat set, the third rotation is about axis i again, which gives a different element
    // pattern from the three-distinct-axes case.
    if (o.repeat) {
        c[i][i] = cj;
        c[i][j] = sj * si;
        c[i][k] = sj * ci;
        c[j][i] = sj * sh;
        c[j][j] = -cj * ss + cc;
        c[j][k] = -cj * cs - sc;
        c[k][i] = -sj * ch;
        c[k][j] = cj * sc + cs;
        c[k][k] = cj * cc - ss;
    } else {
        c[i][i] = cj * ch;
        c[i][j] = sj * sc - cs;
        c[i][k] = sj * cc + ss;
        c[j][i] = cj * sh;
        c[j][j] = sj * ss + cc;
        c[j][k] = sj * cs - sc;
        c[k][i] = -sj;
        c[k][j] = cj * si;
        c[k][k] = cj * ci;
    }
}

// From an engine (row-vector) rotation m[row][col]; Shoemake's column
// matrix element C[r][c] is m[c][r].
template <typename Matrix>
void RowMatrixToEuler(vx_euler* E, const Matrix& m)
{
    const Order o = Decode(E->order);
    const int i = o.i, j = o.j, k = o.k;
    // C(r, c) reads m[c][r], so the code below can use Shoemake's column-matrix indices unchanged
    // on the engine's row-vector matrices.
    auto C = [&m](int r, int c) { return D(m[c][r]); };
    D ex, ey, ez;
    if (o.repeat) {
        const D sy = std::sqrt(C(i, j) * C(i, j) + C(i, k) * C(i, k));
        // At or below the limit, the first and third rotations act about nearly the same axis and
        // cannot be separated. The combined rotation then goes into ex, and ez is set to 0.
        if (sy > VX_EULER_DEGENERATE_LIMIT) {
            ex = std::atan2(C(i, j), C(i, k));
            ey = std::atan2(sy, C(i, i));
            ez = std::atan2(C(j, i), -C(k, i));
        } else {
            ex = std::atan2(-C(j, k), C(j, j));
            ey = std::atan2(sy, C(i, i));
            ez = 0.0;
        }
    } else {
        const D cy = std::sqrt(C(i, i) * C(i, i) + C(j, i) * C(j, i));
        if (cy > VX_EULER_DEGENERATE_LIMIT) {
            ex = std::atan2(C(k, j), C(k, k));
            ey = std::atan2(-C(k, i), cy);
            ez = std::atan2(C(j, i), C(i, i));
        } else {
            ex = std::atan2(-C(j, k), C(j, j));
            ey = std::atan2(-C(k, i), cy);
            ez = 0.0;
        }
    }
    // The sign flip for parity and the swap for a rotating frame undo Decode's conventions in
    // reverse order. Angles therefore come out in the same a, b, c roles that EulerToColumnMatrix
    // reads.
    if (o.odd) {
        ex = -ex;
        ey = -ey;
        ez = -ez;
    }
    if (o.rotating) {
        const D t = ex;
        ex = ez;
        ez = t;
    }
    // atan2 returns results in [-pi, pi], which VxRadianToAngle truncates and wraps. A result of
    // -pi/2 is stored as 49152.
    E->a = VxRadianToAngle(ex);
    E->b = VxRadianToAngle(ey);
    E->c = VxRadianToAngle(ez);
}

}  // namespace

// c[col][r] transposes the column matrix into the row-vector layout. Row 3, the translation, is
// zeroed so the result is a pure rotation.
void VxEulerToMatrix34(vx_matrix34* M, const vx_euler* E)
{
    D c[3][3];
    EulerToColumnMatrix(c, E);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            M->m[r][col] = static_cast<vx_scalar>(c[col][r]);
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
}

// Same as the 3x4 builder, except that column 3 is also cleared and m[3][3] is set to 1, which
// gives a homogeneous rotation.
void VxEulerToMatrix4(vx_matrix4* M, const vx_euler* E)
{
    D c[3][3];
    EulerToColumnMatrix(c, E);
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            M->m[r][col] = static_cast<vx_scalar>(c[col][r]);
        M->m[r][3] = 0.0f;
    }
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
    M->m[3][3] = 1.0f;
}

void VxMatrix34ToEuler(vx_euler* E, const vx_matrix34* M) { RowMatrixToEuler(E, M->m); }

void VxMatrix4ToEuler(vx_euler* E, const vx_matrix4* M) { RowMatrixToEuler(E, M->m); }

// Works from half angles. Only the middle angle is negated for odd parity, and the j component is
// negated again after the products, as Shoemake's quaternion form requires. Components are written
// to a[] by axis index, so x, y and z land in place for any order.
void VxEulerToQuat(vx_quat* Q, const vx_euler* E)
{
    const Order o = Decode(E->order);
    D ti, tj, th;
    FrameAngles(E, o, ti, tj, th);
    if (o.odd) tj = -tj;
    ti *= 0.5;
    tj *= 0.5;
    th *= 0.5;
    const D ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const D si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const D cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    D a[3], w;
    if (o.repeat) {
        a[o.i] = cj * (cs + sc);
        a[o.j] = sj * (cc + ss);
        a[o.k] = sj * (cs - sc);
        w = cj * (cc - ss);
    } else {
        a[o.i] = cj * sc - sj * cs;
        a[o.j] = cj * ss + sj * cc;
        a[o.k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (o.odd) a[o.j] = -a[o.j];
    Q->x = static_cast<vx_scalar>(a[0]);
    Q->y = static_cast<vx_scalar>(a[1]);
    Q->z = static_cast<vx_scalar>(a[2]);
    Q->w = static_cast<vx_scalar>(w);
}

// Goes through a 3x4 matrix, so the gimbal-lock handling and truncation are those of
// VxMatrix34ToEuler.
void VxQuatToEuler(vx_euler* E, const vx_quat* Q)
{
    vx_matrix34 M;
    VxQuatToMatrix34(&M, Q);
    VxMatrix34ToEuler(E, &M);
}
