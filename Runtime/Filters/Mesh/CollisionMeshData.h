#pragma once
// The physics module's cooked meshes of one mesh. Until that module is built
// this stand-in only records that the vertex data changed, so the mesh's
// calls are in place and tests can see them.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"

class Mesh;

class CollisionMeshData
{
public:
    void VertexDataHasChanged() { ++m_VertexDataChanges; }
    void Cleanup() {}
    void AwakeFromLoadThreaded(Mesh&) {}
    void AwakeFromLoad(AwakeFromLoadMode) {}

    // How often the vertex data was reported changed.
    int GetVertexDataChangeCount() const { return m_VertexDataChanges; }

private:
    int m_VertexDataChanges = 0;
};
