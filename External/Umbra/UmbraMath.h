#pragma once
// The kit's own plain vectors and matrix; callers copy theirs in.

namespace Umbra
{
struct Vector3
{
    float v[3];
};

struct Vector4
{
    float v[4]; // a plane: normal then distance; a sphere: centre then radius
};

// Column-major: element (row r, column c) is m[c * 4 + r].
struct Matrix4x4
{
    float m[16];
};
} // namespace Umbra
