#pragma once
// The camera-facing strip of a polyline: two vertices per point, offset
// sideways as seen from the camera, with a width, a colour and a texture
// coordinate that run along the line. Used by the line and trail renderers.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>

// One strip vertex: 24 bytes, camera space.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24, "the strip vertex is 24 bytes");

enum { kLineChannelMask = 0x0D };

struct LineParameters
{
    LineVertex* outVertices = nullptr;
    MinMaxAABB* outAABB = nullptr;
    const ColorRGBA32* gradient = nullptr; // five colours along the line, or none
    ColorRGBA32 color1;                    // "m_StartColor"
    ColorRGBA32 color2;                    // "m_EndColor"
    Matrix4x4f cameraTransform = Matrix4x4f::identity; // world to camera
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    static const char* GetTypeString() { return "LineParameters"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(color1, "m_StartColor");
        transfer.Transfer(color2, "m_EndColor");
    }
};

// Writes 2 * count vertices and grows the bounds by every point; needs at
// least two points.
void Build3DLine(LineParameters* parameters, const Vector3f* points, size_t count);

class BaseRenderer;
class Camera;
class ChannelAssigns;

// The points of one draw: on the stack for small lines, else from the
// temporary allocator; freed with the object.
class LinePoints
{
public:
    explicit LinePoints(size_t count);
    ~LinePoints();
    LinePoints(const LinePoints&) = delete;
    LinePoints& operator=(const LinePoints&) = delete;
    Vector3f* data() { return m_Points; }

private:
    enum { kStackBytes = 1999 };
    alignas(16) unsigned char m_Stack[kStackBytes];
    Vector3f* m_Points;
    bool m_OnStack;
};

// The strip of the points, in the camera's space, into a chunk of the
// device's dynamic vertex buffer, and the box of the points; false when no
// chunk was given.
bool BuildLineStrip(LineParameters& parameters, const Vector3f* points, size_t count, const Camera& camera, MinMaxAABB& bounds);
// Draws the chunk just built, under the camera, with the renderer's property
// overrides.
void SubmitLineStrip(const Camera& camera, const BaseRenderer& renderer, const ChannelAssigns& channels);

// A float colour as bytes: each channel clamped to 0..1, times 255, rounded.
ColorRGBA32 LineColorBytes(const ColorRGBAf& color);
