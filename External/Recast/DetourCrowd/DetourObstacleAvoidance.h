#pragma once
// Chooses one agent's new velocity: candidate velocities sampled adaptively
// around the desired one are scored against nearby moving circles (agents,
// obstacles) and wall segments, the lowest penalty wins. One query per job.
// All vector arithmetic is horizontal (x, z) unless noted.

struct dtObstacleAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float horizTime;
    unsigned char adaptiveDivs;
    unsigned char adaptiveRings;
    unsigned char adaptiveDepth;
};

// The defaults of every set: bias 0.7, weights 0.2, 0.1, 0.8, 1.0, horizon
// 2 s, 7 divisions, 3 rings, depth 3.
void dtResetObstacleAvoidanceParams(dtObstacleAvoidanceParams& params);
// The sampling of the crowd's quality levels 1..4 as the navigation manager
// sets them (divisions, rings, depth): (5, 2, 1), (5, 2, 2), (7, 2, 3),
// (7, 3, 3); the weights and level 0 are kept.
void dtApplyAvoidanceQualityLevels(dtObstacleAvoidanceParams* sets);

struct dtObstacleCircle
{
    float p[3];      // position
    float vel[3];    // current velocity
    float rad;       // radius
    float weight;    // share of the avoidance the circle takes itself
    float dvel[3];   // desired velocity
    float dp[3];     // direction to the circle, set by prepare
    float np[3];     // side normal, set by prepare
};

struct dtObstacleSegment
{
    float p[3], q[3];
    bool touch;
};

class dtObstacleAvoidanceQuery
{
public:
    enum { kMaxCircles = 8, kMaxSegments = 8, kMaxPatternDivs = 32, kMaxPatternRings = 4 };
    enum { kMaxPatternPoints = 1 + kMaxPatternDivs * kMaxPatternRings };

    dtObstacleAvoidanceQuery();

    void reset();
    // Ignored when full.
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);

    void prepare(const float* pos, const float* dvel, float maxSpeed, const dtObstacleAvoidanceParams* params);
    float processSample(const float* vcand, const float* pos, float rad, const float* vel, const float* dvel) const;
    // The number of candidates scored.
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                               float* nvel, const dtObstacleAvoidanceParams* params);

    int getCircleCount() const { return m_ncircles; }
    const dtObstacleCircle* getCircle(int i) const { return &m_circles[i]; }
    int getSegmentCount() const { return m_nsegments; }
    const dtObstacleSegment* getSegment(int i) const { return &m_segments[i]; }

    // The unit-disc pattern for these settings (x, z pairs); its point count.
    static int BuildPattern(const float* dvel, int divs, int rings, float* pattern);

private:
    dtObstacleAvoidanceParams m_params;
    float m_invHorizTime;
    float m_invVmax;
    dtObstacleCircle m_circles[kMaxCircles];
    dtObstacleSegment m_segments[kMaxSegments];
    int m_ncircles;
    int m_nsegments;
};

// Null when memory runs out.
dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
