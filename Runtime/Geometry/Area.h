#pragma once
// Areas of triangles and boxes in the plane, in space and as seen through a
// perspective frustum (for estimating screen size), and clipping of a convex
// polygon against a plane with a tolerance band. The projected-area functions
// work on local copies and leave the caller's points unchanged.

struct Vector2f;
struct Vector3f;
class Plane;

// Positive when the points run clockwise with y up.
float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
// Uses x and y of the three points.
float SignedTriangleArea2D(const Vector3f* points);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Corners in AABB::GetVertices bit order; the sum of the six faces' areas in
// x-y (twice the outline's area for a convex box).
float CalculateProjectedBoxArea2D(const Vector3f* corners);

// Each point scaled in x and y by cot(fov/2) * screenScale * 0.5 / (|p| * a + b)
// with a = (n + f) / (f - n), b = 2nf / (f - n), computed in double precision.
float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fieldOfView, float zNear, float zFar, float screenScale);
// The same with the factors given: scale c / (|p| * a + b).
float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c);
float CalculateTriangleAreaRadialFrustum(const Vector3f* corners, float fieldOfView, float zNear, float zFar, float screenScale);
float CalculateTriangleAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c);
// Area times sin^2(fov/2), k1, k2 and the cosine between view direction and
// normal, over the distance (not squared).
float CalculateTriangleAreaRotationless(const Vector3f* corners, float fieldOfView, float k1, float k2, const Vector3f& viewPoint);

// Keeps the front side. Vertices within 0.001 of the plane count as on it.
// vertexMarks needs one byte per vertex; outVertices must hold count + 1.
// Returns the number of output vertices.
int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, signed char* vertexMarks,
                            Vector3f* outVertices);
