#pragma once
// Ready-to-render primitive game objects: a mesh filter holding a built-in
// mesh, a matching collider and a mesh renderer with the default material.
// Main thread only.

namespace Tovix
{
class GameObject;
class Component;
}

// The script enumeration of the shapes.
enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};

// The new active game object; null (nothing created) for any other value.
Tovix::GameObject* CreatePrimitive(int type);
