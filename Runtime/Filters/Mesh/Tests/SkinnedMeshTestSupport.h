#pragma once
// Skinned meshes in a small scene: a device whose vertex buffers keep their
// contents in memory (so tests can read what skinning wrote), a two-bone bar
// mesh and renderers with their bones.
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/BufferedVBO.h"

#include <vector>

class MemoryVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override { BufferAllVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override { ++draws; }
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    int draws = 0;
};

class MemoryVBODevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        VBO* vbo = new MemoryVBO();
        OnCreateVBO(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        OnDeleteVBO(vbo);
        delete vbo;
    }
};

// A bar of `segments` + 1 rings along x from 0 to 1, four vertices a ring
// (radius 0.1), with normals and tangents; bone 0 holds x = 0, bone 1 (bound
// at x = 0.5) holds x = 1, weights blend linearly. One blend-shape channel
// "Smile" lifts the far end.
void FillBarMesh(Mesh& mesh, int segments);
// A renderer on a fresh active game object (listed in owned), with bone
// transforms as children (bone 1 at (0.5, 0, 0)).
SkinnedMeshRenderer& AddSkinnedRenderer(Mesh& mesh, std::vector<Tovix::GameObject*>& owned, std::vector<Transform*>* bones = nullptr);

class SkinnedMeshTest : public MeshTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh& BarMesh(int segments = 4)
    {
        Mesh& mesh = NewMesh("bar");
        FillBarMesh(mesh, segments);
        return mesh;
    }
    SkinnedMeshRenderer& NewSkinned(Mesh& mesh, std::vector<Transform*>* bones = nullptr) { return AddSkinnedRenderer(mesh, gameObjects, bones); }
    Tovix::GameObject& NewObject(const char* name = "object", Transform* parent = nullptr);
    // The first stream as the last skinning wrote it into the renderer's buffer.
    std::vector<uint8_t> SkinnedStream(const SkinnedMeshRenderer& renderer, const Mesh& mesh) const;

    MemoryVBODevice memoryDevice;
};
