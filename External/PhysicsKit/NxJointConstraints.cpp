/*
 * Turns joint descriptors into what Bullet solves. Before a step, applyForces stores the step
 * length and applies springs and drives as plain forces; during the solve, getInfo1 has plan
 * measure the joint and list its rows, and getInfo2 writes those same rows out in Bullet's layout.
 * D6 joints may then be projected back after the step. Frames are measured from the actors'
 * current poses each time, so descriptor changes take effect without a rebuild, except in the
 * fully locked joint, which uses Bullet's fixed constraint with frames set at construction.
 * Throughout, body A is slot 0 and a positive row pushes it along the row's axis, and body B
 * against it.
 */
#include "External/PhysicsKit/NxJointConstraints.h"

#include "External/PhysicsKit/NxActor.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const float kPi = 3.14159265f;
const float kInf = SIMD_INFINITY;
const int kJointIterations = 10;

float WrapAngle(float a)
{
    // Gives an angle above -pi and up to pi: 4 becomes 4 - 6.283 = -2.283.
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}

// A limit always corrects its position; hardness only softens it (a
// hardness of 0 must not let the limit drift).
float LimitStiffness(float hardness)
{
    // Maps hardness 0 to 0.2, 0.5 to 0.6 and 1 to 1; values outside 0 to 1 are clamped first.
    return 0.2f + 0.8f * std::min(1.0f, std::max(0.0f, hardness));
}

btVector3 Column(const btMatrix3x3& m, int i)
{
    return m.getColumn(i);
}

// One row of a constraint: a linear row along n at the two anchors, or an
// angular row about n. Its target velocity is erp x fps x posError +
// velTarget; its impulse stays within [lo, hi] x dt (forces).
struct Row
{
    bool angular = false;
    // The arms run from each body's centre of mass to its anchor and are used by linear rows
    // alone.
    btVector3 n, rA, rB;
    // How far A still has to move along n relative to B; a negative value asks for movement
    // against n.
    float posError = 0.0f;
    float erpScale = 1.0f;
    float velTarget = 0.0f;
    // Unbounded by default, which makes an equality row; setting one side to 0 makes a row that
    // can push one way and never pull back.
    float lo = -kInf, hi = kInf;
};

Row LinearRow(const btVector3& n, const btVector3& rA, const btVector3& rB, float posError, float lo = -kInf, float hi = kInf)
{
    Row r;
    r.n = n;
    r.rA = rA;
    r.rB = rB;
    r.posError = posError;
    r.lo = lo;
    r.hi = hi;
    return r;
}

Row AngularRow(const btVector3& n, float posError, float lo = -kInf, float hi = kInf)
{
    Row r;
    r.angular = true;
    r.n = n;
    r.posError = posError;
    r.lo = lo;
    r.hi = hi;
    return r;
}

// A one-sided limit on a coordinate x (value, its rate): pushes up at the low
// bound, down at the high one; restitution turns an approach around. A bound
// that the step would cross is engaged ahead (the rate may only close the
// gap), so nothing passes a limit by a step's motion.
void AddLimitRows(std::vector<Row>& rows, const Row& base, float x, float rate, float low, float high, float restitutionLow,
                  float restitutionHigh, float hardness, float dt)
{
    // Tests where the coordinate will be after this step. With low 0, x 0.1, rate -12 and a step
    // of 1/60 it would reach -0.1, so the row is added. An infinite bound is not reached and adds
    // nothing.
    if (x + rate * dt <= low)
    {
        Row r = base;
        // The impulse may push up and not down, so the limit never holds back a motion away from
        // it.
        r.lo = 0.0f;
        r.hi = kInf;
        if (x > low)
            r.velTarget = (low - x) / dt;
        else
        {
            // At or past the bound: the overrun is corrected and an inward approach is turned
            // around. A rate of -2 with restitution 0.5 gives a target of +1; a body already on
            // its way out gets no bounce.
            r.posError = low - x;
            r.erpScale = hardness;
            r.velTarget = rate < 0.0f ? -restitutionLow * rate : 0.0f;
        }
        rows.push_back(r);
    }
    // Not an else: with equal bounds both rows can be added, and together they hold the coordinate
    // from both sides.
    if (x + rate * dt >= high)
    {
        Row r = base;
        r.lo = -kInf;
        r.hi = 0.0f;
        if (x < high)
            r.velTarget = (high - x) / dt;
        else
        {
            r.posError = high - x;
            r.erpScale = hardness;
            r.velTarget = rate > 0.0f ? -restitutionHigh * rate : 0.0f;
        }
        rows.push_back(r);
    }
}

// The common part of the kit's own constraints: rows planned in getInfo1,
// written in getInfo2.
class RowConstraint : public btTypedConstraint, public NxKitJointConstraint
{
public:
    // The class holds Bullet vector types that may need 16-byte alignment, which this allocator
    // provides on new.
    BT_DECLARE_ALIGNED_ALLOCATOR();
    explicit RowConstraint(NxJoint& joint)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, NxKitSlotBody(joint.desc(), 0), NxKitSlotBody(joint.desc(), 1))
        , m_Joint(joint)
    {
        // A joint of a light body converges slowly in Bullet's iterative
        // solver: the scene's four iterations let a pendulum lag.
        setOverrideNumSolverIterations(kJointIterations);
    }
    btTypedConstraint& bullet() override { return *this; }

    void getInfo1(btConstraintInfo1* info) override
    {
        // Measured afresh for each solve. The rows stay in m_Rows because getInfo2 must write
        // exactly as many as are announced here; none at all is fine and leaves the joint idle for
        // this step.
        m_Rows.clear();
        plan(m_Rows);
        info->m_numConstraintRows = int(m_Rows.size());
        info->nub = 0;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        const float dt = info->fps > 0.0f ? 1.0f / info->fps : 0.0f;
        for (size_t i = 0; i < m_Rows.size(); ++i)
        {
            const Row& row = m_Rows[i];
            // Bullet interleaves the rows of its arrays; rowskip is the distance in floats from
            // one row to the next.
            const int s = int(i) * info->rowskip;
            btVector3 a1 = row.n, a2 = -row.n;
            // An angular row acts on the spins alone and writes no linear part; its axes stay n
            // and -n.
            if (!row.angular)
            {
                for (int k = 0; k < 3; ++k)
                {
                    info->m_J1linearAxis[s + k] = row.n[k];
                    if (info->m_J2linearAxis != nullptr)
                        info->m_J2linearAxis[s + k] = -row.n[k];
                }
                // A spin w moves the anchor along n at w . (r x n), so the cross product is the
                // angular part of the row.
                a1 = row.rA.cross(row.n);
                a2 = -row.rB.cross(row.n);
            }
            for (int k = 0; k < 3; ++k)
            {
                info->m_J1angularAxis[s + k] = a1[k];
                if (info->m_J2angularAxis != nullptr)
                    info->m_J2angularAxis[s + k] = a2[k];
            }
            // At 60 steps per second with an erp of 0.2, an error of 0.01 asks for 60 x 0.2 x 0.01
            // = 0.12 per second, added to the row's own target.
            info->m_constraintError[s] = info->fps * info->erp * row.erpScale * row.posError + row.velTarget;
            // Rows carry forces and Bullet takes impulses, so 100 at a step of 1/60 becomes 1.67.
            // The infinite marker is passed on unscaled so that it still means no bound.
            info->m_lowerLimit[s] = row.lo == -kInf ? -kInf : row.lo * dt;
            info->m_upperLimit[s] = row.hi == kInf ? kInf : row.hi * dt;
        }
    }

    // Bullet requires these two; the joint is tuned through its descriptor instead.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

protected:
    virtual void plan(std::vector<Row>& rows) = 0;

    btVector3 comA() const { return m_rbA.getCenterOfMassPosition(); }
    btVector3 comB() const { return m_rbB.getCenterOfMassPosition(); }
    btVector3 relativeAngularVelocity() const { return m_rbA.getAngularVelocity() - m_rbB.getAngularVelocity(); }
    btVector3 pointVelocity(const btRigidBody& body, const btVector3& p) const
    {
        // Velocity of a world point carried by the body: its linear velocity plus the part its
        // spin adds at that distance from the centre of mass.
        return body.getLinearVelocity() + body.getAngularVelocity().cross(p - body.getCenterOfMassPosition());
    }
    // Forces between the two anchors (a at slot 0's anchor, the opposite at slot 1's).
    void applyPairForce(const btVector3& force, const btVector3& anchorA, const btVector3& anchorB)
    {
        // A body without inverse mass is not to be moved, and it may be the fixed body shared by
        // all empty slots, so no force is gathered on it.
        if (m_rbA.getInvMass() > 0.0f)
            m_rbA.applyForce(force, anchorA - comA());
        if (m_rbB.getInvMass() > 0.0f)
            m_rbB.applyForce(-force, anchorB - comB());
    }
    void applyPairTorque(const btVector3& torque)
    {
        if (m_rbA.getInvMass() > 0.0f)
            m_rbA.applyTorque(torque);
        if (m_rbB.getInvMass() > 0.0f)
            m_rbB.applyTorque(-torque);
    }
    // Three rows holding the anchors together.
    void pointRows(std::vector<Row>& rows, const NxKitJointFrame& a, const NxKitJointFrame& b)
    {
        const btVector3 rA = a.anchor - comA(), rB = b.anchor - comB();
        // From A to B, matching the sign of a row: with B's anchor 0.1 further along x, the x row
        // pushes A by +0.1 and B the other way.
        const btVector3 error = b.anchor - a.anchor;
        for (int i = 0; i < 3; ++i)
        {
            btVector3 n(0, 0, 0);
            n[i] = 1.0f;
            rows.push_back(LinearRow(n, rA, rB, error[i]));
        }
    }

    // The joint owns this constraint and outlives it; its descriptor is read through this
    // reference at every step.
    NxJoint& m_Joint;
    std::vector<Row> m_Rows;
    float m_Dt = 1.0f / 60.0f; // of the step being solved
};

// ---- Revolute -----------------------------------------------------------------

class RevoluteConstraint : public RowConstraint
{
public:
    using RowConstraint::RowConstraint;

    void applyForces(float dt) override
    {
        // Stored before the early return, because plan needs the step length for the limit even
        // when there is no spring.
        m_Dt = dt;
        NxRevoluteJoint& joint = static_cast<NxRevoluteJoint&>(m_Joint);
        const NxRevoluteJointDesc& d = joint.revolute();
        // Has to run each step, spring or not, or the turns would be lost once the joint moves
        // more than half a turn between calls.
        joint.trackAngle();
        if ((d.flags & NX_RJF_SPRING_ENABLED) == 0)
            return;
        const btVector3 axis = Column(NxKitSlotFrame(d, 0).basis, 0);
        const float angle = joint.getAngle();
        const float rate = relativeAngularVelocity().dot(axis);
        // A spring of 10 towards 0 at angle 0.5, with a damper of 1 and a rate of 2, gives 10 x
        // -0.5 - 1 x 2 = -7, turning slot 0 back.
        const float torque = d.spring.spring * (d.spring.targetValue - angle) - d.spring.damper * rate;
        applyPairTorque(axis * torque);
    }

protected:
    void plan(std::vector<Row>& rows) override
    {
        const NxRevoluteJoint& joint = static_cast<const NxRevoluteJoint&>(m_Joint);
        const NxRevoluteJointDesc& d = joint.revolute();
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        pointRows(rows, a, b);
        const btVector3 axA = Column(a.basis, 0), axB = Column(b.basis, 0);
        btVector3 p, q;
        // Two directions square to the axis: blocking rotation about both leaves the turn about
        // the axis as the one free motion.
        btPlaneSpace1(axA, p, q);
        // The rotation that brings slot 0's axis onto slot 1's, as long as the sine of the angle
        // between them; its parts along p and q are the errors of the two rows.
        const btVector3 u = axA.cross(axB);
        rows.push_back(AngularRow(p, u.dot(p)));
        rows.push_back(AngularRow(q, u.dot(q)));

        const float angle = joint.getAngle();
        const float rate = relativeAngularVelocity().dot(axA);
        // The motor before the limit: the row solved last wins a conflict.
        if (d.flags & NX_RJF_MOTOR_ENABLED)
        {
            // A pure velocity row, without position error; the maximum force bounds how hard it
            // may drive or brake.
            Row r = AngularRow(axA, 0.0f);
            const float force = std::max(0.0f, d.motor.maxForce);
            r.velTarget = d.motor.velTarget;
            r.lo = -force;
            r.hi = force;
            if (d.motor.freeSpin)
                (d.motor.velTarget >= 0.0f ? r.lo : r.hi) = 0.0f;
            rows.push_back(r);
        }
        // The angle is the tracked one, so a range wider than a turn works. Both hardnesses are
        // averaged: 1 and 0 give 0.5, a stiffness of 0.6.
        if (d.flags & NX_RJF_LIMIT_ENABLED)
            AddLimitRows(rows, AngularRow(axA, 0.0f), angle, rate, d.limit.low.value, d.limit.high.value, d.limit.low.restitution,
                         d.limit.high.restitution, LimitStiffness(0.5f * (d.limit.low.hardness + d.limit.high.hardness)), m_Dt);
    }
};

// ---- Distance -----------------------------------------------------------------

class DistanceConstraint : public RowConstraint
{
public:
    using RowConstraint::RowConstraint;

    void applyForces(float dt) override
    {
        m_Dt = dt;
        const NxDistanceJointDesc& d = static_cast<const NxDistanceJointDesc&>(m_Joint.desc());
        // A hard joint is left to the rows of plan; a soft one is handled here, and plan then adds
        // none, so the two never act together.
        if (!soft(d))
            return;
        btVector3 n;
        float length, bound;
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        if (!outside(d, a, b, n, length, bound))
            return;
        const float rate = (pointVelocity(m_rbB, b.anchor) - pointVelocity(m_rbA, a.anchor)).dot(n);
        // Stretched to 2.5 with a maximum of 2 and a spring of 100, the force is +50 and draws
        // slot 0 towards slot 1; below the minimum it turns negative and drives them apart. The
        // damper acts just while out of range.
        const float force = d.spring.spring * (length - bound) + d.spring.damper * rate;
        applyPairForce(n * force, a.anchor, b.anchor);
    }

protected:
    // The spring flag with a stiffness of 0 counts as hard; otherwise nothing would hold the
    // range.
    static bool soft(const NxDistanceJointDesc& d) { return (d.flags & NX_DJF_SPRING_ENABLED) != 0 && d.spring.spring > 0.0f; }

    // Whether the anchors are out of range; n points from slot 0 to slot 1.
    static bool outside(const NxDistanceJointDesc& d, const NxKitJointFrame& a, const NxKitJointFrame& b, btVector3& n, float& length,
                        float& bound)
    {
        const btVector3 delta = b.anchor - a.anchor;
        length = delta.length();
        // Anchors that coincide have no direction between them, so the x axis stands in and
        // nothing is divided by zero.
        n = length > 1e-6f ? delta / length : btVector3(1, 0, 0);
        // The bound is set just when the result is true; callers must not read it otherwise.
        if ((d.flags & NX_DJF_MAX_DISTANCE_ENABLED) && length > d.maxDistance)
        {
            bound = d.maxDistance;
            return true;
        }
        if ((d.flags & NX_DJF_MIN_DISTANCE_ENABLED) && length < d.minDistance)
        {
            bound = d.minDistance;
            return true;
        }
        return false;
    }

    void plan(std::vector<Row>& rows) override
    {
        const NxDistanceJointDesc& d = static_cast<const NxDistanceJointDesc&>(m_Joint.desc());
        if (soft(d))
            return;
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        const btVector3 delta = b.anchor - a.anchor;
        const float length = delta.length();
        const btVector3 n = length > 1e-6f ? delta / length : btVector3(1, 0, 0);
        const float rate = (pointVelocity(m_rbB, b.anchor) - pointVelocity(m_rbA, a.anchor)).dot(n);
        // A disabled side becomes infinite, which AddLimitRows never reaches.
        const float low = (d.flags & NX_DJF_MIN_DISTANCE_ENABLED) ? d.minDistance : -kInf;
        const float high = (d.flags & NX_DJF_MAX_DISTANCE_ENABLED) ? d.maxDistance : kInf;
        // The row along -n moves the length: slot 0 towards slot 1 shortens it.
        AddLimitRows(rows, LinearRow(-n, a.anchor - comA(), b.anchor - comB(), 0.0f), length, rate, low, high, 0.0f, 0.0f, 1.0f, m_Dt);
    }
};

// ---- Six degrees of freedom ----------------------------------------------------

// Slot 0's frame against slot 1's, in slot 1's joint frame: the offset of the
// anchors, the twist about x and the swing (its angle and unit axis in y-z).
struct D6State
{
    btVector3 offset;
    // Slot 0's rotation seen from slot 1, kept with w at or above 0.
    btQuaternion relative;
    float twist = 0.0f;
    float swingAngle = 0.0f;
    btVector3 swingAxis{0, 1, 0};
    // The swing angle times its axis, split over y and z: 0.5 about (0, 0.6, 0.8) gives 0.3 and
    // 0.4.
    float swing1 = 0.0f, swing2 = 0.0f;
};

D6State MeasureD6(const NxKitJointFrame& a, const NxKitJointFrame& b)
{
    D6State s;
    s.offset = b.basis.transpose() * (a.anchor - b.anchor);
    btQuaternion qa, qb;
    a.basis.getRotation(qa);
    b.basis.getRotation(qb);
    btQuaternion rel = qb.inverse() * qa;
    // A quaternion and its negative are the same rotation; taking the one with w above 0 measures
    // the short way round.
    if (rel.w() < 0.0f)
        rel = btQuaternion(-rel.x(), -rel.y(), -rel.z(), -rel.w());
    s.relative = rel;
    // The x and w parts alone, normalised, are the twist. Both vanish at a swing of half a turn,
    // where the twist is undefined and taken as none.
    const float tl = std::sqrt(rel.x() * rel.x() + rel.w() * rel.w());
    const btQuaternion twist = tl > 1e-9f ? btQuaternion(rel.x() / tl, 0, 0, rel.w() / tl) : btQuaternion(0, 0, 0, 1);
    s.twist = WrapAngle(2.0f * std::atan2(twist.x(), twist.w()));
    // The rotation is twist first, then swing, so removing the twist on the right leaves a turn
    // whose axis lies in the y-z plane.
    const btQuaternion swing = rel * twist.inverse();
    const float sv = std::sqrt(swing.y() * swing.y() + swing.z() * swing.z());
    s.swingAngle = 2.0f * std::atan2(sv, std::fabs(swing.w()));
    // Almost no swing has no usable axis; the default one stays, with an angle near 0.
    if (sv > 1e-9f)
    {
        const float sign = swing.w() < 0.0f ? -1.0f : 1.0f;
        s.swingAxis = btVector3(0, sign * swing.y() / sv, sign * swing.z() / sv);
    }
    s.swing1 = s.swingAngle * s.swingAxis.y();
    s.swing2 = s.swingAngle * s.swingAxis.z();
    return s;
}

// A limited swing of almost no range holds like a locked one.
int EffectiveMotion(int motion, float limit)
{
    // It also keeps a range of 0 out of the cone in plan, which divides by both limits.
    return motion == NX_D6JOINT_MOTION_LIMITED && limit < 1e-3f ? NX_D6JOINT_MOTION_LOCKED : motion;
}

btVector3 ClampLength(const btVector3& v, float limit)
{
    const float l = v.length();
    // Shortens the vector as a whole, so its direction is kept.
    return l > limit && l > 0.0f ? v * (limit / l) : v;
}

// Drives act as forces in applyForces, locks and limits as rows in plan, and project removes drift
// that the solver left behind.
class D6Constraint : public RowConstraint
{
public:
    using RowConstraint::RowConstraint;

    void applyForces(float dt) override
    {
        m_Dt = dt;
        const NxD6JointDesc& d = static_cast<const NxD6JointDesc&>(m_Joint.desc());
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        const D6State s = MeasureD6(a, b);
        // Linear drives along slot 1's axes.
        const NxJointDriveDesc* linear[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
        // Slot 0's anchor velocity against slot 1's, in slot 1's axes like the measured offset, so
        // each drive can compare single components.
        const btVector3 relVel = b.basis.transpose() * (pointVelocity(m_rbA, a.anchor) - pointVelocity(m_rbB, b.anchor));
        for (int i = 0; i < 3; ++i)
        {
            const NxJointDriveDesc& drive = *linear[i];
            if (drive.driveType == 0)
                continue;
            float f = 0.0f;
            if (drive.driveType & NX_D6JOINT_DRIVE_POSITION)
                f += drive.spring * (ToBt(d.drivePosition)[i] - s.offset[i]);
            if (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY)
                f += drive.damping * (ToBt(d.driveLinearVelocity)[i] - relVel[i]);
            // Each linear axis is limited by itself, after position and velocity parts are added:
            // a spring of 50 with target 1 and offset 0.8 asks for 10, and a limit of 6 leaves 6.
            f = std::max(-drive.forceLimit, std::min(drive.forceLimit, f));
            applyPairForce(Column(b.basis, i) * f, a.anchor, b.anchor);
        }
        // Angular drives: slerp, or twist about x and swing about y-z.
        btQuaternion error = ToBt(d.driveOrientation) * s.relative.inverse();
        // Picks the short way, so a drive never turns the body more than half a turn to reach its
        // target.
        if (error.w() < 0.0f)
            error = btQuaternion(-error.x(), -error.y(), -error.z(), -error.w());
        // Rounding can lift w just above 1, where acos gives NaN. A w of 0.924 stands for a turn
        // of about 0.785, or 45 degrees.
        const float angle = 2.0f * std::acos(std::min(1.0f, error.w()));
        const btVector3 ev(error.x(), error.y(), error.z());
        const btVector3 rotationError = ev.length() > 1e-9f ? ev.normalized() * angle : btVector3(0, 0, 0);
        const btVector3 relAngular = b.basis.transpose() * relativeAngularVelocity();
        const btVector3 velocityError = ToBt(d.driveAngularVelocity) - relAngular;
        btVector3 torque(0, 0, 0);
        // The mask picks the axes a drive works on. The limit holds for the length of its torque,
        // so a swing drive shares one limit between y and z.
        auto drive = [&](const NxJointDriveDesc& dr, const btVector3& mask) {
            if (dr.driveType == 0)
                return;
            btVector3 t(0, 0, 0);
            if (dr.driveType & NX_D6JOINT_DRIVE_POSITION)
                t += dr.spring * rotationError * mask;
            if (dr.driveType & NX_D6JOINT_DRIVE_VELOCITY)
                t += dr.damping * velocityError * mask;
            torque += ClampLength(t, dr.forceLimit);
        };
        // The slerp drive replaces the twist and swing drives; they are never added together.
        if (d.flags & NX_D6JOINT_SLERP_DRIVE)
            drive(d.slerpDrive, btVector3(1, 1, 1));
        else
        {
            drive(d.twistDrive, btVector3(1, 0, 0));
            drive(d.swingDrive, btVector3(0, 1, 1));
        }
        // The torque was built in slot 1's frame and is turned to the world here.
        if (!torque.fuzzyZero())
            applyPairTorque(b.basis * torque);
    }

    void project() override
    {
        const NxD6JointDesc& d = static_cast<const NxD6JointDesc&>(m_Joint.desc());
        // Body 0 alone is moved, so a body 0 without mass rules projection out; every mode other
        // than none is treated alike.
        if (d.projectionMode == NX_JPM_NONE || m_rbA.getInvMass() <= 0.0f)
            return;
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        const D6State s = MeasureD6(a, b);
        btTransform t = m_rbA.getWorldTransform();
        bool moved = false;
        const int motions[3] = {d.xMotion, d.yMotion, d.zMotion};
        btVector3 error(0, 0, 0);
        // Free and limited axes may be off on purpose, so locked ones alone count as error.
        for (int i = 0; i < 3; ++i)
            if (motions[i] == NX_D6JOINT_MOTION_LOCKED)
                error[i] = s.offset[i];
        if (error.length() > d.projectionDistance)
        {
            // Beyond the tolerance the whole error is taken back, not just the excess: with 0.1
            // allowed, an error of 0.12 moves the body by 0.12.
            t.setOrigin(t.getOrigin() - b.basis * error);
            moved = true;
        }
        const bool angularLocked = d.twistMotion == NX_D6JOINT_MOTION_LOCKED && d.swing1Motion == NX_D6JOINT_MOTION_LOCKED &&
                                   d.swing2Motion == NX_D6JOINT_MOTION_LOCKED;
        // The absolute value gives the smaller of the two ways round, and the cap keeps acos
        // within its domain.
        const float relAngle = 2.0f * std::acos(std::min(1.0f, std::fabs(s.relative.w())));
        if (angularLocked && relAngle > d.projectionAngle)
        {
            // Turn body 0 about its anchor by the inverse of the relative rotation.
            btQuaternion qb;
            b.basis.getRotation(qb);
            // The inverse of the relative rotation is known in slot 1's frame; wrapping it in qb
            // expresses it in the world. Applied to slot 0's frame it leaves exactly slot 1's
            // orientation.
            const btQuaternion turn = qb * s.relative.inverse() * qb.inverse();
            // The anchor was measured before the shift above, so the same shift is taken off;
            // turning about the old point would pull the anchors apart again.
            const btVector3 anchor = a.anchor - (moved ? b.basis * error : btVector3(0, 0, 0));
            t.setOrigin(anchor + quatRotate(turn, t.getOrigin() - anchor));
            t.setRotation(turn * t.getRotation());
            moved = true;
        }
        if (moved)
        {
            m_rbA.setWorldTransform(t);
            // The motion state has to carry the corrected pose as well, or its readers would still
            // see the one before projection.
            if (m_rbA.getMotionState() != nullptr)
                m_rbA.getMotionState()->setWorldTransform(t);
        }
    }

protected:
    void plan(std::vector<Row>& rows) override
    {
        const NxD6JointDesc& d = static_cast<const NxD6JointDesc&>(m_Joint.desc());
        const NxKitJointFrame a = NxKitSlotFrame(d, 0), b = NxKitSlotFrame(d, 1);
        const D6State s = MeasureD6(a, b);
        const btVector3 rA = a.anchor - comA(), rB = b.anchor - comB();

        // Linear: locked axes hold; limited axes share one radius.
        const int motions[3] = {d.xMotion, d.yMotion, d.zMotion};
        btVector3 limited(0, 0, 0);
        bool anyLimited = false;
        for (int i = 0; i < 3; ++i)
        {
            const btVector3 n = Column(b.basis, i);
            // The offset is A minus B, so its negative is the way A has to go.
            if (motions[i] == NX_D6JOINT_MOTION_LOCKED)
                rows.push_back(LinearRow(n, rA, rB, -s.offset[i]));
            else if (motions[i] == NX_D6JOINT_MOTION_LIMITED)
            {
                limited[i] = s.offset[i];
                anyLimited = true;
            }
        }
        const float radius = limited.length();
        // Offsets of 0.3 and 0.4 make a radius of 0.5; with a limit of 0.45 the row asks for -0.05
        // along (0.6, 0.8). Unlike AddLimitRows, this waits until the limit is passed.
        if (anyLimited && radius > d.linearLimit.value)
        {
            const btVector3 n = b.basis * (limited / std::max(radius, 1e-9f));
            // With an upper bound of 0 the row can draw the anchor inwards and never holds it
            // outside.
            Row r = LinearRow(n, rA, rB, d.linearLimit.value - radius, -kInf, 0.0f);
            const float rate = (pointVelocity(m_rbA, a.anchor) - pointVelocity(m_rbB, b.anchor)).dot(n);
            if (rate > 0.0f)
                r.velTarget = -d.linearLimit.restitution * rate;
            rows.push_back(r);
        }

        // Twist about slot 0's axis.
        const btVector3 twistAxis = Column(a.basis, 0);
        const float twistRate = relativeAngularVelocity().dot(twistAxis);
        // A free twist matches neither case and adds no row.
        if (d.twistMotion == NX_D6JOINT_MOTION_LOCKED)
            rows.push_back(AngularRow(twistAxis, -s.twist));
        else if (d.twistMotion == NX_D6JOINT_MOTION_LIMITED)
            AddLimitRows(rows, AngularRow(twistAxis, 0.0f), s.twist, twistRate, d.twistLimit.low.value, d.twistLimit.high.value,
                         d.twistLimit.low.restitution, d.twistLimit.high.restitution, 1.0f, m_Dt);

        // Swing about slot 1's y (swing 1) and z (swing 2): locked, one-axis
        // limits, or the elliptical cone of both limits.
        const int m1 = EffectiveMotion(d.swing1Motion, d.swing1Limit.value);
        const int m2 = EffectiveMotion(d.swing2Motion, d.swing2Limit.value);
        const btVector3 y = Column(b.basis, 1), z = Column(b.basis, 2);
        // A lock on one swing axis is independent of the other, which may be limited or free.
        if (m1 == NX_D6JOINT_MOTION_LOCKED)
            rows.push_back(AngularRow(y, -s.swing1));
        if (m2 == NX_D6JOINT_MOTION_LOCKED)
            rows.push_back(AngularRow(z, -s.swing2));
        if (m1 == NX_D6JOINT_MOTION_LIMITED && m2 == NX_D6JOINT_MOTION_LIMITED)
        {
            const float l1 = d.swing1Limit.value, l2 = d.swing2Limit.value;
            // Above 1 is outside the ellipse. Limits 0.5 and 1 with swings 0.4 and 0.8 give 0.64 +
            // 0.64 = 1.28, though neither limit is passed by itself.
            const float e = (s.swing1 / l1) * (s.swing1 / l1) + (s.swing2 / l2) * (s.swing2 / l2);
            if (e > 1.0f)
            {
                const float ay = s.swingAxis.y() / l1, az = s.swingAxis.z() / l2;
                // The ellipse's radius in the direction of the present swing. In that example the
                // swing is 0.894 and the bound 0.791, so the row turns back by 0.103 about the
                // swing axis.
                const float bound = 1.0f / std::sqrt(ay * ay + az * az);
                const btVector3 axis = b.basis * s.swingAxis;
                Row r = AngularRow(axis, bound - s.swingAngle, -kInf, 0.0f);
                const float rate = relativeAngularVelocity().dot(axis);
                if (rate > 0.0f)
                    r.velTarget = -0.5f * (d.swing1Limit.restitution + d.swing2Limit.restitution) * rate;
                rows.push_back(r);
            }
        }
        else
        {
            // At most one axis is limited here, the other being locked or free, so each range is a
            // plain one from -value to +value.
            const float rates[2] = {relativeAngularVelocity().dot(y), relativeAngularVelocity().dot(z)};
            if (m1 == NX_D6JOINT_MOTION_LIMITED)
                AddLimitRows(rows, AngularRow(y, 0.0f), s.swing1, rates[0], -d.swing1Limit.value, d.swing1Limit.value,
                             d.swing1Limit.restitution, d.swing1Limit.restitution, 1.0f, m_Dt);
            if (m2 == NX_D6JOINT_MOTION_LIMITED)
                AddLimitRows(rows, AngularRow(z, 0.0f), s.swing2, rates[1], -d.swing2Limit.value, d.swing2Limit.value,
                             d.swing2Limit.restitution, d.swing2Limit.restitution, 1.0f, m_Dt);
        }
    }
};

// ---- Fixed ---------------------------------------------------------------------

class FixedConstraint : public NxKitJointConstraint
{
public:
    explicit FixedConstraint(NxJoint& joint)
    {
        const NxJointDesc& d = joint.desc();
        btRigidBody& a = NxKitSlotBody(d, 0);
        btRigidBody& b = NxKitSlotBody(d, 1);
        const NxKitJointFrame fa = NxKitSlotFrame(d, 0), fb = NxKitSlotFrame(d, 1);
        // The joint frame in the space of the body's centre of mass, as Bullet wants it. It is
        // fixed from here on, so a changed anchor or axis needs a new constraint.
        const btTransform frameA = a.getCenterOfMassTransform().inverse() * btTransform(fa.basis, fa.anchor);
        const btTransform frameB = b.getCenterOfMassTransform().inverse() * btTransform(fb.basis, fb.anchor);
        m_Constraint = new btFixedConstraint(a, b, frameA, frameB);
    }
    // Bullet's world must have let go of the constraint by now; NxJoint::removeConstraint sees to
    // that order.
    ~FixedConstraint() override { delete m_Constraint; }
    btTypedConstraint& bullet() override { return *m_Constraint; }

private:
    btFixedConstraint* m_Constraint;
};
} // namespace

btRigidBody& NxKitSlotBody(const NxJointDesc& desc, int slot)
{
    NxActor* actor = desc.actor[slot];
    // An empty slot and an actor without a Bullet body both get Bullet's shared fixed body, which
    // has no mass.
    return actor != nullptr && actor->bulletBody() != nullptr ? *actor->bulletBody() : btTypedConstraint::getFixedBody();
}

NxKitJointFrame NxKitSlotFrame(const NxJointDesc& desc, int slot)
{
    // For an empty slot the identity stays, so its anchor and axes are read as world values.
    btTransform t = btTransform::getIdentity();
    if (desc.actor[slot] != nullptr)
        t = ToBt(desc.actor[slot]->getGlobalPose());
    btVector3 x = t.getBasis() * ToBt(desc.localAxis[slot]);
    btVector3 y = t.getBasis() * ToBt(desc.localNormal[slot]);
    x = x.length2() > 1e-12f ? x.normalized() : btVector3(1, 0, 0);
    // Takes out the part of the normal along the axis, since the two need not be square: axis (1,
    // 0, 0) and normal (0.5, 1, 0) leave (0, 1, 0).
    y -= x * x.dot(y);
    // A normal parallel to the axis leaves nothing, so any direction square to the axis is used.
    if (y.length2() < 1e-12f)
    {
        btVector3 q;
        btPlaneSpace1(x, y, q);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    NxKitJointFrame f;
    f.anchor = t * ToBt(desc.localAnchor[slot]);
    // setValue takes rows, so x, y and z are spread out to become the columns that the callers
    // read.
    f.basis.setValue(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return f;
}

float NxKitRevoluteRawAngle(const NxJointDesc& desc)
{
    const NxKitJointFrame a = NxKitSlotFrame(desc, 0), b = NxKitSlotFrame(desc, 1);
    const btVector3 axis = Column(a.basis, 0), nA = Column(a.basis, 1), nB = Column(b.basis, 1);
    // Sine and cosine of the turn from slot 1's normal to slot 0's, about slot 0's axis. A quarter
    // turn gives atan2(1, 0) = 1.571. The result stays within one turn; NxRevoluteJoint::getAngle
    // adds the turns before it.
    return std::atan2(nB.cross(nA).dot(axis), nB.dot(nA));
}

// The caller owns the result and adds it to the world; an unknown type gives null. The choice
// depends on allLocked, so a change there needs a rebuild.
NxKitJointConstraint* NxKitMakeConstraint(NxJoint& joint)
{
    switch (joint.getType())
    {
    case NX_JOINT_REVOLUTE: return new RevoluteConstraint(joint);
    case NX_JOINT_DISTANCE: return new DistanceConstraint(joint);
    case NX_JOINT_D6:
        if (static_cast<const NxD6JointDesc&>(joint.desc()).allLocked())
            return new FixedConstraint(joint);
        return new D6Constraint(joint);
    }
    return nullptr;
}
