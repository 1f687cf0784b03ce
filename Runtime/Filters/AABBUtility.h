#pragma once
// The bounds of a game object from what it shows: its renderer when that is
// visible on an active game object, else its mesh filter's mesh. Colliders,
// LOD groups and the scripting API size themselves with these.

#include "Runtime/Geometry/AABB.h"

namespace Tovix
{
class GameObject;
}

// World-space bounds; false, with zero bounds, when nothing applies.
bool CalculateWorldAABB(Tovix::GameObject& go, AABB& out);
AABB CalculateWorldAABB(Tovix::GameObject& go);
// Bounds in the game object's own space; false, with zero bounds, when nothing applies.
bool CalculateLocalAABB(Tovix::GameObject& go, AABB& out);
// The eight world-space corners of the bounds; false when nothing applies.
bool CalculateAABBCornerVertices(Tovix::GameObject& go, Vector3f outVertices[8]);
