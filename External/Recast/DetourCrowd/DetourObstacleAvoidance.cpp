/*
 * Picks a velocity by scoring candidates on shrinking discs. Circles and segments are added first;
 * sampling then prepares their derived data, builds one pattern of offsets and scores the
 * candidates within the speed limit. The best of one pass becomes the centre of the next, which is
 * half as wide. Obstacles stay in the query until reset, so without it they carry over into the
 * next agent's scoring.
 */
#include "External/Recast/DetourCrowd/DetourObstacleAvoidance.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace
{
const float kPi = 3.14159265f;

float Dot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}

float Length2D(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}
} // namespace

void dtResetObstacleAvoidanceParams(dtObstacleAvoidanceParams& params)
{
    params.velBias = 0.7f;
    params.weightDesVel = 0.2f;
    params.weightCurVel = 0.1f;
    params.weightSide = 0.8f;
    params.weightToi = 1.0f;
    params.horizTime = 2.0f;
    params.adaptiveDivs = 7;
    params.adaptiveRings = 3;
    params.adaptiveDepth = 3;
}

void dtApplyAvoidanceQualityLevels(dtObstacleAvoidanceParams* sets)
{
    // Row 0 belongs to level 1, so sets needs at least five entries.
    static const unsigned char kLevels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int level = 1; level <= 4; ++level)
    {
        sets[level].adaptiveDivs = kLevels[level - 1][0];
        sets[level].adaptiveRings = kLevels[level - 1][1];
        sets[level].adaptiveDepth = kLevels[level - 1][2];
    }
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    void* block = dtAlloc(sizeof(dtObstacleAvoidanceQuery));
    // The object is built in dtAlloc memory, so it must be released by a manual destructor call
    // and dtFree, not by delete.
    return block != nullptr ? new (block) dtObstacleAvoidanceQuery : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtObstacleAvoidanceQuery();
    dtFree(query);
}

dtObstacleAvoidanceQuery::dtObstacleAvoidanceQuery() : m_invHorizTime(0), m_invVmax(0), m_ncircles(0), m_nsegments(0)
{
    dtResetObstacleAvoidanceParams(m_params);
}

void dtObstacleAvoidanceQuery::reset()
{
    // Old entries stay in the arrays; the counts alone decide what is read.
    m_ncircles = 0;
    m_nsegments = 0;
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel,
                                         const float* dvel)
{
    if (m_ncircles >= kMaxCircles)
        return;
    dtObstacleCircle& circle = m_circles[m_ncircles++];
    dtVcopy(circle.p, pos);
    circle.rad = rad;
    circle.weight = weight;
    dtVcopy(circle.vel, vel);
    dtVcopy(circle.dvel, dvel);
    dtVset(circle.dp, 0, 0, 0);
    dtVset(circle.np, 0, 0, 0);
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_nsegments >= kMaxSegments)
        return;
    dtObstacleSegment& seg = m_segments[m_nsegments++];
    dtVcopy(seg.p, p);
    dtVcopy(seg.q, q);
    seg.touch = false;
}

void dtObstacleAvoidanceQuery::prepare(const float* pos, const float* dvel, float maxSpeed,
                                       const dtObstacleAvoidanceParams* params)
{
    for (int i = 0; i < m_ncircles; ++i)
    {
        dtObstacleCircle& circle = m_circles[i];
        float dp[3];
        dtVsub(dp, circle.p, pos);
        // Coincident centres give no direction, so x is forced to 1, which also keeps the division
        // by the length finite.
        if (dtVdot(dp, dp) < 0.00001f)
            dp[0] = 1.0f;
        const float len = std::sqrt(dtVdot(dp, dp));
        dtVset(circle.dp, dp[0] / len, dp[1] / len, dp[2] / len);
        float dv[3];
        dtVsub(dv, circle.dvel, dvel);
        const float* d = circle.dp;
        // The sign of this cross product picks which perpendicular is the penalised side. Values
        // near zero take the first branch, so a head-on meeting still gets a definite side.
        if (dv[0] * d[2] - dv[2] * d[0] < 0.01f)
            dtVset(circle.np, -d[2], 0, d[0]);
        else
            dtVset(circle.np, d[2], 0, -d[0]);
    }
    for (int i = 0; i < m_nsegments; ++i)
    {
        dtObstacleSegment& seg = m_segments[i];
        float t;
        seg.touch = dtDistancePtSegSqr2D(pos, seg.p, seg.q, t) < 0.0001f;
    }
    m_params = *params;
    // Both divisors must be non-zero; the sampler returns before this call when the speed is near
    // zero.
    m_invHorizTime = 1.0f / m_params.horizTime;
    m_invVmax = 1.0f / maxSpeed;
}

// Returns a penalty, lower being better, that adds up deviation from the desired and current
// velocities, passing side and time to the first hit. prepare must have run for the same position
// and desired velocity.
float dtObstacleAvoidanceQuery::processSample(const float* vcand, const float* pos, float rad, const float* vel,
                                              const float* dvel) const
{
    float tmin = m_params.horizTime;
    float side = 0;
    for (int i = 0; i < m_ncircles; ++i)
    {
        const dtObstacleCircle& circle = m_circles[i];
        // The circle takes its weight's share of the avoidance.
        float vab[3];
        for (int k = 0; k < 3; ++k)
            vab[k] = vcand[k] - (vel[k] + (circle.vel[k] - vel[k]) * circle.weight);
        // Added before the skips below, so a circle without relative motion still counts in the
        // average.
        side += dtClamp(dtMin(Dot2D(circle.dp, vab) * 0.5f + 0.5f, Dot2D(circle.np, vab) * 2.0f), 0.0f, 1.0f);

        const float a = Dot2D(vab, vab);
        if (a < 0.0001f)
            continue;
        float s[3];
        dtVsub(s, circle.p, pos);
        const float r = circle.rad + rad;
        const float b = Dot2D(vab, s);
        const float c = Dot2D(s, s) - r * r;
        // Solves for the times when the centres are r apart. With the circle 3 ahead, r = 1 and
        // relative speed 2: a = 4, b = 6, c = 8, disc = 4, so contact starts at t0 = 1 and ends at
        // t1 = 2.
        const float disc = b * b - a * c;
        if (disc < 0)
            continue;
        const float root = std::sqrt(disc);
        float t0 = (b - root) / a;
        const float t1 = (b + root) / a;
        // A start in the past with an end in the future means overlap: t0 = -0.2 becomes 0.1. When
        // both are negative the contact is over and the circle is ignored.
        if (t0 < 0 && t1 > 0)
            t0 = -t0 * 0.5f; // already overlapping: avoid harder
        if (t0 >= 0)
            tmin = dtMin(tmin, t0);
    }
    if (m_ncircles > 0)
        side /= float(m_ncircles);

    float tseg = m_params.horizTime;
    for (int i = 0; i < m_nsegments; ++i)
    {
        const dtObstacleSegment& seg = m_segments[i];
        float e[3];
        dtVsub(e, seg.q, seg.p);
        if (seg.touch)
        {
            // The sign tells which side of the wall the candidate heads for; sliding along it or
            // standing still gives 0 and also counts as a hit.
            if (e[2] * vcand[0] - e[0] * vcand[2] <= 0)
            {
                tseg = 0; // into the wall
                break;
            }
            continue;
        }
        // Intersects the path pos + t * vcand with the wall p + u * e. A denominator near zero
        // means parallel motion or standing still, which has no single crossing.
        const float denom = vcand[2] * e[0] - vcand[0] * e[2];
        if (std::fabs(denom) < 0.000001f)
            continue;
        float w[3];
        dtVsub(w, pos, seg.p);
        const float t = (e[2] * w[0] - e[0] * w[2]) / denom;
        const float u = (w[0] * vcand[2] - w[2] * vcand[0]) / denom;
        if (t >= 0 && u >= 0 && u <= 1)
            tseg = dtMin(tseg, t);
    }

    // Doubling makes walls less urgent: one reached in 0.5 s weighs like a circle reached in 1 s.
    const float time = dtMin(tmin, 2.0f * tseg);
    float dd[3], dc[3];
    dtVsub(dd, vcand, dvel);
    dtVsub(dc, vcand, vel);
    // The 0.1 keeps the last term finite: with the default weight and horizon, time 0 costs 10 and
    // a clear 2 s about 0.91.
    return m_params.weightDesVel * Length2D(dd) * m_invVmax + m_params.weightCurVel * Length2D(dc) * m_invVmax +
           m_params.weightSide * side + m_params.weightToi / (time * m_invHorizTime + 0.1f);
}

// pattern must hold 1 + divs * rings pairs, 22 for 7 divisions and 3 rings.
int dtObstacleAvoidanceQuery::BuildPattern(const float* dvel, int divs, int rings, float* pattern)
{
    int n = 0;
    pattern[n * 2 + 0] = 0;
    pattern[n * 2 + 1] = 0;
    n++;
    const float da = (1.0f / float(divs)) * kPi * 2.0f;
    const float dang = std::atan2(dvel[2], dvel[0]);
    for (int j = 0; j < rings; ++j)
    {
        const float r = float(rings - j) / float(rings);
        // Rings run from the rim inward, at radii 1, 2/3 and 1/3 for three. Odd ones turn by half
        // a step so their points fall between those of their neighbours.
        const float a0 = dang + ((j & 1) != 0 ? 0.5f * da : 0.0f);
        for (int i = 0; i < divs; ++i)
        {
            const float a = a0 + float(i) * da;
            pattern[n * 2 + 0] = std::cos(a) * r;
            pattern[n * 2 + 1] = std::sin(a) * r;
            n++;
        }
    }
    return n;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel,
                                                     const float* dvel, float* nvel,
                                                     const dtObstacleAvoidanceParams* params)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        // With nothing to avoid, the desired velocity passes through whole, without being limited
        // to vmax.
        dtVcopy(nvel, dvel);
        return 0;
    }
    dtVset(nvel, 0, 0, 0);
    if (vmax < 0.00001f)
        return 0;
    prepare(pos, dvel, vmax, params);

    // These clamps keep the pattern within its fixed array of 129 points.
    const int divs = dtClamp(int(m_params.adaptiveDivs), 1, int(kMaxPatternDivs));
    const int rings = dtClamp(int(m_params.adaptiveRings), 1, int(kMaxPatternRings));
    const int depth = int(m_params.adaptiveDepth);

    float pattern[kMaxPatternPoints * 2];
    const int npat = BuildPattern(dvel, divs, rings, pattern);

    // A desired speed of 2 with vmax 2 and bias 0.7 puts the centre at 1.4 and the radius at 0.6,
    // so the foremost candidate just reaches 2. The small slack in the limit keeps rounding from
    // rejecting it.
    float center[3] = {dvel[0] * m_params.velBias, 0, dvel[2] * m_params.velBias};
    float cr = vmax * (1.0f - m_params.velBias);
    const float limitSqr = dtSqr(vmax + 0.001f);
    int ns = 0;
    for (int k = 0; k < depth; ++k)
    {
        float best[3] = {0, 0, 0};
        float minPenalty = FLT_MAX;
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {center[0] + pattern[i * 2 + 0] * cr, 0, center[2] + pattern[i * 2 + 1] * cr};
            if (dtSqr(vcand[0]) + dtSqr(vcand[2]) > limitSqr)
                continue;
            const float penalty = processSample(vcand, pos, rad, vel, dvel);
            ns++;
            // On a tie the earlier candidate stays, and the disc's centre comes first.
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                dtVcopy(best, vcand);
            }
        }
        // If no candidate passed the speed limit, this centre is zero. The radius then halves,
        // 0.6, 0.3, 0.15 in the example above, to refine around the best.
        dtVcopy(center, best);
        cr *= 0.5f;
    }
    dtVset(nvel, center[0], 0, center[2]);
    return ns;
}
