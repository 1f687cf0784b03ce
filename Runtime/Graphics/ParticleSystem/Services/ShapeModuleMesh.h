#pragma once
// The shape module's mesh as the owning system wakes it: the stored "m_Mesh"
// resolved through the object model, the system's user link moved to that
// mesh, and the module given a view of the mesh's data. Main thread.

#include "Runtime/Containers/IntrusiveList.h"

class Mesh;
class Object;
class ParticleSystem;
class ShapeModule;
struct ParticleSystemReadOnlyState;

// Unlinks userLink from the mesh it was in, resolves the module's mesh
// (loading it when it is not in memory; null when the reference names no
// mesh), links userLink (whose object is the owning system) into that mesh's
// users, and wakes the module with the mesh's data. Returns the mesh.
Mesh* AwakeShapeModuleMesh(ShapeModule& shape, ParticleSystem* owner, const ParticleSystemReadOnlyState& readOnlyState,
                           ListNode<Object>& userLink);
// After the mesh's data changed (kDidModifyMesh): the module copies it again.
void RebuildShapeModuleMesh(ShapeModule& shape, const Mesh* mesh);
