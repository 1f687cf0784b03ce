#pragma once
// Vector and plane geometry shared by the navigation core. Points are float[3]
// with y up; "2D" means the x-z plane.
#include <cmath>

template<class T> inline T dtMin(T a, T b) { return a < b ? a : b; }
template<class T> inline T dtMax(T a, T b) { return a > b ? a : b; }
template<class T> inline T dtAbs(T a) { return a < 0 ? -a : a; }
template<class T> inline T dtSqr(T a) { return a * a; }
template<class T> inline void dtSwap(T& a, T& b) { T t = a; a = b; b = t; }
// NaN goes to the minimum, so later casts to integers stay defined.
inline float dtClamp(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
inline int dtClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline void dtVcopy(float* dest, const float* a) { dest[0] = a[0]; dest[1] = a[1]; dest[2] = a[2]; }
inline void dtVset(float* dest, float x, float y, float z) { dest[0] = x; dest[1] = y; dest[2] = z; }
inline void dtVadd(float* dest, const float* a, const float* b) { dest[0] = a[0] + b[0]; dest[1] = a[1] + b[1]; dest[2] = a[2] + b[2]; }
inline void dtVsub(float* dest, const float* a, const float* b) { dest[0] = a[0] - b[0]; dest[1] = a[1] - b[1]; dest[2] = a[2] - b[2]; }
inline void dtVmad(float* dest, const float* a, const float* b, float s)
{
    dest[0] = a[0] + b[0] * s;
    dest[1] = a[1] + b[1] * s;
    dest[2] = a[2] + b[2] * s;
}
inline void dtVmin(float* mn, const float* v) { mn[0] = dtMin(mn[0], v[0]); mn[1] = dtMin(mn[1], v[1]); mn[2] = dtMin(mn[2], v[2]); }
inline void dtVmax(float* mx, const float* v) { mx[0] = dtMax(mx[0], v[0]); mx[1] = dtMax(mx[1], v[1]); mx[2] = dtMax(mx[2], v[2]); }
inline float dtVdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float dtVdistSqr(const float* a, const float* b) { return dtSqr(b[0] - a[0]) + dtSqr(b[1] - a[1]) + dtSqr(b[2] - a[2]); }
inline float dtVdist2DSqr(const float* a, const float* b) { return dtSqr(b[0] - a[0]) + dtSqr(b[2] - a[2]); }
inline float dtVperp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }

// Next power of two (v itself when it is one); 0 for 0 and above 2^31.
inline unsigned int dtNextPow2(unsigned int v)
{
    if (v == 0)
        return 0;
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

inline unsigned int dtIlog2(unsigned int v)
{
    unsigned int r = 0;
    while (v > 1)
    {
        v >>= 1;
        ++r;
    }
    return r;
}

inline int dtOppositeTile(int side) { return (side + 4) & 7; }

// The closest point of the triangle abc to p, by its vertex, edge and face regions.
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);

// Height of the triangle under p; false when p lies outside it in the plane.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);

// p inside a convex polygon of the mesh's winding; points on an edge are inside.
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);

// Squared plane distance and nearest-point parameter per edge (the edge from
// the previous vertex to vertex i is stored at the previous vertex's index);
// returns the even-odd crossing test of the point.
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);

// Squared plane distance to the segment; t clamped to 0-1. Inline: the
// searches call it for every edge they look at.
inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    if (d > 0.0f)
        t /= d;
    else
        t = 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Clips the plane segment p0-p1 against a convex polygon.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax);

// Separating axes over both polygons' edge normals, with a 0.0001 overlap margin.
bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);

// Side codes of a point against tile bounds: 0 +x, 1 +x+z, 2 +z, 3 -x+z, 4 -x,
// 5 -x-z, 6 -z, 7 +x-z; 0xff inside (bmin <= p < bmax in x and z).
unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax);
