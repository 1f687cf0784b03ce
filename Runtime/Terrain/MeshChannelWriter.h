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

// Sizes the mesh's vertices for writing through MeshChannelWriter.
inline void ResizeVerticesForWriting(Mesh& mesh, uint32_t count, uint32_t channels)
{
    mesh.ResizeVertices(count, channels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
}
