#pragma once
// The component that names the mesh a game object shows. It pushes the mesh
// into the game object's MeshRenderer (exact class: a skinned renderer keeps
// its own) when it loads, when its mesh changes and when a component is
// added. It draws nothing and never destroys the mesh it names. Main thread
// only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Given to the renderer even when it already has this mesh.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // A copy owned by this filter, made once; the filter then names it.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Gives the mesh to the renderer only when it names another one, and to
    // the game object's mesh particle emitter through the receiver.
    void AssignMeshToRenderer();

    // Set by the mesh particle emitter's class: gives the mesh to the game
    // object's emitter when it names another one.
    typedef void ParticleEmitterMeshReceiver(const Tovix::GameObject& go, PPtr<Mesh> mesh);
    static void SetParticleEmitterMeshReceiver(ParticleEmitterMeshReceiver* receiver);

private:
    PPtr<Mesh> m_Mesh;
};
