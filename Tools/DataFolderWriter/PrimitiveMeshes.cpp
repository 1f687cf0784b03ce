#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

struct SurfacePoint
{
    Vector3f position;
    Vector3f normal;
};

Vector3f Normalized(const Vector3f& v, const Vector3f& fallback)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-6f ? Vector3f(v.x / length, v.y / length, v.z / length) : fallback;
}

class ShapeBuilder
{
public:
    // A patch of uSegments x vSegments cells over the parameter square; the
    // texture coordinates are the parameters.
    void AddGrid(int uSegments, int vSegments, const std::function<SurfacePoint(float u, float v)>& surface)
    {
        const uint32_t first = uint32_t(m_Positions.size());
        for (int j = 0; j <= vSegments; ++j)
            for (int i = 0; i <= uSegments; ++i)
            {
                const float u = float(i) / float(uSegments), v = float(j) / float(vSegments);
                const SurfacePoint p = surface(u, v);
                // Tangent along u, from a small step; the poles of a sphere
                // have none and take an axis.
                const float du = u < 1.0f ? 1e-3f : -1e-3f;
                const Vector3f normal = Normalized(p.normal, Vector3f(0, 1, 0));
                Vector3f step = surface(u + du, v).position - p.position;
                step = (du > 0 ? step : -step);
                const Vector3f along = Normalized(step - normal * Dot(normal, step), Vector3f(1, 0, 0));
                m_Positions.push_back(p.position);
                m_Normals.push_back(normal);
                m_Uvs.push_back(Vector2f(u, v));
                m_Tangents.push_back(Vector4f(along.x, along.y, along.z, -1.0f));
            }
        const uint32_t row = uint32_t(uSegments) + 1;
        for (int j = 0; j < vSegments; ++j)
            for (int i = 0; i < uSegments; ++i)
            {
                const uint32_t a = first + uint32_t(j) * row + uint32_t(i), b = a + 1, c = a + row, d = c + 1;
                AddTriangle(a, b, d);
                AddTriangle(a, d, c);
            }
    }

    void AddTriangles(const std::vector<SurfacePoint>& corners)
    {
        for (size_t t = 0; t + 2 < corners.size(); t += 3)
        {
            const uint32_t first = uint32_t(m_Positions.size());
            const Vector3f edge = corners[t + 1].position - corners[t].position;
            for (size_t k = 0; k < 3; ++k)
            {
                const Vector3f normal = Normalized(corners[t + k].normal, Vector3f(0, 1, 0));
                const Vector3f along = Normalized(edge - normal * Dot(normal, edge), Vector3f(1, 0, 0));
                m_Positions.push_back(corners[t + k].position);
                m_Normals.push_back(normal);
                m_Uvs.push_back(Vector2f(k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f));
                m_Tangents.push_back(Vector4f(along.x, along.y, along.z, -1.0f));
            }
            AddTriangle(first, first + 1, first + 2);
        }
    }

    void Fill(Mesh& mesh) const
    {
        mesh.Clear(false);
        const uint32_t count = uint32_t(m_Positions.size());
        mesh.SetVertices(m_Positions.data(), count);
        mesh.SetNormals(m_Normals.data(), count);
        mesh.SetUv(0, m_Uvs.data(), count);
        mesh.SetTangents(m_Tangents.data(), count);
        mesh.SetIndices(m_Indices.data(), uint32_t(m_Indices.size()), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    }

private:
    // Degenerate cells (at poles and cap centres) are dropped. In the
    // engine's left-handed space a triangle seen clockwise from outside has
    // its (b - a) x (c - a) pointing outwards: the others are turned round.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3f face = Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
        if (Dot(face, face) < 1e-12f)
            return;
        const Vector3f outward = m_Normals[a] + m_Normals[b] + m_Normals[c];
        if (Dot(face, outward) < 0.0f)
            std::swap(b, c);
        m_Indices.insert(m_Indices.end(), {a, b, c});
    }

    std::vector<Vector3f> m_Positions, m_Normals;
    std::vector<Vector2f> m_Uvs;
    std::vector<Vector4f> m_Tangents;
    std::vector<uint32_t> m_Indices;
};

SurfacePoint OnSphere(float radius, float longitude, float latitude, float yOffset)
{
    const Vector3f n(std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude));
    return {Vector3f(n.x * radius, n.y * radius + yOffset, n.z * radius), n};
}

void BuildCube(ShapeBuilder& shape)
{
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
            shape.AddGrid(1, 1, [axis, side](float u, float v) {
                float p[3];
                p[axis] = 0.5f * side;
                p[(axis + 1) % 3] = u - 0.5f;
                p[(axis + 2) % 3] = v - 0.5f;
                float n[3] = {0, 0, 0};
                n[axis] = side;
                return SurfacePoint{Vector3f(p[0], p[1], p[2]), Vector3f(n[0], n[1], n[2])};
            });
}

void BuildQuad(ShapeBuilder& shape)
{
    shape.AddGrid(1, 1, [](float u, float v) { return SurfacePoint{Vector3f(u - 0.5f, v - 0.5f, 0), Vector3f(0, 0, -1)}; });
}

void BuildPlane(ShapeBuilder& shape)
{
    shape.AddGrid(10, 10, [](float u, float v) { return SurfacePoint{Vector3f(5.0f - 10.0f * u, 0, 5.0f - 10.0f * v), Vector3f(0, 1, 0)}; });
}

void BuildSphere(ShapeBuilder& shape)
{
    shape.AddGrid(24, 16, [](float u, float v) { return OnSphere(0.5f, 2.0f * kPi * u, kPi * (v - 0.5f), 0.0f); });
}

void BuildCylinder(ShapeBuilder& shape)
{
    shape.AddGrid(24, 1, [](float u, float v) {
        const float a = 2.0f * kPi * u;
        return SurfacePoint{Vector3f(0.5f * std::cos(a), 2.0f * v - 1.0f, 0.5f * std::sin(a)), Vector3f(std::cos(a), 0, std::sin(a))};
    });
    for (float side : {-1.0f, 1.0f})
        shape.AddGrid(24, 1, [side](float u, float v) {
            const float a = 2.0f * kPi * u;
            return SurfacePoint{Vector3f(0.5f * v * std::cos(a), side, 0.5f * v * std::sin(a)), Vector3f(0, side, 0)};
        });
}

// Two hemispheres of radius 0.5 half a unit above and below the origin, the
// upper parameter half for the upper one, joined by the cylinder between.
void BuildCapsule(ShapeBuilder& shape)
{
    shape.AddGrid(24, 17, [](float u, float v) {
        const float a = 2.0f * kPi * u;
        const float t = std::min(1.0f, std::max(0.0f, (v * 17.0f - (v > 0.5f ? 1.0f : 0.0f)) / 16.0f));
        return OnSphere(0.5f, a, kPi * (t - 0.5f), v > 0.5f ? 0.5f : -0.5f);
    });
}

// The light-volume shapes enclose the unit sphere (the spheres) or the unit
// cone along +z (the pyramid), so that a light drawn with them scaled by its
// range covers every lit pixel: their faces lie outside, never inside.
std::vector<Vector3f> UnitIcosahedronCorners()
{
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3f> corners = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                     {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vector3f& c : corners)
        c = Normalized(c, c);
    return corners;
}

const int kIcosahedronFaces[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                      {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                      {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};

// Flat faces: every triangle has its own three vertices and face normal.
void AddFlatFace(std::vector<SurfacePoint>& corners, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f centre = (a + b + c) / 3.0f;
    Vector3f n = Normalized(Cross(b - a, c - a), Vector3f(0, 1, 0));
    if (Dot(n, centre) < 0.0f)
        n = -n;
    corners.insert(corners.end(), {{a, n}, {b, n}, {c, n}});
}

// The smallest distance from the origin to the plane of a triangle.
float PlaneDistance(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f n = Normalized(Cross(b - a, c - a), Vector3f(0, 1, 0));
    return std::fabs(Dot(n, a));
}

// Scales a triangle list so that its nearest face plane lies at distance 1.
void PushOutToUnitSphere(std::vector<SurfacePoint>& corners)
{
    float nearest = 1.0f;
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
        nearest = std::min(nearest, PlaneDistance(corners[t].position, corners[t + 1].position, corners[t + 2].position));
    for (SurfacePoint& p : corners)
        p.position = p.position / nearest;
}

void BuildIcosahedron(ShapeBuilder& shape)
{
    const std::vector<Vector3f> v = UnitIcosahedronCorners();
    std::vector<SurfacePoint> corners;
    for (const auto& f : kIcosahedronFaces)
        AddFlatFace(corners, v[f[0]], v[f[1]], v[f[2]]);
    PushOutToUnitSphere(corners);
    shape.AddTriangles(corners);
}

// The icosahedron with each face cut in four, corners pushed to the sphere,
// smooth normals.
void BuildIcosphere(ShapeBuilder& shape)
{
    const std::vector<Vector3f> v = UnitIcosahedronCorners();
    auto onSphere = [](const Vector3f& p) {
        const Vector3f n = Normalized(p, Vector3f(0, 1, 0));
        return SurfacePoint{n, n};
    };
    std::vector<SurfacePoint> corners;
    for (const auto& f : kIcosahedronFaces)
    {
        const Vector3f a = v[f[0]], b = v[f[1]], c = v[f[2]];
        const Vector3f ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        const Vector3f faces[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
        for (const auto& face : faces)
            for (const Vector3f& p : face)
                corners.push_back(onSphere(p));
    }
    PushOutToUnitSphere(corners);
    shape.AddTriangles(corners);
}

// The apex at the origin and a square base of side 2 at z = 1: the cone of
// a spot light whose cotangent of half its angle is 1, scaled per light.
void BuildPyramid(ShapeBuilder& shape)
{
    const Vector3f apex(0, 0, 0);
    const Vector3f base[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    std::vector<SurfacePoint> corners;
    for (int i = 0; i < 4; ++i)
    {
        // The side's outward normal points away from the axis.
        const Vector3f a = base[i], b = base[(i + 1) % 4];
        Vector3f n = Normalized(Cross(b - a, apex - a), Vector3f(0, 1, 0));
        const Vector3f mid = (a + b) * 0.5f;
        if (Dot(n, Vector3f(mid.x, mid.y, 0.0f)) < 0.0f)
            n = -n;
        corners.insert(corners.end(), {{a, n}, {b, n}, {apex, n}});
    }
    const Vector3f back(0, 0, 1);
    corners.insert(corners.end(), {{base[0], back}, {base[1], back}, {base[2], back}, {base[0], back}, {base[2], back}, {base[3], back}});
    shape.AddTriangles(corners);
}

struct PrimitiveRow
{
    const char* name;
    void (*build)(ShapeBuilder&);
};

const PrimitiveRow kPrimitiveRows[] = {
    {"Cube.fbx", &BuildCube},         {"Quad.fbx", &BuildQuad},         {"New-Plane.fbx", &BuildPlane},
    {"Plane.fbx", &BuildPlane},       {"New-Sphere.fbx", &BuildSphere}, {"Sphere.fbx", &BuildSphere},
    {"New-Cylinder.fbx", &BuildCylinder}, {"Cylinder.fbx", &BuildCylinder}, {"New-Capsule.fbx", &BuildCapsule},
    {"Capsule.fbx", &BuildCapsule},   {"icosahedron.fbx", &BuildIcosahedron}, {"icosphere.fbx", &BuildIcosphere},
    {"pyramid.fbx", &BuildPyramid},
};
} // namespace

bool FillPrimitiveMesh(Mesh& mesh, const char* resourceName)
{
    for (const PrimitiveRow& row : kPrimitiveRows)
        if (std::strcmp(row.name, resourceName) == 0)
        {
            ShapeBuilder shape;
            row.build(shape);
            shape.Fill(mesh);
            return true;
        }
    return false;
}

void FillCubeMesh(Mesh& mesh)
{
    ShapeBuilder shape;
    BuildCube(shape);
    shape.Fill(mesh);
}
