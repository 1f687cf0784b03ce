#pragma once
// Overlap and intersection tests. Their conventions are engine behaviour:
// - plain volume tests count only true overlaps, the Inclusive forms also touching;
// - a box lies behind a plane only when even its corner farthest along the normal
//   has a strictly negative signed distance, so a box touching a plane from
//   behind is not culled;
// - frustum plane sets have inward normals.
// All functions are pure and may run on any thread.

class AABB;
class Plane;
class Ray;
class Sphere;
struct Vector3f;
struct Vector4f;

// Moller-Trumbore, both faces; edges, corners and t = 0 count as hits.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT);
// The ray's direction must be unit length. t0 is negative when the origin is inside.
bool IntersectRaySphere(const Ray& ray, const Sphere& inSphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& inSphere, float* t0, float* t1);
// Slabs; t0 is negative when the origin is inside.
bool IntersectRayAABB(const Ray& ray, const AABB& inAABB);
bool IntersectRayAABB(const Ray& ray, const AABB& inAABB, float* outT0);
bool IntersectRayAABB(const Ray& ray, const AABB& inAABB, float* outT0, float* outT1);
// True when hit at a positive distance; t is written unless the ray is parallel.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* result);

bool IntersectSphereSphere(const Sphere& s0, const Sphere& s1);
bool IntersectSphereSphereInclusive(const Sphere& s0, const Sphere& s1);
bool IntersectAABBAABB(const AABB& b0, const AABB& b1);
bool IntersectAABBAABBInclusive(const AABB& b0, const AABB& b1);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere);
// Touching included.
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Moller's interval test with intersection line. The points are written only for
// a non-coplanar intersection; coplanar is set only for coplanar triangles.
bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& b0,
                     const Vector3f& b1, const Vector3f& b2, Vector3f* isectStart, Vector3f* isectEnd, bool* coplanar);

// Plane k goes with bit k of the mask (bits 0 to 30); only set bits are tested.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned planeMask);
// Exactly six planes.
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// True for a count of 0 or less.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& bounds);
// How far the point lies behind the plane it is least far behind; 0 when it is
// inside every plane (x, y, z of the point are used).
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int planeCount);
