#pragma once
// Operations on a LOD group that scripts call: sizing it from its renderers'
// bounds and forcing one of its levels.

class LODGroup;

// Sets the reference point and size from the bounds of the level renderers'
// game objects, in the group's local space; (0, 0, 0) and size 1 when no
// renderer gives bounds. The size is divided by the world scale.
void CalculateLODGroupBoundingBox(LODGroup& group);
// Forces level n (a negative n clears the forcing); warns for a level the
// group does not have or a group that is not registered.
void ForceLODLevel(const LODGroup& group, int level);
