#pragma once
// One cullable renderer of a list the cameras cull: the scene's nodes and the
// intermediate renderers' nodes share this record.

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for an empty slot
    int layer = 0;
    int pvsHandle = -1; // object index in the occlusion data, or -1
    int lodGroup = 0;   // 0 when in no LOD group
    uint32_t lodIndexMask = 0;
    bool needsCullCallback = false; // a script receives "OnWillRenderObject"
    bool dirtyAABB = false;         // the box is stale; the handle is in the dirty list
    bool disabled = false;          // waits for a deferred removal, never visible
};
