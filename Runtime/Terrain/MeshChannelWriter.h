#pragma once
// One vertex channel of a mesh written in place: the terrain's generated
// meshes (detail patches, tree billboards) fill their vertices without
// staging arrays. The mesh must hold the channel in the default layout
// (float positions, normals, texture coordinates and tangents, 32-bit colours).

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MeshChannelWriter
{
    uint8_t* base = nullptr;
    size_t stride = 0;

    MeshChannelWriter() = default;
    MeshChannelWriter(Mesh& mesh, ShaderChannel channel)
        : base(mesh.GetVertexDataForWriting().GetChannelPointer(channel)),
          stride(mesh.GetVertexDataForWriting().GetChannelStride(channel))
    {
    }
    template<class T>
    void Put(size_t vertex, const T& value) const
    {
        std::memcpy(base + vertex * stride, &value, sizeof(T));
    }
};

// A whole vertex of the detail meshes' channels, in the default layout's
// order; written in one piece where the mesh interleaves exactly these.
struct DetailVertex
{
    Vector3f position, normal;
    ColorRGBA32 color;
    Vector2f uv0, uv1;
    Vector4f tangent;
};

// The channels of a DetailVertex, through one copy per vertex when the mesh's
// stream holds them back to back (tangent last and optional), else channel by
// channel.
class DetailVertexWriter
{
public:
    DetailVertexWriter(Mesh& mesh, bool withTangent)
        : m_Position(mesh, kShaderChannelVertex), m_Normal(mesh, kShaderChannelNormal), m_Color(mesh, kShaderChannelColor),
          m_UV0(mesh, kShaderChannelTexCoord0), m_UV1(mesh, kShaderChannelTexCoord1),
          m_Tangent(withTangent ? MeshChannelWriter(mesh, kShaderChannelTangent) : MeshChannelWriter()),
          m_Size(withTangent ? sizeof(DetailVertex) : kSizeWithoutTangent)
    {
        uint8_t* const base = m_Position.base;
        m_Packed = base != nullptr && m_Position.stride == m_Size && m_Normal.base == base + offsetof(DetailVertex, normal) &&
                   m_Color.base == base + offsetof(DetailVertex, color) && m_UV0.base == base + offsetof(DetailVertex, uv0) &&
                   m_UV1.base == base + offsetof(DetailVertex, uv1) &&
                   (!withTangent || m_Tangent.base == base + offsetof(DetailVertex, tangent));
    }
    // Field by field from registers: a vertex staged whole on the stack is
    // read back across the separate stores that built it, which stalls.
    void Put(size_t vertex, const Vector3f& position, const Vector3f& normal, uint32_t color, const Vector2f& uv0,
             const Vector2f& uv1, const Vector4f* tangent) const
    {
        if (m_Packed)
        {
            uint8_t* const at = m_Position.base + vertex * m_Size;
            std::memcpy(at + offsetof(DetailVertex, position), &position, sizeof(Vector3f));
            std::memcpy(at + offsetof(DetailVertex, normal), &normal, sizeof(Vector3f));
            std::memcpy(at + offsetof(DetailVertex, color), &color, sizeof(uint32_t));
            std::memcpy(at + offsetof(DetailVertex, uv0), &uv0, sizeof(Vector2f));
            std::memcpy(at + offsetof(DetailVertex, uv1), &uv1, sizeof(Vector2f));
            if (tangent != nullptr && m_Size == sizeof(DetailVertex))
                std::memcpy(at + offsetof(DetailVertex, tangent), tangent, sizeof(Vector4f));
            return;
        }
        m_Position.Put(vertex, position);
        m_Normal.Put(vertex, normal);
        m_Color.Put(vertex, color);
        m_UV0.Put(vertex, uv0);
        m_UV1.Put(vertex, uv1);
        if (m_Tangent.base != nullptr && tangent != nullptr)
            m_Tangent.Put(vertex, *tangent);
    }

private:
    static constexpr size_t kSizeWithoutTangent = offsetof(DetailVertex, tangent);

    MeshChannelWriter m_Position, m_Normal, m_Color, m_UV0, m_UV1, m_Tangent;
    size_t m_Size;
    bool m_Packed = false;
};

// Sizes the mesh's vertices for writing through MeshChannelWriter.
inline void ResizeVerticesForWriting(Mesh& mesh, uint32_t count, uint32_t channels)
{
    mesh.ResizeVertices(count, channels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
}
