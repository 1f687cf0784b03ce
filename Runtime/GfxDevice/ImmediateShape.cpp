// The two debug shapes every device can draw in immediate mode: an
// axis-aligned cube and a regular dodecahedron, normals zero. Faces are wound
// clockwise seen from outside: the devices' front faces are clockwise.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <utility>

namespace
{
// Unit circumradius; the inscribed sphere's radius is the top face's height.
const int kDodecaVertexCount = 20;
const int kDodecaFaceCount = 12;
// Circumradius over inradius: a shape of scale s encloses a sphere of radius s.
const float kDodecaScale = 1.258408f;

struct Dodecahedron
{
    Vector3f vertices[kDodecaVertexCount];
    int faces[kDodecaFaceCount][5];
};

// Top face (z up), the upper middle ring below its corners, the lower middle
// ring and the bottom face turned by 36 degrees.
Dodecahedron MakeDodecahedron()
{
    Dodecahedron d;
    const double pi = 3.14159265358979323846;
    const double edge = 4.0 / (std::sqrt(3.0) * (1.0 + std::sqrt(5.0)));
    const double faceRadius = edge / (2.0 * std::sin(pi / 5.0));
    const double ringRadius = faceRadius * (1.0 + std::sqrt(5.0)) / 2.0;
    const double faceZ = std::sqrt(1.0 - faceRadius * faceRadius);
    const double ringZ = std::sqrt(1.0 - ringRadius * ringRadius);
    for (int k = 0; k < 5; ++k)
    {
        const double a = 2.0 * pi * k / 5.0;
        const double b = a + pi / 5.0;
        d.vertices[k] = Vector3f(float(faceRadius * std::cos(a)), float(faceRadius * std::sin(a)), float(faceZ));     // T
        d.vertices[5 + k] = Vector3f(float(ringRadius * std::cos(a)), float(ringRadius * std::sin(a)), float(ringZ)); // U
        d.vertices[10 + k] = Vector3f(float(ringRadius * std::cos(b)), float(ringRadius * std::sin(b)), float(-ringZ)); // L
        d.vertices[15 + k] = Vector3f(float(faceRadius * std::cos(b)), float(faceRadius * std::sin(b)), float(-faceZ)); // B
    }
    int f = 0;
    d.faces[f][0] = 0, d.faces[f][1] = 1, d.faces[f][2] = 2, d.faces[f][3] = 3, d.faces[f][4] = 4, ++f;
    d.faces[f][0] = 19, d.faces[f][1] = 18, d.faces[f][2] = 17, d.faces[f][3] = 16, d.faces[f][4] = 15, ++f;
    for (int k = 0; k < 5; ++k, ++f)
    {
        const int n = (k + 1) % 5, p = (k + 4) % 5;
        const int upper[5] = {k, 5 + k, 10 + k, 5 + n, n};
        const int lower[5] = {5 + k, 10 + p, 15 + p, 15 + k, 10 + k};
        for (int i = 0; i < 5; ++i)
            d.faces[f][i] = upper[i];
        for (int i = 0; i < 5; ++i)
            d.faces[f + 5][i] = lower[i];
    }
    // Wind every face clockwise from outside, whatever order it was listed in.
    for (int* face : d.faces)
    {
        const Vector3f& a = d.vertices[face[0]];
        const Vector3f n = Cross(d.vertices[face[1]] - a, d.vertices[face[2]] - a);
        if (Dot(n, a) > 0.0f)
            for (int i = 0; i < 2; ++i)
                std::swap(face[1 + i], face[4 - i]);
    }
    return d;
}

void EmitVertex(GfxDevice& device, const Vector3f& v)
{
    device.ImmediateNormal(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(v.x, v.y, v.z);
}
} // namespace

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape)
{
    const Vector3f center(x, y, z);
    if (shape == kShapeCube)
    {
        // Faces z - s, z + s, x - s, x + s, y - s, y + s; corners clockwise from outside.
        static const float kFaces[6][4][3] = {
            {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
            {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
            {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}};
        ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kFaces)
            for (const float* c : face)
                EmitVertex(*this, center + Vector3f(c[0], c[1], c[2]) * scale);
        ImmediateEnd();
    }
    else if (shape == kShapeDodecahedron)
    {
        static const Dodecahedron kShape = MakeDodecahedron();
        const float radius = scale * kDodecaScale;
        ImmediateBegin(kPrimitiveTriangles);
        for (const int* face : kShape.faces)
            for (int t = 1; t < 4; ++t)
            {
                EmitVertex(*this, center + kShape.vertices[face[0]] * radius);
                EmitVertex(*this, center + kShape.vertices[face[t]] * radius);
                EmitVertex(*this, center + kShape.vertices[face[t + 1]] * radius);
            }
        ImmediateEnd();
    }
    else
        ErrorString("Unknown ImmediateShape");
}
