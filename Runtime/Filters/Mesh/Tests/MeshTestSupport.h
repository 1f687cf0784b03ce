#pragma once
// Meshes in a small scene: a recording device for the fence, listener
// components that write down the mesh messages they receive, and helpers to
// build meshes.
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

class MeshTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh& NewMesh(const char* name = "mesh");
    // Five vertices with every channel, two sub-meshes (triangles, lines),
    // bone weights and bind poses, a blend-shape channel.
    Mesh& FilledMesh(const char* name = "filled");
    // A listening component on a fresh game object, linked as a user of mesh.
    Object& AddUser(Mesh& mesh, ListNode<Object>& node);
    std::vector<std::string> MessagesReceived() const;

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    std::vector<Mesh*> meshes;
    std::vector<Tovix::GameObject*> gameObjects;
};

class MeshRenderer;

// A new empty mesh made from code; owned collects it for destruction.
Mesh& ProduceMesh(const char* name, std::vector<Mesh*>& owned);
// A game object whose mesh filter shows mesh, with its mesh renderer; owned
// collects the object for destruction.
MeshRenderer& NewMeshRendererObject(Mesh& mesh, std::vector<Tovix::GameObject*>& owned);

// A user node that unlinks itself when its user is told of a mesh change.
ListNode<Object>*& UnlinkWhenTold();

// Positions on a line, one per vertex: (i, 2i, -i).
std::vector<Vector3f> LinePositions(uint32_t count);
