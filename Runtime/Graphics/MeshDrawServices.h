#pragma once
// What the drawing helpers need of meshes, which live in a library above
// this one. The mesh library registers its implementation at start-up;
// until then the helpers draw no meshes.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class Mesh;
class VBO;

// One sub-mesh's part of its mesh's buffers.
struct SubMeshDrawRange
{
    uint32_t firstIndexByte;
    uint32_t indexCount;
    GfxPrimitiveType topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

class IMeshDrawServices
{
public:
    virtual ~IMeshDrawServices() {}

    // The mesh's buffer holding the channels of the mask; null when none.
    virtual VBO* GetSharedVBO(Mesh& mesh, uint32_t channelMask) = 0;
    virtual int GetSubMeshCount(const Mesh& mesh) = 0;
    virtual SubMeshDrawRange GetSubMesh(const Mesh& mesh, int index) = 0;
};

// Null until registered.
IMeshDrawServices* GetMeshDrawServices();
void SetMeshDrawServices(IMeshDrawServices* services);
