#pragma once
// The light pre-pass loop's orders and choices. The opaque list is sorted in
// place; the sort is a strict weak order: a sort distance that is not a
// number ranks behind every number (and equal to another not-a-number).

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct ActiveLights;

struct RenderPrePassObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// How a light's volume is drawn into the light buffer. A volume crossing
// both clip planes is a screen rectangle; one holding the camera is drawn by
// its back faces where the scene lies in front of them; one lying wholly
// between the planes first marks its volume in the stencil.
struct PrePassLightVolume
{
    bool asQuad;
    bool markVolume;
    bool insideVolume; // cull front faces, depth test greater
};

class Light;

// How a light takes part in the pre-pass: area lights are baked only; a
// light counts as baked only once the scene's lightmaps were made with it.
int GetPrePassLightmappingMode(const Light& light);

// type is a LightType; lightmappingMode 0 is realtime.
PrePassLightVolume ChoosePrePassLightVolume(int type, int lightmappingMode, bool intersectsNear, bool intersectsFar);

// The detailed sphere for lights whose screen rectangle is taller than a
// quarter of the viewport, where the coarse one's facets would show.
bool PrePassPointLightUsesIcosphere(float screenRectHeight);

// Draws the opaque list on the pre-pass path. Records whose shaders have no
// pre-pass passes go to leftovers for the forward loop; the camera's depth
// texture, its depth-normals texture (when the camera asks for it) and the
// main light's screen-space shadow come out recorded with the loop, each
// null when not made.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, RenderObjectDataContainer& leftovers,
                         RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormals, RenderTexture*& outMainShadow,
                         const ActiveLights& lights, bool linear, bool& outDepthWasCopied);
