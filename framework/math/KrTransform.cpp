/*
 * Holds an affine transform as four rows of three: rows 0 to 2 are the linear part acting on row
 * vectors, and row 3 is the translation added afterwards, so v' = v * M + t. multRight, multLeft
 * and operator* compose in that row-vector order: a * b applies a first. Builders put scale, Euler
 * or quaternion rotation, and translation together in a fixed order, and getEuler, factor and
 * getTransform read them back out. setRotation, setEuler and setScale each read the other parts
 * back from the matrix and rebuild it with setTransform, so only the part they set is replaced.
 * jacobi3 supplies the eigen decomposition that factor needs.
 */
#include "framework/math/KrTransform.h"

#include <cmath>
#include <cstring>

namespace {

// Exact comparisons, used only to skip multiplying by a matrix that would change nothing.
bool isUnitScale(const KrVector3& s) { return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

bool isIdentityRotation(const KrRotation& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

KrTransform translation(const KrVector3& v)
{
    KrTransform t;
    t.makeTranslation(v.x, v.y, v.z);
    return t;
}

KrTransform rotationMatrix(const KrRotation& q)
{
    KrTransform t;
    q.getValue(t);
    return t;
}

// Cyclic Jacobi iteration for a symmetric 3x3 matrix a (destroyed):
// eigenvalues into d, eigenvectors into the columns of v.
void jacobi3(double a[3][3], double d[3], double v[3][3])
{
    // d holds the running eigenvalues; b keeps them as of the last sweep's end, and z gathers the
    // changes made to each diagonal entry during the sweep.
    double b[3], z[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
        b[i] = d[i] = a[i][i];
        z[i] = 0.0;
    }
    // Applies one plane rotation to a pair of entries, written with tau = s / (1 + c) so that
    // small angles lose less to rounding.
    auto rotate = [](double& g0, double& h0, double s, double tau) {
        double g = g0, h = h0;
        g0 = g - s * (h + g * tau);
        h0 = h + s * (g - h * tau);
    };
    // Stops when the off-diagonal sum is exactly zero, or after 50 sweeps with the best values
    // reached by then.
    for (int sweep = 1; sweep <= 50; ++sweep) {
        double sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum == 0.0) return;
        // In the first three sweeps, entries below a fifth of the mean off-diagonal size are left
        // for later, so the large ones are removed first; after that every nonzero entry is
        // rotated.
        double threshold = sweep < 4 ? 0.2 * sum / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                double g = 100.0 * std::fabs(a[p][q]);
                // After four sweeps, an entry too small to change either diagonal entry when
                // scaled by 100 is simply zeroed.
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > threshold) {
                    double h = d[q] - d[p];
                    double t;
                    // t is the tangent of the rotation angle. When a[p][q] is tiny next to the
                    // diagonal gap, t = a[p][q] / h; otherwise the smaller root of t^2 + 2 theta t
                    // - 1 = 0 is taken, which keeps the angle at 45 degrees or less.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        double theta = 0.5 * h / a[p][q];
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    double c = 1.0 / std::sqrt(1.0 + t * t);
                    double s = t * c;
                    double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    // Each rotation moves the diagonal by h in opposite directions, which keeps
                    // the trace the same.
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    // Only the upper triangle is read, so each loop names the pair of entries for
                    // j before p, between p and q, and after q in their upper-triangle positions.
                    for (int j = 0; j < p; ++j)
                        rotate(a[j][p], a[j][q], s, tau);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a[p][j], a[j][q], s, tau);
                    for (int j = q + 1; j < 3; ++j)
                        rotate(a[p][j], a[q][j], s, tau);
                    // Multiplying the same rotation into v collects the eigenvectors in its
                    // columns.
                    for (int j = 0; j < 3; ++j)
                        rotate(v[j][p], v[j][q], s, tau);
                }
            }
        }
        // Refreshing d from b plus the summed changes, rather than keeping the values adjusted
        // step by step, keeps rounding from building up over sweeps.
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0;
        }
    }
}

}  // namespace

// Arguments are given row by row: three rows of the linear part, then the translation row.
KrTransform::KrTransform(KrScalar m00, KrScalar m01, KrScalar m02, KrScalar m10, KrScalar m11, KrScalar m12,
                         KrScalar m20, KrScalar m21, KrScalar m22, KrScalar t0, KrScalar t1, KrScalar t2)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}, {t0, t1, t2}}
{}

// Copies the first three columns of each row; the fourth column of v is dropped.
KrTransform::KrTransform(const float v[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = v[i][j];
}

KrTransform& KrTransform::operator=(const _KrTrans& t)
{
    std::memcpy(m, t.m, sizeof m);
    return *this;
}

// v is read row by row in the same order as the constructor: nine linear entries, then the
// translation.
KrTransform& KrTransform::setValue(const float v[12])
{
    std::memcpy(m, v, sizeof m);
    return *this;
}

void KrTransform::getValue(float v[12]) const { std::memcpy(v, m, sizeof m); }

KrTransform KrTransform::identity()
{
    KrTransform t;
    t.makeIdentity();
    return t;
}

// The translation row becomes all zeros, as i == j never holds for i = 3.
KrTransform& KrTransform::makeIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
    return *this;
}

// Exact comparison over all twelve entries, translation included.
bool KrTransform::isIdentity() const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

// Counts the translation row too, so a zero 3x3 part with a translation is not zero.
bool KrTransform::isZero() const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != 0.0f) return false;
    return true;
}

bool operator==(const KrTransform& a, const KrTransform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.m[i][j] != b.m[i][j]) return false;
    return true;
}

// Checks each entry on its own against tolerance, unlike KrRotation::equals, which sums squares.
bool KrTransform::equals(const KrTransform& t, KrScalar tolerance) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (krAbs(m[i][j] - t.m[i][j]) > tolerance) return false;
    return true;
}

// Expands along row r1, using only the first three columns of the given rows.
KrScalar KrTransform::det3(int r1, int r2, int r3) const
{
    const KrScalar* a = m[r1];
    const KrScalar* b = m[r2];
    const KrScalar* c = m[r3];
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Only the 3x3 part is transposed; the result has a zero translation.
KrTransform KrTransform::transpose() const
{
    KrTransform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = m[j][i];
    t.m[3][0] = t.m[3][1] = t.m[3][2] = 0.0f;
    return t;
}

// Returns *this unchanged for the identity and when the determinant is zero or tiny next to the
// sum of its terms' sizes, since pos - neg is that sum.
KrTransform KrTransform::inverse() const
{
    if (isIdentity()) return *this;

    // The determinant's terms are summed by sign so that its size can be
    // judged against the size of the terms themselves.
    const double terms[6] = {
        double(m[0][0]) * m[1][1] * m[2][2],  double(m[0][1]) * m[1][2] * m[2][0],
        double(m[0][2]) * m[1][0] * m[2][1],  -double(m[0][2]) * m[1][1] * m[2][0],
        -double(m[0][1]) * m[1][0] * m[2][2], -double(m[0][0]) * m[1][2] * m[2][1],
    };
    double pos = 0.0, neg = 0.0;
    for (double t : terms)
        (t >= 0.0 ? pos : neg) += t;
    double det = pos + neg;
    if (det == 0.0 || std::fabs(det / (pos - neg)) < 1e-15) return *this;

    KrTransform r;
    // The adjugate divided by the determinant, worked in double and stored as float. Example:
    // diag(2, 3, 4) has det 24 and gives diag(0.5, 0.3333, 0.25).
    r.m[0][0] = float((double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1]) / det);
    r.m[0][1] = float(-(double(m[0][1]) * m[2][2] - double(m[0][2]) * m[2][1]) / det);
    r.m[0][2] = float((double(m[0][1]) * m[1][2] - double(m[0][2]) * m[1][1]) / det);
    r.m[1][0] = float(-(double(m[1][0]) * m[2][2] - double(m[1][2]) * m[2][0]) / det);
    r.m[1][1] = float((double(m[0][0]) * m[2][2] - double(m[0][2]) * m[2][0]) / det);
    r.m[1][2] = float(-(double(m[0][0]) * m[1][2] - double(m[0][2]) * m[1][0]) / det);
    r.m[2][0] = float((double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0]) / det);
    r.m[2][1] = float(-(double(m[0][0]) * m[2][1] - double(m[0][1]) * m[2][0]) / det);
    r.m[2][2] = float((double(m[0][0]) * m[1][1] - double(m[0][1]) * m[1][0]) / det);
    // The inverse of v * A + t is v * A^-1 - t * A^-1. Example: diag(2, 3, 4) with translation (2,
    // 0, 0) gives a translation of (-1, 0, 0).
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(m[3][0] * r.m[0][j] + m[3][1] * r.m[1][j] + m[3][2] * r.m[2][j]);
    return r;
}

bool KrTransform::factor(KrTransform& r, KrVector3& s, KrTransform& u, KrVector3& t, KrTransform& proj) const
{
    // Translation is copied out and proj is set to the identity before the determinant test, so
    // both are written even when false is returned and r, s and u are left as they were.
    KrTransform a = *this;
    a.m[3][0] = a.m[3][1] = a.m[3][2] = 0.0f;
    getTranslation(t);
    proj.makeIdentity();

    KrScalar d = a.det3();
    // A negative determinant makes all three scales negative, which leaves u with a positive
    // determinant.
    KrScalar sign = d >= 0.0f ? 1.0f : -1.0f;
    if (sign * d < 1e-12f) return false;

    // a * transpose(a) is symmetric with eigenvalues equal to the squared scales. Example: diag(2,
    // 3, 4) gives diag(4, 9, 16), so jacobi3 returns at once, r is the identity, s = (2, 3, 4) and
    // u is the identity.
    KrTransform b = a * a.transpose();
    double sym[3][3], evalues[3], evectors[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sym[i][j] = b.m[i][j];
    jacobi3(sym, evalues, evectors);

    // b = r * diag(evalues) * transpose(r): the eigenvectors stand in the
    // columns of r, which is a proper rotation (a product of Jacobi turns).
    r.makeIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = float(evectors[i][j]);
    for (int i = 0; i < 3; ++i)
        s[i] = sign * float(std::sqrt(evalues[i] > 0.0 ? evalues[i] : 0.0));

    KrTransform inverseScale;
    inverseScale.makeScale(1.0f / s.x, 1.0f / s.y, 1.0f / s.z);
    // Undoes the stretch along the eigenvector axes, leaving the rotation part of a in u.
    u = r * inverseScale * r.transpose() * a;
    return true;
}

KrTransform& KrTransform::multRight(const KrTransform& b)
{
    // The identity shortcuts avoid the multiplication and return an exact copy.
    if (b.isIdentity()) return *this;
    if (isIdentity()) return *this = b;
    KrTransform r;
    // Row 3 picks up b's translation, because the implied fourth column is (0, 0, 0, 1); the
    // result goes into r first because this is still being read.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0f);
    return *this = r;
}

KrTransform& KrTransform::multLeft(const KrTransform& a)
{
    if (a.isIdentity()) return *this;
    if (isIdentity()) return *this = a;
    KrTransform r = a;
    r.multRight(*this);
    return *this = r;
}

KrTransform operator*(const KrTransform& a, const KrTransform& b)
{
    KrTransform r = a;
    r.multRight(b);
    return r;
}

// src is copied first, so dst may be the same object; the translation row is added.
void KrTransform::multVecMatrix(const KrVector3& src, KrVector3& dst) const
{
    KrVector3 v = src;
    for (int j = 0; j < 3; ++j)
        dst[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + m[3][j];
}

// Like multVecMatrix but without the translation, for directions.
void KrTransform::multDirMatrix(const KrVector3& src, KrVector3& dst) const
{
    KrVector3 v = src;
    for (int j = 0; j < 3; ++j)
        dst[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j];
}

// Multiplies the 3x3 part by src as a column vector, which is the transpose's action on row
// vectors; the translation is ignored.
void KrTransform::multMatrixVec(const KrVector3& src, KrVector3& dst) const
{
    KrVector3 v = src;
    for (int i = 0; i < 3; ++i)
        dst[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z;
}

KrTransform& KrTransform::makeTranslation(KrScalar x, KrScalar y, KrScalar z)
{
    makeIdentity();
    return setTranslation(x, y, z);
}

KrTransform& KrTransform::setTranslation(KrScalar x, KrScalar y, KrScalar z)
{
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return *this;
}

// Adds only to row 3, so the offset comes after the linear part whatever it is.
KrTransform& KrTransform::translate(KrScalar x, KrScalar y, KrScalar z)
{
    m[3][0] += x;
    m[3][1] += y;
    m[3][2] += z;
    return *this;
}

KrTransform& KrTransform::makeScale(KrScalar sx, KrScalar sy, KrScalar sz)
{
    makeIdentity();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    return *this;
}

// The length of row i is how far the local axis i is stretched, whatever the rotation.
void KrTransform::getScale(KrVector3& v) const
{
    for (int i = 0; i < 3; ++i)
        v[i] = krSqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
}

// Replaces the whole matrix: getValue writes the rotation and a zero translation.
KrTransform& KrTransform::setRotate(const KrRotation& q)
{
    q.getValue(*this);
    return *this;
}

// multRight makes q act after the current transform.
KrTransform& KrTransform::rotate(const KrRotation& q) { return multRight(rotationMatrix(q)); }

// Keeps the translation and the row lengths as scale; the rotation replaces any old rotation.
KrTransform& KrTransform::setRotation(const KrRotation& q)
{
    KrVector3 t, s;
    getTranslation(t);
    getScale(s);
    return setTransform(t, q, s);
}

void KrTransform::getEuler(KrVector3& e) const
{
    KrScalar r[3][3];
    // Each row is divided by its length to remove scale; an all-zero row is left as it is.
    for (int i = 0; i < 3; ++i) {
        KrScalar len = krSqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int j = 0; j < 3; ++j)
            r[i][j] = len != 0.0f ? m[i][j] / len : m[i][j];
    }
    // Reads the angles in the order rotateEuler builds them, where row 2 is (sin y, -cos y sin x,
    // cos y cos x). Example: a 90-degree turn about z gives e = (0, 0, 90).
    e.y = krAngleToDegrees(krAsin(r[2][0]));
    if (krAbs(r[2][0] - 1.0f) <= 0.001f) {
        // Gimbal lock: x and z turn about the same axis, so all of the turn
        // goes to x, read from the two rows that still carry it.
        e.x = krAngleToDegrees(krAtan2(r[0][1], r[1][1]));
        e.z = 0.0f;
    } else {
        e.x = krAngleToDegrees(krAtan2(-r[2][1], r[2][2]));
        e.z = krAngleToDegrees(krAtan2(-r[1][0], r[0][0]));
    }
    // Negative angles are moved into [0, 360): -90 becomes 270.
    for (int i = 0; i < 3; ++i)
        if (e[i] < 0.0f) e[i] += 360.0f;
}

KrTransform& KrTransform::setEuler(KrScalar ex, KrScalar ey, KrScalar ez)
{
    KrVector3 t, s;
    getTranslation(t);
    getScale(s);
    return setTransform(t, KrVector3(ex, ey, ez), s);
}

KrTransform& KrTransform::setScale(KrScalar sx, KrScalar sy, KrScalar sz)
{
    KrVector3 t, e;
    getTranslation(t);
    // The scale replaces the row lengths, while the angles come from getEuler, so a transform that
    // also had skew is rebuilt without it.
    getEuler(e);
    return setTransform(t, e, KrVector3(sx, sy, sz));
}

KrTransform& KrTransform::rotateEuler(KrScalar ex, KrScalar ey, KrScalar ez)
{
    // Turns about z first, then y, then x on row vectors, and skips any zero angle.
    if (ez != 0.0f) {
        KrScalar a = krDegreesToAngle(ez), s = krSin(a), c = krCos(a);
        multRight(KrTransform(c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0));
    }
    if (ey != 0.0f) {
        KrScalar a = krDegreesToAngle(ey), s = krSin(a), c = krCos(a);
        multRight(KrTransform(c, 0, -s, 0, 1, 0, s, 0, c, 0, 0, 0));
    }
    if (ex != 0.0f) {
        KrScalar a = krDegreesToAngle(ex), s = krSin(a), c = krCos(a);
        multRight(KrTransform(1, 0, 0, 0, c, s, 0, -s, c, 0, 0, 0));
    }
    return *this;
}

KrTransform& KrTransform::setTransform(const KrVector3& t, const KrVector3& euler, const KrVector3& s)
{
    // makeScale resets the translation to zero, so the rotations act on the scale alone before the
    // translation is set: v' = v * S * Rz * Ry * Rx + t.
    makeScale(s.x, s.y, s.z);
    rotateEuler(euler.x, euler.y, euler.z);
    return setTranslation(t.x, t.y, t.z);
}

KrTransform& KrTransform::setTransform(const KrVector3& t, const KrVector3& euler, const KrVector3& s, KrScalar factor)
{
    return setTransform(t, euler, s * factor);
}

KrTransform& KrTransform::setTransform(const KrVector3& t, const KrRotation& r, const KrVector3& s,
                                       const KrRotation& so, const KrVector3& c)
{
    // Each multLeft puts its step before the earlier ones, so a vector goes through -c, the
    // inverse of so, the scale, so, r, c and then t.
    makeIdentity();
    if (!t.isZero()) multLeft(translation(t));
    if (!c.isZero()) multLeft(translation(c));
    if (!isIdentityRotation(r)) multLeft(rotationMatrix(r));
    if (!isUnitScale(s)) {
        bool turned = !isIdentityRotation(so);
        if (turned) multLeft(rotationMatrix(so));
        KrTransform scale;
        multLeft(scale.makeScale(s.x, s.y, s.z));
        if (turned) {
            KrRotation back = so;
            multLeft(rotationMatrix(back.invert()));
        }
    }
    if (!c.isZero()) multLeft(translation(-c));
    return *this;
}

KrTransform& KrTransform::setTransform(const KrVector3& t, const KrRotation& r, const KrVector3& s)
{
    return setTransform(t, r, s, KrRotation::identity(), krZeroVector3);
}

void KrTransform::getTransform(KrVector3& t, KrRotation& r, KrVector3& s, KrRotation& so, const KrVector3& c) const
{
    KrTransform m2 = *this;
    // Moves the pivot c to the origin before factoring, undoing the centring that setTransform
    // adds.
    if (!c.isZero()) m2 = translation(c) * *this * translation(-c);
    KrTransform rot = identity(), u = identity(), proj;
    s = krZeroVector3;
    // If factor returns false, rot and u stay the identity and s stays zero, so r and so come out
    // as the identity.
    m2.factor(rot, s, u, t, proj);
    r.setValue(u);
    so.setValue(rot.transpose());
}

// Scales rows 0 to 2, the local axes, in place and leaves the translation row as it is.
void ScaleMatrixAxes(float m[4][3], KrScalar sx, KrScalar sy, KrScalar sz)
{
    const KrScalar scale[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] *= scale[i];
}
